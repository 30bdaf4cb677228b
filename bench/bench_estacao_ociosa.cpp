// What an open station sends to the plant database while nobody works at it: the offal line's
// screen with production started and product 2002 entered, its network scale sending an empty
// scale's reading ten times a second (as a scale does), nothing else happening.
//   BM_EstacaoOciosa   statements per second sent by the idle station (instrucoes_por_s; goal
//                      under 1), measured over BENCH_IDLE_SECONDS (default 10) on the demo plant
//                      (plant size does not change the count).
#include "bench/bench_estacao.h"
#include "erp/plant.h"
#include "erp/stored_units.h"
#include "platform/db/statement_count.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The demo workstation's generic-routine frame: STX, then 25 characters (STX, '0', status 'E'
// stable, '0', six digits of hundredths of kg, CR, blanks).
QByteArray quadroBalanca(double kg) {
  QByteArray corpo = QByteArray("\x02") + "0E0" + QByteArray::number(qRound64(kg * 100)).rightJustified(6, '0') + "\r";
  return QByteArray("\x02") + corpo.leftJustified(25, ' ');
}

QString plantaDemo(const QTemporaryDir& pasta) {
  const QString caminho = pasta.filePath(QStringLiteral("plant.db"));
  erp::registerStoredUnits();
  erp::createPlant(caminho);
  erp::loadDemoPlant(caminho, QStringLiteral("bench"));
  return caminho;
}

void BM_EstacaoOciosa(benchmark::State& state) {
  const int segundos = qEnvironmentVariableIsSet("BENCH_IDLE_SECONDS") ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS") : 10;
  QTemporaryDir pasta;
  bench_support::ProcessoEstacao processo(plantaDemo(pasta));
  bench_support::EstacaoMiudos estacao(processo);
  if (!estacao.cliente) {
    state.SkipWithError("the station did not connect its scale");
    return;
  }
  QTimer balanca;
  QObject::connect(&balanca, &QTimer::timeout, [&] {
    estacao.cliente->write(quadroBalanca(0));
    estacao.cliente->flush();
  });
  double porSegundo = 0;
  for (auto _ : state) {
    // The screen settles first: what the opening and the product entry send is not idle work.
    bench_support::aguardarSemOcupar([] { return false; }, 1000);
    const quint64 antes = db::statementsSent();
    QElapsedTimer t;
    t.start();
    balanca.start(100);
    bench_support::aguardarSemOcupar([] { return false; }, segundos * 1000);
    balanca.stop();
    const double decorrido = t.elapsed() / 1000.0;
    porSegundo = static_cast<double>(db::statementsSent() - antes) / decorrido;
    state.SetIterationTime(decorrido);
  }
  state.counters["instrucoes_por_s"] = porSegundo;
  std::fprintf(stderr, "idle station: %.2f statements per second (goal: under 1)\n", porSegundo);
}

}  // namespace

BENCHMARK(BM_EstacaoOciosa)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) { return bench_support::executaBenchmarksDaTela(argc, argv); }
