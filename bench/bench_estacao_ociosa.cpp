// An open station that nobody works at, on the demo plant (plant size does not change what an
// idle station does).
//   BM_EstacaoOciosa/Bloqueada  the deboning line's screen, locked as it is after the login,
//                               measured over BENCH_OCIOSA_S seconds (default 30) after the first
//                               second: processor time as a share of one core (cpu_pct, goal
//                               under 2) and layout requests delivered per second (layouts_por_s,
//                               goal 0). Offscreen unless QT_QPA_PLATFORM says otherwise (xcb with
//                               DISPLAY measures it on a real X server).
//   BM_EstacaoOciosa/Pesando    the offal line's screen with production started and product 2002
//                               entered, its network scale sending an empty scale's reading ten
//                               times a second (as a scale does): statements per second sent to
//                               the plant database (instrucoes_por_s, goal under 1), measured over
//                               BENCH_IDLE_SECONDS (default 10); cpu_pct as above.
#include "bench/bench_estacao.h"
#include "erp/plant.h"
#include "erp/stored_units.h"
#include "platform/db/statement_count.h"

#include <QEvent>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

double segundosDeProcessador() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
         static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

struct ContaLayouts : QObject {
  qint64 pedidos = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::LayoutRequest) ++pedidos;
    return false;
  }
};

void esperar(int ms) {
  QEventLoop laco;
  QTimer::singleShot(ms, &laco, &QEventLoop::quit);
  laco.exec();
}

int segundosDe(const char* variavel, int padrao) {
  return qEnvironmentVariableIsSet(variavel) ? qEnvironmentVariableIntValue(variavel) : padrao;
}

QString plantaDemo(const QTemporaryDir& pasta) {
  const QString caminho = pasta.filePath(QStringLiteral("plant.db"));
  erp::registerStoredUnits();
  erp::createPlant(caminho);
  erp::loadDemoPlant(caminho, QStringLiteral("bench"));
  return caminho;
}

// What the process spends over `segundos` of the event loop: processor share, layout requests
// and statements a second.
struct Repouso {
  double parede = 0, cpuPct = 0, layoutsPorS = 0, instrucoesPorS = 0;
};

Repouso medirRepouso(int segundos) {
  ContaLayouts conta;
  qApp->installEventFilter(&conta);
  const double antes = segundosDeProcessador();
  const quint64 instrucoesAntes = db::statementsSent();
  QElapsedTimer relogio;
  relogio.start();
  esperar(segundos * 1000);
  Repouso r;
  r.parede = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
  r.cpuPct = 100.0 * (segundosDeProcessador() - antes) / r.parede;
  r.layoutsPorS = static_cast<double>(conta.pedidos) / r.parede;
  r.instrucoesPorS = static_cast<double>(db::statementsSent() - instrucoesAntes) / r.parede;
  qApp->removeEventFilter(&conta);
  return r;
}

void BM_EstacaoOciosaBloqueada(benchmark::State& state) {
  QTemporaryDir pasta;
  bench_support::ProcessoEstacao processo(plantaDemo(pasta));
  station::SessaoEstacaoBanco sessao(processo.database(), QStringLiteral("DEMO"), 101, 0, processo.fonte);
  station::IniciadorJob iniciador;
  auto tela = std::make_unique<station::TF_ImpressaoEtiquetas>(sessao, iniciador);
  tela->show();
  for (auto _ : state) {
    esperar(1000);   // the first second: the screen settles
    const Repouso r = medirRepouso(segundosDe("BENCH_OCIOSA_S", 30));
    state.SetIterationTime(r.parede);
    state.counters["cpu_pct"] = r.cpuPct;
    state.counters["layouts_por_s"] = r.layoutsPorS;
    state.counters["instrucoes_por_s"] = r.instrucoesPorS;
  }
  iniciador.encerrar();
  tela.reset();
}

// The demo workstation's generic-routine frame: STX, then 25 characters (STX, '0', status 'E'
// stable, '0', six digits of hundredths of kg, CR, blanks).
QByteArray quadroBalanca(double kg) {
  QByteArray corpo = QByteArray("\x02") + "0E0" + QByteArray::number(qRound64(kg * 100)).rightJustified(6, '0') + "\r";
  return QByteArray("\x02") + corpo.leftJustified(25, ' ');
}

void BM_EstacaoOciosaPesando(benchmark::State& state) {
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
  for (auto _ : state) {
    // The screen settles first: what the opening and the product entry send is not idle work.
    esperar(1000);
    balanca.start(100);
    const Repouso r = medirRepouso(segundosDe("BENCH_IDLE_SECONDS", 10));
    balanca.stop();
    state.SetIterationTime(r.parede);
    state.counters["instrucoes_por_s"] = r.instrucoesPorS;
    state.counters["cpu_pct"] = r.cpuPct;
    std::fprintf(stderr, "idle station: %.2f statements per second (goal: under 1)\n", r.instrucoesPorS);
  }
}

}  // namespace

BENCHMARK(BM_EstacaoOciosaBloqueada)->Name("BM_EstacaoOciosa/Bloqueada")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EstacaoOciosaPesando)->Name("BM_EstacaoOciosa/Pesando")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return bench_support::executaBenchmarksDaTela(argc, argv); }
