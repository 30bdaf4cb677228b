// The login's password check: a right password, a wrong password for an existing user and any
// password for a user that does not exist. The two refusals should take the same time, so that
// the answer does not tell whether a user exists.
#include "erp/plant.h"
#include "erp/stored_units.h"
#include "host/login_form.h"
#include "platform/db/database.h"
#include "platform/db/session.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Planta {
  Planta() {
    erp::registerStoredUnits();
    path = dir.filePath(QStringLiteral("plant.db"));
    erp::createPlant(path);
    erp::loadDemoPlant(path, QStringLiteral("demo"));
    // The alias Data_Base names this plant, as after the library's binding.
    session = db::Session::trusted(path, QStringLiteral("DEMO"));
    principal = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    principal->attachHandle(session->handle());
  }
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<db::Session> session;
  std::unique_ptr<db::Database> principal;
};

Planta& planta() {
  static Planta p;
  return p;
}

void verifica(benchmark::State& state, const char* usuario, const char* senha, bool esperado) {
  planta();
  db::Database teste(QStringLiteral("Database_Login_Etiqueta"), QStringLiteral("Data_Base"));
  for (auto _ : state) {
    const bool passou = host::conectaTeste(teste, {QStringLiteral("USERNAME=") + QString::fromLatin1(usuario)},
                                           QString::fromLatin1(senha));
    if (passou != esperado) state.SkipWithError("unexpected outcome of the check");
    benchmark::DoNotOptimize(passou);
  }
}

void BM_SenhaCerta(benchmark::State& s) { verifica(s, "DEMO", "demo", true); }
void BM_SenhaErrada(benchmark::State& s) { verifica(s, "DEMO", "errada", false); }
void BM_UsuarioInexistente(benchmark::State& s) { verifica(s, "NINGUEM", "errada", false); }

BENCHMARK(BM_SenhaCerta)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SenhaErrada)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_UsuarioInexistente)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
