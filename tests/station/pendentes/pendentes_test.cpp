// The boxes of the workstation that wait for their labels, as the station shows them: listed when
// the screen opens (also after a station process was killed between recording a box and sending
// its label), confirmed by the operator, and the notice while a slow printer keeps a label job
// waiting.
#include "../estacao_fixture.h"

#include "labels/impressao_pendente.h"
#include "labels/label_job.h"
#include "station/iniciador_job.h"
#include "station/pendentes/etiquetas_pendentes.h"
#include "station/reimpressao/reimpressao_etiqueta.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/estorno/estorno_etiqueta.h"
#include "host/verifica_senha.h"
#include "support/demo_label.h"
#include "support/modal_script.h"
#include "support/network_printer.h"
#include "support/station_process.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using station_test::aguardar;
using station_test::EstacaoFixture;

namespace {

using Impressora = testing_support::NetworkPrinter;

// The demo box of the label job tests, at `porta` on the test plant's day.
labels::TEtiqueta etiquetaDemo(const QString& porta) {
  return testing_support::etiquetaDemo(porta, testing_support::TestPlant::defaultClock().date());
}

QString programa() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }

// ---- The other process: a station that records one box and is killed before sending its label.
TEST(PendentesFilho, GravaEMorre) {
  const QString planta = qEnvironmentVariable("PEND_PLANTA");
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as a child of EtiquetasPendentes";
  testing_support::StationProcess processo(planta);
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = 0ms;
  auto job = labels::CriarEtq(etiquetaDemo(qEnvironmentVariable("PEND_PORTA")), false, nullptr, opcoes);
  job->WaitFor(60s);
  ADD_FAILURE() << "the station process was meant to be killed after recording the box";
}

class EtiquetasPendentesTest : public EstacaoFixture {
 protected:
  qint64 inteiro(const QString& s) { return db::toInteger(conexao().selectValue(s)); }
  QString texto(const QString& s) { return conexao().selectValue(s).toString(); }
  // A box of the workstation recorded earlier whose label was not confirmed.
  void caixaPendente(qint64 id, const QString& numero, const QString& situacao = QStringLiteral("PENDENTE")) {
    conexao().execute(QStringLiteral(
                          "INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, PESO, "
                          "ID_PARAMETRO_LOTE, DATA_VALIDADE, QUANTIDADE, TARA_TOTAL, ID_LINHA_PRODUCAO, NOME_TERMINAL, ID_TABELA_PCP, "
                          "ID_ITEM_TABELA_PCP) VALUES (:id, :n, TRUNC(SYSDATE), 1, 18.5, 1, TRUNC(SYSDATE) + 60, 4, 0.95, 101, "
                          "'DEMO-STATION', 1, 11)"),
                      {{"id", id}, {"n", numero}});
    conexao().execute(QStringLiteral("INSERT INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, "
                                     "DATA_REGISTRO, SITUACAO) VALUES (:id, 'DEMO-STATION', :n, SYSDATE, :s)"),
                      {{"id", id}, {"n", numero}, {"s", situacao}});
  }
  station::TF_EtiquetasPendentes& lista() { return *tela->pendentes().formulario(); }
  // The operator selects row `linha` of the list and presses its reversal button; `formulario`
  // answers the reversal's form, opened over the list. Returns the modal windows seen, in order.
  std::vector<QString> estornarDaLista(int linha, std::function<void(station::TF_ImpressaoEtiquetasDetalhe*)> formulario) {
    testing_support::ModalScript modais;
    modais
        .then<station::TF_EtiquetasPendentes>([linha](station::TF_EtiquetasPendentes* l) {
          l->gridPendentes->selectRow(linha);
          l->btnEstornar->click();
        })
        .then<station::TF_ImpressaoEtiquetasDetalhe>(std::move(formulario));
    EXPECT_TRUE(modais.waitFinished());
    return modais.seen();
  }
  // The password dialog of a reprint: `usuario` confirms (the station's user is offered);
  // an empty user cancels it.
  static void senha(testing_support::ModalScript& modais, const QString& usuario) {
    modais.then<host::TF_VerificaSenha>([usuario](host::TF_VerificaSenha* s) {
      EXPECT_EQ(s->Usuario->text(), "DEMO");
      if (usuario.isEmpty()) {
        s->Cancel();
        return;
      }
      s->Usuario->setText(usuario);
      s->Senha->setText(QString::fromLatin1(testing_support::TestPlant::DemoPassword));
      s->OK();
    });
  }
  void permissaoReimpressao(int demo, int tendal) {
    conexao().execute(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET PERMITE_REIMPRESSAO_ETIQUETAS = DECODE(USERNAME, 'DEMO', :D, :T)"),
                      {{QStringLiteral("D"), demo}, {QStringLiteral("T"), tendal}});
  }
  // The operator selects row `linha`, presses the list's reprint button and `usuario` answers the
  // password dialog (empty: cancels it).
  void reimprimirDaLista(int linha, const QString& usuario) {
    testing_support::ModalScript modais;
    modais.then<station::TF_EtiquetasPendentes>([linha](station::TF_EtiquetasPendentes* l) {
      l->gridPendentes->selectRow(linha);
      l->btnReimprimir->click();
    });
    senha(modais, usuario);
    EXPECT_TRUE(modais.waitFinished());
  }
  QString celula(int linha, int coluna) {
    auto* item = lista().gridPendentes->item(linha, coluna);
    return item ? item->text() : QString();
  }
};

TEST_F(EtiquetasPendentesTest, AStationKilledBetweenRecordingAndSendingListsTheBoxWhenItOpensAgain) {
  Impressora impressora;
  QProcess filho;
  auto ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("PEND_PLANTA"), lib.plant.path());
  ambiente.insert(QStringLiteral("PEND_PORTA"), impressora.porta());
  ambiente.insert(QStringLiteral("SAIDA_LABEL_JOB_KILL_AFTER_ENTRY"), QStringLiteral("1"));
  ambiente.insert(QStringLiteral("PLANTDB_CLOCK"), testing_support::TestPlant::defaultClock().toString(Qt::ISODate));
  filho.setProcessEnvironment(ambiente);
  filho.start(programa(), {QStringLiteral("--gtest_filter=PendentesFilho.GravaEMorre")});
  ASSERT_TRUE(filho.waitForFinished(60000));
  ASSERT_EQ(filho.exitStatus(), QProcess::CrashExit) << filho.readAllStandardOutput().toStdString();
  EXPECT_EQ(impressora.sink.jobCount(), 0) << "killed before sending";
  const QString caixa = texto(QStringLiteral("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'DEMO-STATION'"));
  ASSERT_FALSE(caixa.isEmpty()) << "the box was recorded";

  // The station opens again: the box is listed before anything else is done.
  abrir(101);
  ASSERT_TRUE(lista().isVisible());
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 0), caixa);
  EXPECT_EQ(celula(0, 1), "1001");
  EXPECT_EQ(celula(0, 2), "18.500");
  EXPECT_EQ(celula(0, 4), "Etiqueta não enviada");
  EXPECT_TRUE(lista().btnReimprimir->isEnabled());
}

TEST_F(EtiquetasPendentesTest, TheOperatorConfirmsABoxWithItsLabelAndTheListEmpties) {
  caixaPendente(901, QStringLiteral("000000901007"), QStringLiteral("INCERTA"));
  caixaPendente(902, QStringLiteral("000000902007"), QStringLiteral("IMPRESSORA"));
  abrir(101);
  ASSERT_TRUE(lista().isVisible());
  ASSERT_EQ(lista().gridPendentes->rowCount(), 2);
  EXPECT_EQ(celula(0, 4), "Enviada sem confirmação: confira a caixa");
  EXPECT_EQ(celula(1, 4), "Falha na impressora: confira a caixa");

  // "No" changes nothing.
  prompter.expectMessage(QStringLiteral("Confirma que a caixa 000000901007 está com a etiqueta?"), ui::Button::No);
  EXPECT_FALSE(tela->pendentes().conferir(0));
  EXPECT_EQ(lista().gridPendentes->rowCount(), 2);

  prompter.expectMessage(QStringLiteral("Confirma que a caixa 000000901007 está com a etiqueta?"), ui::Button::Yes);
  EXPECT_TRUE(tela->pendentes().conferir(0));
  EXPECT_EQ(texto("SELECT SITUACAO || ' ' || USUARIO_CONFERENCIA FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = 901"),
            "CONFERIDA DEMO");
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 0), "000000902007");

  prompter.expectMessage(QStringLiteral("Confirma que a caixa 000000902007 está com a etiqueta?"), ui::Button::Yes);
  lista().gridPendentes->selectRow(0);
  lista().btnConferida->click();
  EXPECT_FALSE(lista().isVisible()) << "nothing left to check";
  EXPECT_EQ(tela->pendentes().verificar(), 0);
  // The timer checks again while the screen is open.
  EXPECT_TRUE(tela->pendentes().TimerPendentes->isActive());
  caixaPendente(903, QStringLiteral("000000903007"));
  EXPECT_EQ(tela->pendentes().verificar(), 1);   // what the timer runs
  EXPECT_TRUE(lista().isVisible());
}

// A printer that takes the connection and never reads keeps the job waiting up to the write
// timeout: the screen says so meanwhile, and the box is listed afterwards as not confirmed.
TEST_F(EtiquetasPendentesTest, TheScreenSaysWhileALabelIsBeingSentToASlowPrinter) {
  qputenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS", "1500");
  Impressora parada(labelsink::LabelSink::Mode::Stall);
  JobReal jobs(*this, semPausa());
  abrir(101);
  EXPECT_FALSE(lista().isVisible());
  QLabel* aviso = tela->pendentes().lblEnviandoEtiqueta;
  prompter.expectStandardMessage(QStringLiteral("lista de etiquetas pendentes"), test_support::Match::Contains);
  jobs->CriarEtq(etiquetaDemo(parada.porta()), false);
  EXPECT_TRUE(aguardar([&] { return aviso->isVisible(); }, 10000));
  EXPECT_TRUE(aviso->text().startsWith("Enviando a etiqueta da caixa ")) << aviso->text().toStdString();
  ASSERT_TRUE(jobs->aguardar(30s));
  QCoreApplication::processEvents();
  EXPECT_FALSE(aviso->isVisible());
  EXPECT_EQ(tela->pendentes().verificar(), 1);
  EXPECT_EQ(celula(0, 4), "Enviada sem confirmação: confira a caixa");
  qunsetenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS");
}

// The operator's reprint from the list reaches the printer through the label job, which deletes
// the box's row (the job's own clearing in reprint mode is tested in test_labels).
TEST_F(EtiquetasPendentesTest, TheOperatorsReprintClearsTheBox) {
  Impressora impressora;
  portaImpressora = impressora.porta();
  JobReal jobs(*this, semPausa());
  caixaPendente(904, QStringLiteral("000000904007"));
  permissaoReimpressao(1, 0);
  abrir(101);
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  reimprimirDaLista(0, QStringLiteral("DEMO"));
  ASSERT_TRUE(jobs->aguardar(30s));
  ASSERT_TRUE(impressora.sink.waitForJobs(1, 10s));
  EXPECT_EQ(inteiro("SELECT COUNT(1) FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE SITUACAO = 'PENDENTE'"), 0);
  // The box's first label, not a second copy: no copy recorded, none of the allowance used.
  EXPECT_EQ(inteiro("SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA WHERE ID_LOTE_ENTRADA = 904"), 0);
  EXPECT_EQ(inteiro("SELECT NVL(SEGUNDA_VIA, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 904"), 0);
  EXPECT_EQ(tela->pendentes().verificar(), 0);
  EXPECT_FALSE(lista().isVisible());
}

// The operator reverses a box from the list: the list's button opens the reversal's detail form
// over the list (the list is window-modal, the form application-modal), the reason typed there
// reverses the entry in the plant, and the box leaves the list, its row marked ESTORNADA by the
// operator. The other box stays listed.
TEST_F(EtiquetasPendentesTest, TheOperatorsReversalTakesTheBoxOffTheList) {
  caixaPendente(905, QStringLiteral("000000905007"));
  caixaPendente(906, QStringLiteral("000000906007"));
  abrir(101);
  ASSERT_TRUE(lista().isVisible());
  ASSERT_EQ(lista().gridPendentes->rowCount(), 2);
  prompter.expectStationMessage(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 1);
  const auto janelas = estornarDaLista(0, [](station::TF_ImpressaoEtiquetasDetalhe* f) {
    EXPECT_TRUE(f->identificada());
    EXPECT_EQ(f->Edit1->text(), "000000905007");
    f->edtMotivoEstorno->setText(QStringLiteral("1"));
    EXPECT_TRUE(f->Confirmar());
  });
  EXPECT_EQ(janelas, (std::vector<QString>{QStringLiteral("station::TF_EtiquetasPendentes"),
                                           QStringLiteral("station::TF_ImpressaoEtiquetasDetalhe")}));
  EXPECT_EQ(texto("SELECT ESTORNO || ' ' || PRODUCAO || ' ' || ID_MOTIVO_ESTORNO || ' ' || USUARIO_ESTORNO "
                  "FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 905"),
            "1 0 1 DEMO");
  EXPECT_EQ(texto("SELECT SITUACAO || ' ' || USUARIO_CONFERENCIA FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = 905"),
            "ESTORNADA DEMO");
  EXPECT_EQ(inteiro("SELECT NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 906"), 0);
  EXPECT_TRUE(lista().isVisible());
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 0), "000000906007");
  EXPECT_FALSE(tela->estado.Estorno) << "the station is back in production mode";
  EXPECT_EQ(tela->pendentes().verificar(), 1);
}

// The operator gives up in the reversal's form: nothing changes and the box stays listed.
TEST_F(EtiquetasPendentesTest, AReversalCancelledInItsFormLeavesTheBoxListed) {
  caixaPendente(907, QStringLiteral("000000907007"));
  abrir(101);
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  estornarDaLista(0, [](station::TF_ImpressaoEtiquetasDetalhe* f) { f->btnCancel->click(); });
  EXPECT_EQ(inteiro("SELECT NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 907"), 0);
  EXPECT_EQ(texto("SELECT SITUACAO FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = 907"), "PENDENTE");
  EXPECT_TRUE(lista().isVisible());
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 0), "000000907007");
  EXPECT_FALSE(tela->estado.Estorno);
}

// Each action of the list applies the rights of the workflow it stands for: the reprint the
// release of the last-label reprint (the person who confirms the password needs the reprint
// permission), the reversal the F11 right "T".
TEST_F(EtiquetasPendentesTest, TheListsActionsApplyTheRightsOfTheirWorkflows) {
  caixaPendente(911, QStringLiteral("000000911007"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_USUARIO_ESTORNO SET TIPO_PERMISSAO_ESTORNO = 'U' WHERE USUARIO = 'DEMO'"));
  permissaoReimpressao(0, 1);
  abrir(101);
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);

  // Reversal with the last-label right only: the permission warning, no form, nothing reversed.
  prompter.expectMessage(QStringLiteral("É necessário configurar a permissão de Estorno Produção"), ui::Button::Ok,
                         test_support::Match::Contains)
      .withCaption(QStringLiteral("Atenção"));
  lista().gridPendentes->selectRow(0);
  lista().btnEstornar->click();
  prompter.verifyAndClear();
  EXPECT_EQ(inteiro("SELECT NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 911"), 0);
  EXPECT_FALSE(tela->estado.Estorno);

  // Reprint confirmed by DEMO, who may not: the permission message, nothing printed.
  prompter.expectStandardMessage(QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no "
                                                "cadastro de Funcionários, aba \"Produção\"!"));
  reimprimirDaLista(0, QStringLiteral("DEMO"));
  prompter.verifyAndClear();
  // The password dialog cancelled: nothing.
  reimprimirDaLista(0, QString());
  EXPECT_TRUE(iniciador.etiquetas.empty());
  // Confirmed by TENDAL, who may: the label of the box, as its first label.
  reimprimirDaLista(0, QStringLiteral("TENDAL"));
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_EQ(iniciador.etiquetas[0].numeroCaixa, "000000911007");
  EXPECT_FALSE(iniciador.etiquetas[0].seta2ViaImpressa);
  EXPECT_FALSE(iniciador.etiquetas[0].geraLoteEntrada);
  EXPECT_EQ(iniciador.etiquetas[0].nomeTerminal, "DEMO-STATION");
}

// A label handed to the printer may be on the box: the list says so, and its reprint asks the
// operator to look at the box first.
TEST_F(EtiquetasPendentesTest, ABoxWhoseLabelMayBeOnItIsReprintedOnlyAfterTheOperatorLooked) {
  caixaPendente(912, QStringLiteral("000000912007"), QStringLiteral("INCERTA"));
  permissaoReimpressao(1, 1);
  abrir(101);
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 4), "Enviada sem confirmação: confira a caixa");
  for (const ui::Button resposta : {ui::Button::No, ui::Button::Yes}) {
    prompter.expectMessage(QStringLiteral("A etiqueta da caixa 000000912007 pode já estar na caixa. Confira a caixa: imprimir a "
                                          "etiqueta mesmo assim?"),
                           resposta);
    reimprimirDaLista(0, QStringLiteral("DEMO"));
    prompter.verifyAndClear();
    EXPECT_EQ(iniciador.etiquetas.size(), resposta == ui::Button::Yes ? 1u : 0u);
  }
}

// A box whose recording was in doubt (its commit had no answer; the server said later that it was
// recorded) is listed as such, and its reprint asks first: it may have been weighed again.
TEST_F(EtiquetasPendentesTest, ABoxInDoubtIsListedSoAndReprintedOnlyAfterTheOperatorLooked) {
  caixaPendente(914, QStringLiteral("000000914007"), QStringLiteral("DUVIDA"));
  permissaoReimpressao(1, 1);
  abrir(101);
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 4), "Em dúvida: confira se a caixa foi pesada de novo");
  prompter.expectMessage(QStringLiteral("A gravação da caixa 000000914007 ficou em dúvida: a caixa pode ter sido pesada de novo e ter "
                                        "outra etiqueta. Confira a caixa: imprimir a etiqueta mesmo assim?"),
                         ui::Button::No);
  reimprimirDaLista(0, QStringLiteral("DEMO"));
  prompter.verifyAndClear();
  EXPECT_TRUE(iniciador.etiquetas.empty());
}

// A box reprinted from the list leaves it at once, so that a second click cannot print it again,
// and the list is read again when the label job ends: printed, the box is gone; taken by a
// printer that did not confirm it, it is back with what is known of it.
class ReimpressaoDaLista : public EtiquetasPendentesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReimpressaoDaLista, UnderWayOrDoneIsNotOfferedAgainAndTheListFollowsTheJobsEnd) {
  const bool confirma = GetParam();
  if (!confirma) {
    qputenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS", "1500");
    prompter.expectStandardMessage(QStringLiteral("lista de etiquetas pendentes"), test_support::Match::Contains);
  }
  Impressora impressora(confirma ? labelsink::LabelSink::Mode::Normal : labelsink::LabelSink::Mode::Stall);
  portaImpressora = impressora.porta();
  JobReal jobs(*this, semPausa());
  caixaPendente(915, QStringLiteral("000000915007"));
  permissaoReimpressao(1, 0);
  abrir(101);
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  reimprimirDaLista(0, QStringLiteral("DEMO"));
  // Under way or done: not listed, and nothing to reprint.
  EXPECT_EQ(lista().gridPendentes->rowCount(), 0);
  EXPECT_FALSE(tela->pendentes().reimprimir(0));
  ASSERT_TRUE(jobs->aguardar(30s));
  if (confirma) {
    EXPECT_TRUE(aguardar([&] { return !lista().isVisible(); }, 5000)) << "the list still shows the printed box";
    ASSERT_TRUE(impressora.sink.waitForJobs(1, 10s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(impressora.sink.jobCount(), 1);
  } else {
    // Read again at the job's end, without the timer: the box is back, as its row now says.
    EXPECT_TRUE(aguardar([&] { return lista().gridPendentes->rowCount() == 1; }, 5000));
    EXPECT_EQ(celula(0, 0), "000000915007");
    const QString situacao = texto("SELECT SITUACAO FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = 915");
    EXPECT_EQ(celula(0, 4), situacao == "INCERTA" ? "Enviada sem confirmação: confira a caixa" : "Etiqueta não enviada") << situacao.toStdString();
    qunsetenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS");
  }
}

INSTANTIATE_TEST_SUITE_P(Impressoras, ReimpressaoDaLista, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Confirma" : "NaoResponde"; });

// A reversal from the list that only goes for approval keeps the box listed, with its state,
// until the approval is decided: refused, the box waits for its label again; approved, it goes.
TEST_F(EtiquetasPendentesTest, AReversalWaitingForApprovalKeepsTheBoxListedUntilDecided) {
  sql(QStringLiteral("UPDATE ZENTA.CONFIG_ZENTA SET UTILIZA_WF_PRODUCAO = 1"));
  caixaPendente(913, QStringLiteral("000000913007"));
  abrir(101);
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  prompter.expectStationMessage(QStringLiteral("Estorno encaminhado para aprovação!"), 1);
  estornarDaLista(0, [](station::TF_ImpressaoEtiquetasDetalhe* f) {
    f->edtMotivoEstorno->setText(QStringLiteral("1"));
    EXPECT_TRUE(f->Confirmar());
  });
  prompter.verifyAndClear();
  EXPECT_EQ(inteiro("SELECT NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 913"), 2);
  EXPECT_EQ(texto("SELECT SITUACAO FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = 913"), "PENDENTE");
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 4), "Estorno aguardando aprovação");
  // Refused: the box is back to waiting for its label.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 0 WHERE ID_LOTE_ENTRADA = 913"));
  ASSERT_EQ(tela->pendentes().verificar(), 1);
  EXPECT_EQ(celula(0, 4), "Etiqueta não enviada");
  // Approved: reversed, off the list.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1, PRODUCAO = 0 WHERE ID_LOTE_ENTRADA = 913"));
  EXPECT_EQ(tela->pendentes().verificar(), 0);
}

// A station killed while the printer holds the label unconfirmed (here: a printer that takes the
// bytes and never answers its status) leaves the box listed as sent without confirmation.
TEST_F(EtiquetasPendentesTest, AStationKilledWhileThePrinterConfirmsListsTheBoxAsSentUnconfirmed) {
  Impressora parada(labelsink::LabelSink::Mode::Stall);
  QProcess filho;
  auto ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("PEND_PLANTA"), lib.plant.path());
  ambiente.insert(QStringLiteral("PEND_PORTA"), parada.porta());
  ambiente.insert(QStringLiteral("SAIDA_PRINTING_WRITE_TIMEOUT_MS"), QStringLiteral("60000"));
  ambiente.insert(QStringLiteral("PLANTDB_CLOCK"), testing_support::TestPlant::defaultClock().toString(Qt::ISODate));
  filho.setProcessEnvironment(ambiente);
  filho.start(programa(), {QStringLiteral("--gtest_filter=PendentesFilho.GravaEMorre")});
  ASSERT_TRUE(filho.waitForStarted(30000));
  // The printer took the connection; the label follows at once, then the status request.
  EXPECT_TRUE(aguardar([&] { return parada.sink.refusedCount() > 0; }, 60000));
  const QString caixa = texto(QStringLiteral("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'DEMO-STATION'"));
  std::this_thread::sleep_for(500ms);
  filho.kill();
  ASSERT_TRUE(filho.waitForFinished(30000));
  ASSERT_FALSE(caixa.isEmpty()) << "the box was recorded";

  abrir(101);
  ASSERT_TRUE(lista().isVisible());
  ASSERT_EQ(lista().gridPendentes->rowCount(), 1);
  EXPECT_EQ(celula(0, 0), caixa);
  EXPECT_EQ(celula(0, 4), "Enviada sem confirmação: confira a caixa");
}

}  // namespace
