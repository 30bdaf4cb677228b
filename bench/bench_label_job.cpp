// One label through the whole label job on a plant-scale database: numbering, validation, the
// production entry and its companion rows, rendering of the demo field-table layout and the
// transport to a network printer (label-sink, in process). The confirmation pause is left out.
#include "bench_plant.h"
#include "bench_estacao.h"
#include "host/data_module.h"
#include "host/session_services.h"
#include "label_sink.h"
#include "labels/label_job.h"
#include "platform/db/session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// The job shows nothing.
class SemTela : public labels::LabelJobDelegate {
 public:
  void progresso(labels::RefTela<QProgressBar>, int, int) override {}
  void status(labels::RefTela<QStatusBar>, const QString&, bool) override {}
  void reabreDataset(labels::RefTela<db::Query>, labels::DatasetJob) override {}
  void mostraMensagem(const QString& texto, int, bool) override {
    std::fprintf(stderr, "label job message: %s\n", qPrintable(texto));
  }
  void painelConfirmacao(labels::RefTela<QWidget>, bool) override {}
};

using Estacao = bench_support::EstacaoEtiquetas;

// One station at a time: the data module is the process's.
std::unique_ptr<Estacao> atual;
QString plantaAtual;

Estacao& estacao(const QString& plant) {
  if (!atual || plantaAtual != plant) {
    atual.reset();
    atual = std::make_unique<Estacao>(plant);
    plantaAtual = plant;
  }
  return *atual;
}

// The same label on the plant file and on the plant server, side by side (the ratio server/file
// is the second mean over the first).
void etiquetaCompleta(benchmark::State& state, const QString& plant) {
  auto& s = estacao(plant);
  auto delegate = std::make_shared<SemTela>();
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = std::chrono::milliseconds(0);
  for (auto _ : state) {
    auto job = labels::CriarEtq(s.etiqueta, false, delegate, opcoes);
    job->WaitFor();
    const auto r = job->resultados();
    if (r.size() != 1 || !r[0].impressa) {
      state.SkipWithError("the label was not printed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}


// A station process of the aggregate below: BENCH_STATION_LABELS labels one after the other on
// the plant BENCH_STATION_PLANT; prints the milliseconds from the issue of each label to its
// bytes at the printer.
int estacaoFilha() {
  auto& s = estacao(qEnvironmentVariable("BENCH_STATION_PLANT"));
  s.etiqueta.nomeTerminal = qEnvironmentVariable("BENCH_STATION_NAME");
  auto delegate = std::make_shared<SemTela>();
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = std::chrono::milliseconds(0);
  const int total = qEnvironmentVariableIntValue("BENCH_STATION_LABELS");
  for (int i = 0; i < total; ++i) {
    QElapsedTimer t;
    t.start();
    auto job = labels::CriarEtq(s.etiqueta, false, delegate, opcoes);
    job->WaitFor();
    const auto r = job->resultados();
    if (r.size() != 1 || !r[0].impressa) return 1;
    std::printf("LAT %.3f\n", t.nsecsElapsed() / 1e6);
  }
  std::fflush(stdout);
  atual.reset();
  return 0;
}

// 20 stations issuing boxes at once on the plant server, each its own process: boxes per second
// of all of them together and the 99th percentile of the issue-to-label time.
void BM_VinteEstacoesServidor(benchmark::State& state) {
  const QString plant = bench_support::benchServerPlant();
  constexpr int Estacoes = 20;
  const int porEstacao = qEnvironmentVariableIsSet("BENCH_STATION_LABELS") ? qEnvironmentVariableIntValue("BENCH_STATION_LABELS") : 50;
  for (auto _ : state) {
    std::vector<std::unique_ptr<QProcess>> filhas;
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < Estacoes; ++i) {
      auto p = std::make_unique<QProcess>();
      auto env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("BENCH_STATION_PLANT"), plant);
      env.insert(QStringLiteral("BENCH_STATION_NAME"), QStringLiteral("BENCH-%1").arg(i));
      env.insert(QStringLiteral("BENCH_STATION_LABELS"), QString::number(porEstacao));
      p->setProcessEnvironment(env);
      p->start(QCoreApplication::applicationFilePath(), {});
      filhas.push_back(std::move(p));
    }
    std::vector<double> tempos;
    for (auto& p : filhas) {
      p->waitForFinished(-1);
      if (p->exitCode() != 0) {
        state.SkipWithError("a station failed to issue its labels");
        return;
      }
      for (const QByteArray& l : p->readAllStandardOutput().split('\n'))
        if (l.startsWith("LAT ")) tempos.push_back(l.mid(4).toDouble());
    }
    const double segundos = relogio.nsecsElapsed() / 1e9;
    std::sort(tempos.begin(), tempos.end());
    state.counters["caixas_por_s"] = tempos.size() / segundos;
    state.counters["p99_ms"] = tempos.empty() ? 0 : tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)];
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("BENCH_STATION_PLANT")) return estacaoFilha();
  benchmark::RegisterBenchmark("BM_EtiquetaCompleta/File", [](benchmark::State& s) {
    etiquetaCompleta(s, bench_support::benchPlantPath());
  })->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  if (qEnvironmentVariableIntValue("BENCH_NO_SERVER") == 0) {
    benchmark::RegisterBenchmark("BM_EtiquetaCompleta/Server", [](benchmark::State& s) {
      etiquetaCompleta(s, bench_support::benchServerPlant());
    })->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_VinteEstacoesServidor", BM_VinteEstacoesServidor)
        ->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  atual.reset();
  return 0;
}
