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
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <utility>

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


// A station process of the aggregate below: on the plant BENCH_STATION_PLANT, one label to warm
// up (connection, prepared statements, layout), then "READY" and, once the parent says "GO",
// BENCH_STATION_LABELS labels. With BENCH_STATION_INTERVAL_MS the labels are issued at that pace,
// the first BENCH_STATION_OFFSET_MS after the start, and each is timed from the moment it was due
// (a late label counts its wait); without it they follow one another. Prints the milliseconds of each label to its bytes at the printer.
int estacaoFilha() {
  erp::registerStoredUnits();
  auto& s = estacao(qEnvironmentVariable("BENCH_STATION_PLANT"));
  s.etiqueta.nomeTerminal = qEnvironmentVariable("BENCH_STATION_NAME");
  auto delegate = std::make_shared<SemTela>();
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = std::chrono::milliseconds(0);
  auto emite = [&] {
    auto job = labels::CriarEtq(s.etiqueta, false, delegate, opcoes);
    job->WaitFor();
    const auto r = job->resultados();
    return r.size() == 1 && r[0].impressa;
  };
  if (!emite()) return 1;
  std::printf("READY\n");
  std::fflush(stdout);
  char go[16];
  if (!std::fgets(go, sizeof go, stdin)) return 1;
  const int total = qEnvironmentVariableIntValue("BENCH_STATION_LABELS");
  const qint64 intervalo = qEnvironmentVariableIntValue("BENCH_STATION_INTERVAL_MS");
  const qint64 desvio = qEnvironmentVariableIntValue("BENCH_STATION_OFFSET_MS");
  QElapsedTimer relogio;
  relogio.start();
  for (int i = 0; i < total; ++i) {
    const qint64 devido = (desvio + intervalo * i) * 1000000;
    while (relogio.nsecsElapsed() < devido) QThread::usleep(static_cast<unsigned long>((devido - relogio.nsecsElapsed()) / 1000));
    const qint64 inicio = intervalo > 0 ? devido : relogio.nsecsElapsed();
    if (!emite()) return 1;
    std::printf("LAT %.3f\n", (relogio.nsecsElapsed() - inicio) / 1e6);
  }
  std::fflush(stdout);
  atual.reset();
  return 0;
}

// `estacoes` stations issuing boxes at once on the plant server, each its own process, all warmed
// up and started together: boxes per second of all of them together and the median and 99th
// percentile of the issue-to-label time. `intervaloMs` 0: each station issues its next box as
// soon as the last one is printed (the most the server and this machine give); otherwise each
// station issues one box every `intervaloMs` (1000 with 50 stations: 50 boxes a second together,
// a busy plant).
void estacoesServidor(benchmark::State& state, int estacoes, int intervaloMs) {
  const QString plant = bench_support::benchServerPlant();
  const int porEstacao = qEnvironmentVariableIsSet("BENCH_STATION_LABELS") ? qEnvironmentVariableIntValue("BENCH_STATION_LABELS")
                         : intervaloMs > 0                                ? 15
                                                                          : 50;
  for (auto _ : state) {
    std::vector<std::unique_ptr<QProcess>> filhas;
    for (int i = 0; i < estacoes; ++i) {
      auto p = std::make_unique<QProcess>();
      auto env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("BENCH_STATION_PLANT"), plant);
      env.insert(QStringLiteral("BENCH_STATION_NAME"), QStringLiteral("BENCH-%1").arg(i));
      env.insert(QStringLiteral("BENCH_STATION_LABELS"), QString::number(porEstacao));
      env.insert(QStringLiteral("BENCH_STATION_INTERVAL_MS"), QString::number(intervaloMs));
      // Stations are not in step: each starts its beat at its own point of the interval.
      env.insert(QStringLiteral("BENCH_STATION_OFFSET_MS"), QString::number(intervaloMs * i / estacoes));
      p->setProcessEnvironment(env);
      p->start(QCoreApplication::applicationFilePath(), {});
      filhas.push_back(std::move(p));
    }
    for (auto& p : filhas) {
      while (!p->canReadLine() && p->state() != QProcess::NotRunning) p->waitForReadyRead(1000);
      if (!p->readLine().startsWith("READY")) {
        state.SkipWithError("a station failed to start");
        return;
      }
    }
    QElapsedTimer relogio;
    relogio.start();
    for (auto& p : filhas) p->write("GO\n");
    for (auto& p : filhas) p->waitForBytesWritten(5000);   // every station starts now, not when it is waited for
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
    auto percentil = [&](size_t p) { return tempos.empty() ? 0 : tempos[std::min(tempos.size() - 1, tempos.size() * p / 100)]; };
    state.counters["caixas_por_s"] = tempos.size() / segundos;
    state.counters["p50_ms"] = percentil(50);
    state.counters["p99_ms"] = percentil(99);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::takeBoxesOption(argc, argv);
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("BENCH_STATION_PLANT")) return estacaoFilha();
  benchmark::RegisterBenchmark("BM_EtiquetaCompleta/File", [](benchmark::State& s) {
    etiquetaCompleta(s, bench_support::benchPlantPath());
  })->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  if (qEnvironmentVariableIntValue("BENCH_NO_SERVER") == 0) {
    benchmark::RegisterBenchmark("BM_EtiquetaCompleta/Server", [](benchmark::State& s) {
      etiquetaCompleta(s, bench_support::benchServerPlant());
    })->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    for (const int estacoes : {20, 50})
      for (const auto& [ritmo, intervaloMs] : {std::pair{"SemPausa", 0}, std::pair{"UmaPorSegundo", 1000}}) {
        const std::string nome = "BM_EstacoesServidor/" + std::to_string(estacoes) + "/" + ritmo;
        const int ms = intervaloMs;
        benchmark::RegisterBenchmark(nome.c_str(), [estacoes, ms](benchmark::State& s) { estacoesServidor(s, estacoes, ms); })
            ->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
      }
  }
  benchmark::Initialize(&argc, argv);
  bench_support::RatioReporter report;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  atual.reset();
  return 0;
}
