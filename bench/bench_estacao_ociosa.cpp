// An open station left alone: the deboning line's screen of the demo plant, locked as it is after
// the login, with nobody at it. Measured over BENCH_OCIOSA_S seconds (default 30) after the first
// second: the processor time the process used, as a share of one core (cpu_pct, goal under 2),
// and the layout requests delivered per second (layouts_por_s, goal 0). The platform is offscreen
// unless QT_QPA_PLATFORM says otherwise (xcb with DISPLAY measures it on a real X server).
#include "bench/bench_estacao.h"
#include "erp/plant.h"
#include "erp/stored_units.h"

#include <QEvent>
#include <QTemporaryDir>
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

void BM_EstacaoOciosa(benchmark::State& state) {
  QTemporaryDir pasta;
  const QString planta = pasta.filePath(QStringLiteral("plant.db"));
  erp::registerStoredUnits();
  erp::createPlant(planta);
  erp::loadDemoPlant(planta, QStringLiteral("bench"));
  bench_support::ProcessoEstacao processo(planta);
  station::SessaoEstacaoBanco sessao(processo.database(), QStringLiteral("DEMO"), 101, 0, processo.fonte);
  station::IniciadorJob iniciador;
  auto tela = std::make_unique<station::TF_ImpressaoEtiquetas>(sessao, iniciador);
  tela->show();
  const int segundos = qEnvironmentVariableIsSet("BENCH_OCIOSA_S") ? qEnvironmentVariableIntValue("BENCH_OCIOSA_S") : 30;
  for (auto _ : state) {
    esperar(1000);   // the first second: the screen settles
    ContaLayouts conta;
    qApp->installEventFilter(&conta);
    const double antes = segundosDeProcessador();
    QElapsedTimer relogio;
    relogio.start();
    esperar(segundos * 1000);
    const double parede = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    const double processador = segundosDeProcessador() - antes;
    qApp->removeEventFilter(&conta);
    state.SetIterationTime(parede);
    state.counters["cpu_pct"] = 100.0 * processador / parede;
    state.counters["layouts_por_s"] = static_cast<double>(conta.pedidos) / parede;
  }
  iniciador.encerrar();
  tela.reset();
}
BENCHMARK(BM_EstacaoOciosa)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::executaBenchmarksDaTela(argc, argv); }
