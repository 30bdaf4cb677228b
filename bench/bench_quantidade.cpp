// A quantity job of 100 labels through the station on a plant of BENCH_BOXES boxes (default
// 2 million), printing to label-sink: the weigh-and-print pass opens the quantity dialog, which
// asks for 100 labels; timed from "&Imprimir" until the 100th label is stored by the sink.
// Reported: labels per second (etiquetas_por_s), without the label's 800 ms confirmation pause.
#include "bench/bench_plant.h"
#include "host/data_module.h"
#include "host/session_services.h"
#include "label_sink.h"
#include "platform/db/session.h"
#include "platform/ui/prompter.h"
#include "station/entrada_produto.h"
#include "station/impressao_etiquetas.h"
#include "station/iniciador_job.h"
#include "station/pesagem_impressao.h"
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

class PrompterDeBench : public ui::Prompter {
 public:
  [[noreturn]] static void falha(const QString& texto) {
    std::fprintf(stderr, "unexpected prompt: %s\n", qPrintable(texto));
    std::exit(3);
  }
  ui::Button message(const QString& t, ui::MessageType, const ui::Buttons&) override { falha(t); }
  void standardMessage(const QString& t, int, bool) override { falha(t); }
  int stationMessage(const ui::StationMessage& m) override { falha(m.label + m.panel); }
  std::optional<QString> askText(const ui::TextRequest& r) override { falha(r.prompt); }
};

// Waits in an event loop that sleeps between checks, so that the label job's calls to the
// interface thread are served without a busy loop competing with them.
bool aguardar(const std::function<bool()>& condicao, int ms) {
  if (condicao()) return true;
  QEventLoop laco;
  QTimer verifica;
  QElapsedTimer t;
  t.start();
  QObject::connect(&verifica, &QTimer::timeout, [&] {
    if (condicao() || t.elapsed() > ms) laco.quit();
  });
  verifica.start(2);
  laco.exec();
  return condicao();
}

constexpr int kEtiquetas = 100;

struct Estacao {
  Estacao() {
    qputenv("ClientName", "DEMO-STATION");
    session = db::Session::trusted(bench_support::benchPlantPath(), QStringLiteral("DEMO"));
    modulo = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = modulo.get();
    modulo->Database1.attachHandle(session->handle());
    db::Connection& c = session->connection();
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE) WHERE ID_TABELA_PCP <= 7"));
    // The item never reaches its quantity during the benchmark.
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 1000000000, SITUACAO = 'A'"
                             " WHERE ID_ITEM_TABELA_PCP = 22"));
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET QUANTIDADE_MAX_ETIQ_MULTIPLA = 0 WHERE CODIGO_EMPRESA = 1"));
    // The scale: a local TCP server that sends nothing (the weights are set on the screen).
    balanca.listen(QHostAddress::LocalHost, 0);
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P WHERE ID_PARAMETRO_BALANCA_ITEM = 1"),
              {{QStringLiteral("P"), balanca.serverPort()}});
    fonte = std::make_shared<weighing::FonteBalancasBanco>(modulo->Database1, 1, QStringLiteral("DEMO-STATION"));
    labelsink::LabelSink::Options o;
    o.dir = pasta.filePath(QStringLiteral("labels"));
    o.tcp = true;
    sink = std::make_unique<labelsink::LabelSink>(o);
    sink->start();
    sessao = std::make_unique<station::SessaoEstacaoBanco>(modulo->Database1, QStringLiteral("DEMO"), 102, 0, fonte);
    sessao->setPortaImpressora(QStringLiteral("tcp://127.0.0.1:%1").arg(sink->tcpPort()));
    labels::OpcoesJob opcoes;
    opcoes.pausaConfirmacao = std::chrono::milliseconds(0);
    iniciador = std::make_unique<station::IniciadorJob>(opcoes);
    tela = std::make_unique<station::TF_ImpressaoEtiquetas>(*sessao, *iniciador);
    tela->show();
    tela->B_ProducaoClick();
    tela->entrada().Edit2Enter();
    tela->Edit2->setText(QStringLiteral("2002"));
    tela->entrada().Edit2Exit();
    if (!tela->produtoCarregado()) {
      std::fprintf(stderr, "product 2002 was not entered\n");
      std::exit(3);
    }
  }
  ~Estacao() {
    iniciador->encerrar();
    tela.reset();
    iniciador.reset();
    host::DataModule_Library = nullptr;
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
      const int antes = sink->jobCount();
      QElapsedTimer t;
      t.start();
      q.B_ImprimirClick();
      if (!q.v_gera_etiqueta) return;
      const bool pronto = aguardar([&] { return q.v_gera_etiqueta->processoTerminado(); }, 120000) &&
                          sink->waitForJobs(antes + kEtiquetas, std::chrono::seconds(30));
      if (pronto) segundos = t.nsecsElapsed() / 1e9;
      q.fecharDialogo();
    };
    tela->pesagem().BitBtn31Click();
    return segundos;
  }
  QTemporaryDir pasta;
  QTcpServer balanca;
  std::unique_ptr<db::Session> session;
  std::unique_ptr<host::TDataModule_Library> modulo;
  std::shared_ptr<weighing::FonteBalancasBanco> fonte;
  std::unique_ptr<labelsink::LabelSink> sink;
  std::unique_ptr<station::SessaoEstacaoBanco> sessao;
  std::unique_ptr<station::IniciadorJob> iniciador;
  std::unique_ptr<station::TF_ImpressaoEtiquetas> tela;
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
  state.counters["caixas_na_impressora"] = estacao.sink->jobCount();
}

BENCHMARK(BM_QuantidadeCemEtiquetas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  PrompterDeBench prompter;
  ui::installPrompter(&prompter);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
