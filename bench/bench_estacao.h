#pragma once
// What the station benchmarks share: the station process on a benchmark plant, the prompter that
// ends a run at the first prompt, and the workstation of the offal line weighing product 2002
// with its printer (label-sink) and its scale (a local TCP server). The station process and the
// printer are the test programs' own (tests/support), so a benchmark sets the station up as the
// tests do.
#include "bench/bench_plant.h"
#include "host/session_services.h"
#include "platform/ui/prompter.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/iniciador_job.h"
#include "station/sessao_estacao.h"
#include "tests/support/demo_label.h"
#include "tests/support/network_printer.h"
#include "tests/support/station_process.h"
#include "weighing/fonte_balancas_db.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace bench_support {

// Any prompt means the benchmark does not measure what it says: it is printed and ends the run.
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

// The main program of a benchmark of the station screen: a widget application (offscreen unless
// QT_QPA_PLATFORM says otherwise) with the prompter above installed.
inline int executaBenchmarksDaTela(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  takeBoxesOption(argc, argv);
  QApplication app(argc, argv);
  PrompterDeBench prompter;
  ui::installPrompter(&prompter);
  benchmark::Initialize(&argc, argv);
  RatioReporter report;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  return 0;
}

// Waits in an event loop that sleeps between checks, so that the label job's calls to the
// interface thread are served without a busy loop competing with them.
inline bool aguardarSemOcupar(const std::function<bool()>& condicao, int ms) {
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

// The station process of the workstation DEMO-STATION on `plant`, with the first orders of the
// plant scheduled for today and the workstation's scales read from the plant.
struct ProcessoEstacao {
  explicit ProcessoEstacao(const QString& plant) : processo((qputenv("ClientName", "DEMO-STATION"), plant)) {
    processo.connection().execute(
        QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE) WHERE ID_TABELA_PCP <= 7"));
    fonte = std::make_shared<weighing::FonteBalancasBanco>(processo.module->Database1, 1, QStringLiteral("DEMO-STATION"));
  }
  db::Connection& connection() { return processo.connection(); }
  db::Database& database() { return processo.module->Database1; }

  testing_support::StationProcess processo;
  std::shared_ptr<weighing::FonteBalancasBanco> fonte;
};

// The workstation of the offal line (line 102, the DEMO user) with product 2002 entered after F1:
// its printer label-sink, its scale a local TCP server that sends what the benchmark sends, the
// label job without its confirmation pause. The item never reaches its quantity.
struct EstacaoMiudos {
  explicit EstacaoMiudos(ProcessoEstacao& p) {
    db::Connection& c = p.connection();
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 1000000000, SITUACAO = 'A'"
                             " WHERE ID_ITEM_TABELA_PCP = 22"));
    balanca.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&balanca, &QTcpServer::newConnection, [this] { cliente = balanca.nextPendingConnection(); });
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P WHERE ID_PARAMETRO_BALANCA_ITEM = 1"),
              {{QStringLiteral("P"), balanca.serverPort()}});
    sessao = std::make_unique<station::SessaoEstacaoBanco>(p.database(), QStringLiteral("DEMO"), 102, 0, p.fonte);
    sessao->setPortaImpressora(impressora.porta());
    labels::OpcoesJob opcoes;
    opcoes.pausaConfirmacao = std::chrono::milliseconds(0);
    iniciador = std::make_unique<station::IniciadorJob>(opcoes);
    tela = std::make_unique<station::TF_ImpressaoEtiquetas>(*sessao, *iniciador);
    tela->show();
    tela->B_ProducaoClick();
    aguardarSemOcupar([this] { return cliente != nullptr; }, 5000);
    tela->entrada().Edit2Enter();
    tela->Edit2->setText(QStringLiteral("2002"));
    tela->entrada().Edit2Exit();
    if (!tela->produtoCarregado()) {
      std::fprintf(stderr, "product 2002 was not entered\n");
      std::exit(3);
    }
  }
  ~EstacaoMiudos() {
    iniciador->encerrar();
    tela.reset();
    iniciador.reset();
  }
  EstacaoMiudos(const EstacaoMiudos&) = delete;
  EstacaoMiudos& operator=(const EstacaoMiudos&) = delete;

  labelsink::LabelSink& sink() { return impressora.sink; }

  testing_support::NetworkPrinter impressora;
  QTcpServer balanca;
  QTcpSocket* cliente = nullptr;
  std::unique_ptr<station::SessaoEstacaoBanco> sessao;
  std::unique_ptr<station::IniciadorJob> iniciador;
  std::unique_ptr<station::TF_ImpressaoEtiquetas> tela;
};

// A station process that issues the demo box on `plant` through the label job, printing to a
// label-sink of its own; the box's label is checked like the station's (language included) and
// produced today by the plant's clock, on the workstation BENCH.
struct EstacaoEtiquetas {
  explicit EstacaoEtiquetas(const QString& plant)
      : processo((qputenv("ClientName", "DEMO-STATION"), plant)), etiqueta(etiquetaBench(impressora.porta())) {}

  static labels::TEtiqueta etiquetaBench(const QString& porta) {
    labels::TEtiqueta e = testing_support::etiquetaDemo(porta, host::DataHoraServidor().date());
    e.validaIdiomaProduto = true;
    e.nomeTerminal = QStringLiteral("BENCH");
    return e;
  }

  testing_support::StationProcess processo;
  testing_support::NetworkPrinter impressora;
  labels::TEtiqueta etiqueta;
};

}  // namespace bench_support
