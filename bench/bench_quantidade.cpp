// A quantity job of 100 labels through the station on a plant of BENCH_BOXES boxes (default
// 2 million), printing to label-sink: the weigh-and-print pass opens the quantity dialog, which
// asks for 100 labels; timed from "&Imprimir" until the 100th label is stored by the sink.
// Reported: labels per second (etiquetas_por_s), without the label's 800 ms confirmation pause.
#include "bench/bench_estacao.h"
#include "bench/bench_plant.h"
#include "host/data_module.h"
#include "host/session_services.h"
#include "label_sink.h"
#include "platform/db/session.h"
#include "platform/ui/prompter.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/iniciador_job.h"
#include "station/tela/pesagem_impressao.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/quantidade/formularios_quantidade.h"
#include "station/sessao_estacao.h"
#include "weighing/fonte_balancas_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kEtiquetas = 100;

// The offal line's workstation with product 2002 entered; its scale sends nothing (the weights
// are set on the screen), and the station never asks to confirm many labels at once.
struct Estacao {
  Estacao() : processo(bench_support::benchPlantPath()) {
    processo.connection().execute(
        QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET QUANTIDADE_MAX_ETIQ_MULTIPLA = 0 WHERE CODIGO_EMPRESA = 1"));
    estacao = std::make_unique<bench_support::EstacaoMiudos>(processo);
    tela = estacao->tela.get();
  }
  // One pass of the station in quantity-label mode; the seconds from "&Imprimir" to the last
  // label at the sink, or -1.
  double job() {
    if (qEnvironmentVariableIsSet("BENCH_TELA_OCULTA")) tela->hide();
    tela->CheckBox1->setChecked(true);
    tela->lblPesoBruto->setText(QStringLiteral("11.250"));
    tela->lblTara->setText(QStringLiteral("0.400"));
    tela->lblPesoLiq->setText(QStringLiteral("10.850"));
    tela->BitBtn3->setEnabled(true);
    double segundos = -1;
    station::EtiquetasQuantidade& q = tela->quantidade();
    q.mostraDialogo = [&](station::TF_ImpressaoEtiquetaQuantidade& d) {
      q.mostrarDialogo();
      d.nedQtdEtq->setValue(kEtiquetas);
      const int antes = sink().jobCount();
      QElapsedTimer t;
      t.start();
      q.B_ImprimirClick();
      if (!q.v_gera_etiqueta) return;
      const bool pronto = bench_support::aguardarSemOcupar([&] { return q.v_gera_etiqueta->processoTerminado(); }, 120000) &&
                          sink().waitForJobs(antes + kEtiquetas, std::chrono::seconds(30));
      if (pronto) segundos = t.nsecsElapsed() / 1e9;
      q.fecharDialogo();
    };
    tela->pesagem().BitBtn31Click();
    return segundos;
  }
  bench_support::ProcessoEstacao processo;
  std::unique_ptr<bench_support::EstacaoMiudos> estacao;   // destroyed before the process
  station::TF_ImpressaoEtiquetas* tela = nullptr;
  labelsink::LabelSink& sink() { return estacao->sink(); }
};

void BM_QuantidadeCemEtiquetas(benchmark::State& state) {
  Estacao estacao;
  double total = 0;
  for (auto _ : state) {
    const double s = estacao.job();
    if (s < 0) {
      state.SkipWithError("the quantity job did not print its labels");
      break;
    }
    total += s;
    state.SetIterationTime(s);
  }
  state.counters["etiquetas_por_s"] = total > 0 ? kEtiquetas * static_cast<double>(state.iterations()) / total : 0;
  state.counters["caixas_na_impressora"] = estacao.sink().jobCount();
}

BENCHMARK(BM_QuantidadeCemEtiquetas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench_support::executaBenchmarksDaTela(argc, argv); }
