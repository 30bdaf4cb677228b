// Printer graphics upload: the order's graphics query, the package dialog with its
// pre-selection and buttons, and the file dialog sending GRF files to a network printer.
#include "labels_fixture.h"

#include "labels/grf_envio.h"
#include "labels/grf_ordem.h"
#include "host/session_services.h"
#include "labels/grf_pacotes.h"
#include "label_sink.h"
#include "platform/print/port_dialog.h"
#include "scripted_prompter.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

using labels_test::LabelsPlant;
using test_support::ScriptedPrompter;
using namespace std::chrono_literals;

namespace {

// The plant, the current directory (where PORT.INI lives) in a folder of the test, and a network
// printer.
class Grf : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(p.dir.path()));
    labelsink::LabelSink::Options o;
    o.dir = sinkDir_.path();
    o.tcp = true;
    sink_ = std::make_unique<labelsink::LabelSink>(o);
    sink_->start();
  }
  void TearDown() override { QDir::setCurrent(anterior_); }

  QString portaRede() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(sink_->tcpPort()); }
  int jobsAposPausa() {
    sink_->waitForJobs(1000, 300ms);
    return sink_->jobCount();
  }

  // Order 900: item 9001 with its own layout 1 and secondary layout 2, item 9002 without a
  // layout (the material's, 2) and pallet layout 3.
  void ordem900() {
    p.c().execute("INSERT INTO ZENTA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, SITUACAO) VALUES (900, 1, 101, 'A')");
    p.c().execute("INSERT INTO ZENTA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, "
                  "ID_LAYOUT_EXP, ID_LAYOUT_EXP_SECUNDARIO) VALUES (9001, 900, 1, 'A', 1, 2)");
    p.c().execute("INSERT INTO ZENTA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, "
                  "ID_LAYOUT_ETIQUETA_PALLET) VALUES (9002, 900, 1, 'A', 3)");
  }
  void pacote(int id, const QString& descricao) {
    p.c().execute("INSERT INTO ZENTA_PCP.PACOTE_GRF (ID_PACOTE_GRF, DESCRICAO) VALUES (:id, :d)", {{"id", id}, {"d", descricao}});
  }
  void arquivo(int id, int pacote, const QString& nome, const QString& conteudo) {
    p.c().execute("INSERT INTO ZENTA_PCP.ARQUIVOS_GRF (ID_ARQUIVOS_GRF, ID_PACOTE_GRF, NOME_ARQUIVO, ARQUIVO) VALUES (:i, :p, :n, :a)",
                  {{"i", id}, {"p", pacote}, {"n", nome}, {"a", conteudo}});
  }
  void vinculo(int layout, int pacote) {
    p.c().execute("INSERT INTO ZENTA_VEN.LAYOUT_EXP_GRF (ID_LAYOUT_EXP, ID_PACOTE_GRF) VALUES (:l, :p)", {{"l", layout}, {"p", pacote}});
  }
  std::vector<int> selecao(const TF_ImpressaoEtiquetaInternaGRF& d) {
    std::vector<int> s;
    for (const auto& x : d.pacotes()) s.push_back(x.SELECIONADO);
    return s;
  }
  int linhasLog() { return db::toInteger(p.c().selectValue("SELECT COUNT(*) FROM ZENTA_PCP.ARQUIVOS_GRF_IMPRESSAO")); }

  LabelsPlant p;
  QTemporaryDir sinkDir_;
  std::unique_ptr<labelsink::LabelSink> sink_;
  QString anterior_;
};

TEST_F(Grf, TheOrdersQueryShowsTheButtonAndTheDialogPreSelectsEveryLinkedPackage) {
  ordem900();
  pacote(5, "Selos");
  pacote(6, "Pallet");
  pacote(7, "Outros");
  vinculo(1, 5);
  vinculo(2, 5);   // two layouts of the order, one package
  vinculo(3, 6);   // a third package linked to a later layout
  vinculo(9, 7);   // a layout the order does not use

  labels::ConsultaGRF consulta;
  EXPECT_TRUE(consulta.Abre(900.0, 1));
  ASSERT_EQ(consulta.itens().size(), 2u);
  EXPECT_EQ(consulta.itens()[0].ID_LAYOUT_EXP.toDouble(), 1.0);
  EXPECT_EQ(consulta.itens()[1].ID_LAYOUT_EXP.toDouble(), 2.0) << "the material's layout";
  EXPECT_EQ(consulta.itens()[1].LAYOUT_PALLET_HOMOGENEO.toDouble(), 3.0);
  EXPECT_EQ(consulta.layoutsComPacotes(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(db::toInteger(p.c().selectValue("SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 88 AND NUMERO = 900")), 1);

  bool mostrado = false;
  labels::CarregarGRF(consulta, nullptr, [&](TF_ImpressaoEtiquetaInternaGRF& d) {
    mostrado = true;
    d.show();
    EXPECT_EQ(d.windowTitle(), "Selecionar Pacotes GRF");
    ASSERT_EQ(d.pacotes().size(), 5u);   // demo packages 1, 2 and 5, 6, 7, in key order
    EXPECT_EQ(d.pacotes()[2].ID_PACOTE_GRF, 5.0);
    EXPECT_EQ(selecao(d), (std::vector<int>{1, 0, 1, 1, 0}));
    EXPECT_EQ(d.gridPacotes->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(d.gridPacotes->item(2, 1)->text(), "5");
    EXPECT_EQ(d.gridPacotes->item(2, 2)->text(), "Selos");
    ASSERT_EQ(d.layouts().size(), 3u);
    EXPECT_EQ(d.gridLayouts->item(2, 0)->text(), "3");
    EXPECT_TRUE(d.btnArquivos->isEnabled());
    EXPECT_EQ(d.PageControl->currentIndex(), 0);
    d.close();
  });
  EXPECT_TRUE(mostrado);
  // Ten keys in IN-list 99: five per item, a null key as 0.
  EXPECT_EQ(db::toInteger(p.c().selectValue("SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 99")), 10);
  EXPECT_EQ(db::toInteger(p.c().selectValue("SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 99 AND NUMERO = 0")), 4);
}

TEST_F(Grf, AnOrderWithoutLinkedPackagesStillShowsTheButtonAndPreSelectsNothing) {
  p.c().execute("INSERT INTO ZENTA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, SITUACAO) VALUES (901, 1, 'A')");
  p.c().execute("INSERT INTO ZENTA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, "
                "ID_LAYOUT_EXP) VALUES (9011, 901, 1, 'A', 9)");
  labels::ConsultaGRF consulta;
  EXPECT_TRUE(consulta.Abre(901.0, 99));
  EXPECT_TRUE(consulta.layoutsComPacotes().empty());
  labels::CarregarGRF(consulta, nullptr, [&](TF_ImpressaoEtiquetaInternaGRF& d) {
    d.show();
    EXPECT_EQ(selecao(d), (std::vector<int>{0, 0}));
    d.close();
  });
  // An order without items hides the button.
  EXPECT_FALSE(consulta.Abre(902.0, 1));
  EXPECT_TRUE(consulta.itens().empty());
}

TEST_F(Grf, SelectionButtonsSetClearAndInvert) {
  TF_ImpressaoEtiquetaInternaGRF d;
  d.Carrega();
  ASSERT_EQ(d.pacotes().size(), 2u);
  d.btnSelecionarTodos->click();
  EXPECT_EQ(selecao(d), (std::vector<int>{1, 1}));
  d.btnDesmarcarTodos->click();
  EXPECT_EQ(selecao(d), (std::vector<int>{0, 0}));
  d.setSelecionado(1, 2);
  d.btnInverterSelecao->click();
  EXPECT_EQ(selecao(d), (std::vector<int>{1, 0})) << "anything but 0 becomes 0";
  // Checking a row in the grid changes the selection.
  d.gridPacotes->item(1, 0)->setCheckState(Qt::Checked);
  EXPECT_EQ(selecao(d), (std::vector<int>{1, 1}));
}

TEST_F(Grf, WithoutPackagesArquivosIsDisabled) {
  p.c().execute("DELETE FROM ZENTA_PCP.PACOTE_GRF");
  TF_ImpressaoEtiquetaInternaGRF d;
  d.Carrega();
  EXPECT_FALSE(d.btnArquivos->isEnabled());
}

TEST_F(Grf, ArquivosNeedsThePortFileAndAPackageWithFiles) {
  pacote(5, "Vazio");
  TF_ImpressaoEtiquetaInternaGRF d;
  int envios = 0;
  d.mostraEnvio = [&](TF_ImpressaoEtiquetaInternaGRF_Enviar&) { ++envios; };
  d.Carrega();
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("A porta de impressão não foi selecionada!")).withType(ui::MessageType::Error);
    d.btnArquivos->click();
  }
  print::writeGraphicsPort("LPT1");
  d.DesmarcarTodos();
  d.setSelecionado(2, 1);   // the package without files
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("É Necessário selecionar ao menos um pacote com arquivo!")).withType(ui::MessageType::Warning);
    d.btnArquivos->click();
  }
  EXPECT_EQ(envios, 0);
}

TEST_F(Grf, ArquivosListsTheFilesOfTheCheckedPackagesForThePortOfThePortFile) {
  pacote(5, "Selos");
  arquivo(50, 5, "B.GRF", "~DGR:B.GRF,1,1,FF");
  arquivo(51, 5, "A.GRF", "~DGR:A.GRF,1,1,00");
  print::writeGraphicsPort("  tcp://impressora:9100 ");
  TF_ImpressaoEtiquetaInternaGRF d;
  d.Carrega();
  d.SelecionarTodos();
  d.setSelecionado(0, 0);   // demo package 1
  bool mostrado = false;
  d.mostraEnvio = [&](TF_ImpressaoEtiquetaInternaGRF_Enviar& e) {
    mostrado = true;
    EXPECT_EQ(e.windowTitle(), "Selecionar Arquivos");
    EXPECT_EQ(e.porta(), "tcp://impressora:9100");
    ASSERT_EQ(e.arquivos().size(), 3u);
    EXPECT_EQ(e.arquivos()[0].NOME_ARQUIVO, "SELOSIF.GRF");   // package 2 first
    EXPECT_EQ(e.arquivos()[1].NOME_ARQUIVO, "B.GRF");
    EXPECT_EQ(e.arquivos()[1].DESCRICAO_PACOTE, "Selos");
    for (const auto& a : e.arquivos()) {
      EXPECT_EQ(a.SELECIONADO, 1);
      EXPECT_EQ(a.STATUS, QString(254, ' '));
    }
    EXPECT_EQ(e.gridArquivos->item(1, 1)->text(), "B.GRF");
    EXPECT_EQ(e.gridArquivos->item(1, 2)->text(), "50");
    EXPECT_EQ(e.gridArquivos->item(1, 3)->text(), "Selos");
  };
  d.btnArquivos->click();
  EXPECT_TRUE(mostrado);
  EXPECT_EQ(db::toInteger(p.c().selectValue("SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 1")), 2);
}

TEST_F(Grf, PortaOpensThePortDialogThatWritesThePortFile) {
  TF_ImpressaoEtiquetaInternaGRF d;
  bool mostrado = false;
  d.mostraPorta = [&](TF_PortaImpressao& porta) {
    mostrado = true;
    porta.cbPorta->setEditText("COM2");
    porta.btnOk->click();
  };
  d.btnPorta->click();
  EXPECT_TRUE(mostrado);
  EXPECT_EQ(print::readGraphicsPort(), std::optional<QString>("COM2"));
}

TEST_F(Grf, EnviarWritesEachFileAsStoredLogsItAndASecondPressHasNothingLeft) {
  host::LimpaClausulaIn(1);
  host::InsereClausulaIn(1, 1.0);
  host::InsereClausulaIn(1, 2.0);
  TF_ImpressaoEtiquetaInternaGRF_Enviar envio(portaRede(), LeArquivosPacotesSelecionados());
  ASSERT_EQ(envio.arquivos().size(), 2u);
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("Procedimento de Envio concluído!")).withType(ui::MessageType::Information);
    envio.btnEnviar->click();
  }
  ASSERT_TRUE(sink_->waitForJobs(2, 5s));
  auto jobs = sink_->jobs();
  std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.data < b.data; });
  EXPECT_EQ(jobs[0].data, QByteArray("~DGR:SELOSIF.GRF,00008,002,FFFF81818181FFFF")) << "written without a line end";
  EXPECT_EQ(jobs[1].data, QByteArray("~DGR:ZENTALOGO.GRF,00044,004,FFFFFFFFC0000003CFFFFFF3CC000033CC3FFC33CC300C33CC3FFC33CC000033CFFFFFF3C0000003FFFFFFFF"));
  EXPECT_EQ(envio.mmLog->toPlainText(), "SUCESSO: Arquivo ZENTALOGO.GRF OK!\nSUCESSO: Arquivo SELOSIF.GRF OK!");
  for (const auto& a : envio.arquivos()) {
    EXPECT_EQ(a.SELECIONADO, 0);
    EXPECT_EQ(a.STATUS, "Enviado com sucesso!");
  }
  EXPECT_EQ(envio.gridArquivos->item(0, 4)->text(), "Enviado com sucesso!");
  EXPECT_EQ(envio.gridArquivos->item(0, 0)->checkState(), Qt::Unchecked);

  const auto log = p.c().select(
      "SELECT ID_ARQUIVOS_GRF_IMPRESSAO, ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO, DATA_IMPRESSAO, USUARIO_IMPRESSAO, "
      "ESTACAO_TRABALHO, PORTA_IMPRESSAO FROM ZENTA_PCP.ARQUIVOS_GRF_IMPRESSAO ORDER BY ID_ARQUIVOS_GRF_IMPRESSAO");
  ASSERT_EQ(log.rows.size(), 2u);
  EXPECT_EQ(log.value(0, "ID_ARQUIVOS_GRF").toDouble(), 1.0);
  EXPECT_EQ(log.value(0, "DESCRICAO_PACOTE").toString(), "Logotipos Zenta");
  EXPECT_EQ(log.value(0, "NOME_ARQUIVO").toString(), "ZENTALOGO.GRF");
  EXPECT_EQ(log.value(0, "DATA_IMPRESSAO").toDateTime(), testing_support::TestPlant::defaultClock());
  EXPECT_EQ(log.value(0, "USUARIO_IMPRESSAO").toString(), "DEMO");
  EXPECT_EQ(log.value(0, "ESTACAO_TRABALHO").toString(), "DEMO-STATION");
  EXPECT_EQ(log.value(0, "PORTA_IMPRESSAO").toString(), portaRede());
  EXPECT_EQ(log.value(1, "ID_ARQUIVOS_GRF_IMPRESSAO").toDouble(), log.value(0, "ID_ARQUIVOS_GRF_IMPRESSAO").toDouble() + 1);

  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("É Necessário selecionar ao menos um arquivo!")).withType(ui::MessageType::Warning);
    envio.btnEnviar->click();
  }
  EXPECT_TRUE(envio.mmLog->toPlainText().isEmpty());
  EXPECT_EQ(jobsAposPausa(), 2);
  EXPECT_EQ(linhasLog(), 2);
}

TEST_F(Grf, GenericPortFailsEveryCheckedFileWithItsDialogAndLogsNothing) {
  host::LimpaClausulaIn(1);
  host::InsereClausulaIn(1, 1.0);
  host::InsereClausulaIn(1, 2.0);
  TF_ImpressaoEtiquetaInternaGRF_Enviar envio("GENERIC", LeArquivosPacotesSelecionados());
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("Porta inválida! (GENERIC)")).withType(ui::MessageType::Error);
    prompter.expectMessage(QString::fromUtf8("Porta inválida! (GENERIC)")).withType(ui::MessageType::Error);
    prompter.expectMessage(QString::fromUtf8("Procedimento de Envio concluído com falhas, verifique e tente novamente!"))
        .withType(ui::MessageType::Warning);
    envio.btnEnviar->click();
  }
  EXPECT_EQ(envio.mmLog->toPlainText(), QString::fromUtf8("FALHA: Porta inválida! (GENERIC). Arquivo ZENTALOGO.GRF\n"
                                                          "FALHA: Porta inválida! (GENERIC). Arquivo SELOSIF.GRF"));
  for (const auto& a : envio.arquivos()) {
    EXPECT_EQ(a.SELECIONADO, 1);
    EXPECT_EQ(a.STATUS, "Falhou");
  }
  EXPECT_EQ(linhasLog(), 0);
}

TEST_F(Grf, APortThatCannotBeOpenedIsAccessDenied) {
  host::LimpaClausulaIn(1);
  host::InsereClausulaIn(1, 2.0);
  TF_ImpressaoEtiquetaInternaGRF_Enviar envio(p.caminho("no-such-folder/zebra"), LeArquivosPacotesSelecionados());
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("Procedimento de Envio concluído com falhas, verifique e tente novamente!"))
        .withType(ui::MessageType::Warning);
    envio.btnEnviar->click();
  }
  EXPECT_EQ(envio.mmLog->toPlainText(), "FALHA: Acesso Negado. Arquivo SELOSIF.GRF");
  EXPECT_EQ(envio.arquivos()[0].STATUS, "Falhou");
  EXPECT_EQ(linhasLog(), 0);
}

TEST_F(Grf, OnlyTheFilesThatFailedAreSentAgain) {
  pacote(5, "Selos");
  arquivo(50, 5, "A.GRF", "AAA");
  arquivo(51, 5, "B.GRF", "BBB");
  host::LimpaClausulaIn(1);
  host::InsereClausulaIn(1, 5.0);
  TF_ImpressaoEtiquetaInternaGRF_Enviar envio(portaRede(), LeArquivosPacotesSelecionados());
  // B.GRF disappears after it was listed: it fails on its own, A.GRF is still sent.
  p.c().execute("DELETE FROM ZENTA_PCP.ARQUIVOS_GRF WHERE ID_ARQUIVOS_GRF = 51");
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("Procedimento de Envio concluído com falhas, verifique e tente novamente!"))
        .withType(ui::MessageType::Warning);
    envio.btnEnviar->click();
  }
  EXPECT_EQ(envio.mmLog->toPlainText(),
            QString::fromUtf8("SUCESSO: Arquivo A.GRF OK!\nFALHA: Arquivo GRF 51 não localizado. Arquivo B.GRF"));
  EXPECT_EQ(envio.arquivos()[0].SELECIONADO, 0);
  EXPECT_EQ(envio.arquivos()[1].SELECIONADO, 1);
  EXPECT_EQ(envio.arquivos()[1].STATUS, "Falhou");
  ASSERT_TRUE(sink_->waitForJobs(1, 5s));

  arquivo(51, 5, "B.GRF", "BBB");
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("Procedimento de Envio concluído!")).withType(ui::MessageType::Information);
    envio.btnEnviar->click();
  }
  EXPECT_EQ(envio.mmLog->toPlainText(), "SUCESSO: Arquivo B.GRF OK!");
  ASSERT_TRUE(sink_->waitForJobs(2, 5s));
  auto jobs = sink_->jobs();
  std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.data < b.data; });
  EXPECT_EQ(jobs[0].data, QByteArray("AAA"));
  EXPECT_EQ(jobs[1].data, QByteArray("BBB"));
  EXPECT_EQ(jobsAposPausa(), 2);
  EXPECT_EQ(linhasLog(), 2);
}

TEST_F(Grf, UncheckingAFileInTheGridLeavesItOut) {
  host::LimpaClausulaIn(1);
  host::InsereClausulaIn(1, 1.0);
  host::InsereClausulaIn(1, 2.0);
  TF_ImpressaoEtiquetaInternaGRF_Enviar envio(portaRede(), LeArquivosPacotesSelecionados());
  envio.gridArquivos->item(0, 0)->setCheckState(Qt::Unchecked);
  {
    ScriptedPrompter prompter;
    prompter.expectMessage(QString::fromUtf8("Procedimento de Envio concluído!")).withType(ui::MessageType::Information);
    envio.btnEnviar->click();
  }
  EXPECT_EQ(envio.mmLog->toPlainText(), "SUCESSO: Arquivo SELOSIF.GRF OK!");
  EXPECT_EQ(jobsAposPausa(), 1);
}

}  // namespace
