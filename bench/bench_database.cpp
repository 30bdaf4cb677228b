// Session services on a plant-scale database: a sequence number, a lookup by key and a
// configuration read, each through the full query path the station uses.
#include "bench_plant.h"
#include "host/data_module.h"
#include "host/session_services.h"
#include "platform/db/session.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

struct BoundPlant {
  BoundPlant() {
    session = db::Session::trusted(bench_support::benchPlantPath(), QStringLiteral("DEMO"));
    module = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = module.get();
    module->Database1.attachHandle(session->handle());
    session->connection().execute(
        QStringLiteral("INSERT OR IGNORE INTO ZENTA.CONFIG_ZENTA (ID_CONFIG, ARQUIVO_BALANCA) VALUES (1, NULL)"));
    lastEntry = db::toInteger(session->connection().selectValue(QStringLiteral("SELECT MAX(ID_LOTE_ENTRADA) FROM ZENTA_PCP.LOTE_ENTRADA")));
  }
  std::unique_ptr<db::Session> session;
  std::unique_ptr<host::TDataModule_Library> module;
  qint64 lastEntry = 0;
};

BoundPlant& plant() {
  static BoundPlant p;
  return p;
}

void BM_NextVal(benchmark::State& state) {
  plant();
  for (auto _ : state) benchmark::DoNotOptimize(host::ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_NUMERO_CAIXA")));
}

void BM_BuscaValorByKey(benchmark::State& state) {
  auto& p = plant();
  qint64 key = p.lastEntry;
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::BuscaValor(QStringLiteral("ZENTA_PCP.LOTE_ENTRADA"), QStringLiteral("PESO"),
                                              QStringLiteral("ID_LOTE_ENTRADA"), key));
    key = key > 1000 ? key - 997 : p.lastEntry;
  }
}

void BM_LeConfiguracao(benchmark::State& state) {
  plant();
  for (auto _ : state) benchmark::DoNotOptimize(host::LeConfiguracao(QStringLiteral("arquivo_balanca")));
}

BENCHMARK(BM_NextVal)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuscaValorByKey)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LeConfiguracao)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
