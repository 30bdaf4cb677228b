// The station login on the demo plant: the lines the user's rights allow, the showing steps, the
// process rule, the printer port, the password check, the running-order and production-place
// checks, and the station screen it opens (a test double registered through the station seam).
#include "erp/plant.h"
#include "host/error_form.h"
#include "host/library.h"
#include "host/login_form.h"
#include "host/session_services.h"
#include "host/station_link.h"
#include "host_fixture.h"
#include "modal_script.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "qt_gtest.h"
#include "scripted_prompter.h"
#include "weighing/carregar_parametrizacao.h"

#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using host::TF_ImpressaoEtiquetasLogin;
using test_support::Match;
using test_support::ScriptedPrompter;
using testing_support::BoundLibrary;
using testing_support::ModalScript;
using testing_support::TestPlant;

namespace {

const QString Senha = QString::fromLatin1(TestPlant::DemoPassword);

// What the station screen double saw.
struct Estacao {
  struct Regra {
    bool etapas;
    QVariant processo;
  };
  int criadas = 0;
  int destruidas = 0;
  std::vector<Regra> regras;
  std::vector<bool> paineisOrdem;
  TF_ImpressaoEtiquetasLogin* dono = nullptr;
};

class EstacaoDupla final : public host::StationScreenLink {
 public:
  EstacaoDupla(TF_ImpressaoEtiquetasLogin& login, Estacao& registro) : registro_(registro) {
    dialogo_ = new QDialog(&login);
    dialogo_->setObjectName(QStringLiteral("TF_ImpressaoEtiquetas"));
    registro_.dono = &login;
    ++registro_.criadas;
  }
  ~EstacaoDupla() override {
    delete dialogo_;
    ++registro_.destruidas;
  }
  QDialog* dialog() override { return dialogo_; }
  void aplicarRegraProcesso(bool etapas, const QVariant& processo) override { registro_.regras.push_back({etapas, processo}); }
  void mostrarPainelEtiquetaOrdem(bool mostrar) override { registro_.paineisOrdem.push_back(mostrar); }

 private:
  Estacao& registro_;
  QDialog* dialogo_;
};

// The demo plant bound as the library's database, the workstation DEMO-STATION, a strict
// prompter, a guard against unexpected windows and the station double; on a plant file and on a
// plant server.
class Login : public ::testing::TestWithParam<testing_support::Backend> {
 protected:
  Login() : lib(true, GetParam()) {}
  void SetUp() override {
    antigoCliente = qgetenv("ClientName");
    qputenv("ClientName", "DEMO-STATION");
    host::setStationFactory([this](TF_ImpressaoEtiquetasLogin& login) -> std::unique_ptr<host::StationScreenLink> {
      return std::make_unique<EstacaoDupla>(login, estacao);
    });
  }
  void TearDown() override {
    form.reset();
    host::setStationFactory({});
    qputenv("ClientName", antigoCliente);
  }
  db::Connection& c() { return lib.plant.connection(); }
  void comoUsuario(const QString& usuario) {
    outraSessao = db::Session::trusted(lib.plant.path(), usuario);
    lib.module->Database1.attachHandle(outraSessao->handle());
  }
  TF_ImpressaoEtiquetasLogin& abre() {
    form = std::make_unique<TF_ImpressaoEtiquetasLogin>();
    form->show();
    return *form;
  }
  QStringList linhas() {
    QStringList ids;
    for (const auto& row : form->Q_Linha->result().rows)
      ids << db::toText(row[form->Q_Linha->result().columnIndex("ID_LINHA_PRODUCAO")]);
    return ids;
  }
  void escolheLinha(int id) {
    const int i = form->DBLookupComboBox2->findData(id);
    ASSERT_GE(i, 0) << id;
    form->DBLookupComboBox2->setCurrentIndex(i);
    emit form->DBLookupComboBox2->activated(i);
  }
  void entra(const QString& senha) {
    form->Edit2->setText(senha);
    form->SpeedButton2->click();
  }
  QString portaGravada(int id = 1) {
    return db::toText(c().selectValue("SELECT PORTA_IMPRESSORA_1 FROM ZENTA_PCP.PARAMETRO_BALANCA "
                                      "WHERE ID_PARAMETRO_BALANCA = :id",
                                      {{"id", id}}));
  }

  BoundLibrary lib;
  std::unique_ptr<db::Session> outraSessao;
  ScriptedPrompter prompter;
  ModalScript modais;
  Estacao estacao;
  std::unique_ptr<TF_ImpressaoEtiquetasLogin> form;
  QByteArray antigoCliente;
};

// ---- the lines of the user

TEST_P(Login, AUserWithOnlyTheTendalRightSeesOnlyTendalLines) {
  comoUsuario("TENDAL");
  abre();
  ASSERT_EQ(linhas(), QStringList{"103"}) << "TENDAL also sits on line 101, which its rights exclude";
  EXPECT_EQ(form->Q_Linha->fieldByName("TIPO_PROCESSO").asString(), "T");
  EXPECT_EQ(form->DBLookupComboBox2->count(), 1);
  EXPECT_EQ(form->DBLookupComboBox2->currentText(), "TENDAL - CARNE COM OSSO");
  EXPECT_EQ(form->v_origem, "T");
  EXPECT_EQ(form->Edit1->text(), "TENDAL");
  const db::Rows tipos = c().select("SELECT CARACTER FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 0");
  ASSERT_EQ(tipos.rows.size(), 0u) << "the IN-list belongs to the library's own session";
  EXPECT_EQ(outraSessao->connection().select("SELECT CARACTER FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 0").rows.size(), 1u);
}

TEST_P(Login, EveryRightAddsItsProcessTypeInOrderAndAUserWithoutEmployeeRowGetsNoLines) {
  abre();
  EXPECT_EQ(linhas(), (QStringList{"101", "104", "105", "102", "103"})) << "active lines of company 1 by description";
  const db::Rows tipos = c().select("SELECT CARACTER FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 0");
  QStringList codigos;
  for (const auto& r : tipos.rows) codigos << r[0].toString();
  EXPECT_EQ(codigos, (QStringList{"D", "M", "T", "E", "I"}));

  form.reset();
  c().execute("DELETE FROM ZENTA_RH.FUNCIONARIO WHERE USERNAME = 'DEMO'");
  abre();
  EXPECT_TRUE(linhas().isEmpty());
  EXPECT_EQ(form->DBLookupComboBox2->count(), 0);
  EXPECT_TRUE(form->cmbProcessos->isHidden());
  EXPECT_TRUE(form->v_origem.isEmpty());
}

// ---- showing

TEST_P(Login, ShowingSelectsTheDefaultLineItsProcessesThePrinterPortAndThePeripheralRecord) {
  abre();
  EXPECT_EQ(form->windowTitle(), "Login");
  EXPECT_EQ(form->Label3->text(), "Digite o nome e a Senha do Usuário");
  EXPECT_EQ(form->SpeedButton2->toolTip(), "Loga o usuário");
  EXPECT_EQ(form->SpeedButton1->toolTip(), "Fecha a tela");
  EXPECT_EQ(form->Edit1->text(), "DEMO");
  EXPECT_TRUE(form->Edit1->isReadOnly());
  EXPECT_EQ(form->Edit2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form->idLinha(), 101);
  EXPECT_EQ(form->DBLookupComboBox2->currentText(), "DESOSSA BOVINOS");
  EXPECT_EQ(form->v_origem, "D");
  // Line 101 works in steps: its processes with manual output, by sequence, the first selected.
  EXPECT_FALSE(form->cmbProcessos->isHidden());
  EXPECT_FALSE(form->Label5->isHidden());
  ASSERT_EQ(form->cmbProcessos->count(), 3);
  EXPECT_EQ(form->cmbProcessos->itemText(0), "Desossa do traseiro");
  EXPECT_EQ(form->cmbProcessos->itemText(2), "Refile e embalagem");
  EXPECT_EQ(form->idProcesso().toInt(), 1);
  EXPECT_EQ(form->Q_Processo->fieldByName("DESCRICAO_ENTRADA").asString(), "Automática");
  EXPECT_EQ(form->Q_Processo->fieldByName("DESCRICAO_SAIDA").asString(), "Manual");
  // The workstation's record and its stored printer port.
  EXPECT_TRUE(form->parametroPeriferico.Parametrizado);
  EXPECT_EQ(form->parametroPeriferico.id_parametro_balanca, std::optional<qint64>(1));
  EXPECT_EQ(form->portaImpressora(), "tcp://127.0.0.1:9100");
  EXPECT_EQ(form->GroupBox1->title(), "Porta Impressora");
  EXPECT_EQ(host::TF_ImpressaoEtiquetasLogin::portasImpressora().first(), "TSPRN");
  EXPECT_EQ(form->ComboBox1->count(), 10) << "the nine ports and the stored one";
  EXPECT_FALSE(form->ComboBox1->isEditable());
  EXPECT_TRUE(form->arquivo_balanca.isEmpty());
  EXPECT_EQ(form->ID_Local_Producao, -1);
  EXPECT_FALSE(form->UsandoLocalProducao);
  EXPECT_EQ(form->conectou, 0);
  EXPECT_EQ(host::F_ImpressaoEtiquetasLogin(), form.get());
}

TEST_P(Login, AWorkstationWithoutStoredPortKeepsTheFirstPortAndTheWeightFileIsRead) {
  c().execute("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = NULL");
  c().execute("UPDATE ZENTA.CONFIG_ZENTA SET ARQUIVO_BALANCA = '/tmp/peso.txt'");
  abre();
  EXPECT_EQ(form->portaImpressora(), "TSPRN");
  EXPECT_EQ(form->ComboBox1->count(), 9);
  EXPECT_EQ(form->arquivo_balanca, "/tmp/peso.txt");
}

TEST_P(Login, AnInactiveDefaultLineLeavesTheFirstListedLineSelected) {
  // Only the inactive line 109 and line 102 remain for the user; the default query may return 109.
  c().execute("DELETE FROM ZENTA_PCP.USUARIO_LINHA_PRODUCAO WHERE USUARIO = 'DEMO' AND ID_LINHA_PRODUCAO NOT IN (109, 102)");
  abre();
  EXPECT_EQ(linhas(), QStringList{"102"});
  EXPECT_EQ(form->idLinha(), 102);
  EXPECT_EQ(form->DBLookupComboBox2->currentText(), "MIÚDOS");
  EXPECT_EQ(form->v_origem, "M");
}

// ---- the process rule

TEST_P(Login, ALineWithoutProductionStepsHidesTheProcessBox) {
  abre();
  escolheLinha(102);
  EXPECT_TRUE(form->cmbProcessos->isHidden());
  EXPECT_TRUE(form->Label5->isHidden());
  EXPECT_FALSE(form->idProcesso().isValid());
  EXPECT_EQ(form->v_origem, "M");
  escolheLinha(101);
  EXPECT_FALSE(form->cmbProcessos->isHidden());
  EXPECT_EQ(form->idProcesso().toInt(), 1);
  EXPECT_EQ(form->v_origem, "D");
  // Choosing a process moves the process list.
  form->cmbProcessos->setCurrentIndex(1);
  emit form->cmbProcessos->activated(1);
  EXPECT_EQ(form->idProcesso().toInt(), 2);
}

TEST_P(Login, LeavingTheLineBoxAppliesTheRuleAndTakesTheLinesOrigin) {
  abre();
  escolheLinha(102);
  form->v_origem = "X";
  form->Q_Processo->close();
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(form->DBLookupComboBox2, &popup);
  EXPECT_EQ(form->v_origem, "X") << "opening the drop-down is not leaving the box";
  QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(form->DBLookupComboBox2, &tab);
  EXPECT_EQ(form->v_origem, "M");
  EXPECT_TRUE(form->cmbProcessos->isHidden());
}

TEST_P(Login, TheOpenStationScreenFollowsTheProcessRuleOfTheLine) {
  modais.then([&](QWidget* w) {
    EXPECT_EQ(w->objectName(), "TF_ImpressaoEtiquetas");
    ASSERT_NE(form->telaEstacao(), nullptr);
    estacao.regras.clear();
    estacao.paineisOrdem.clear();
    // The station moves the login's line (its line box is bound to the login's list).
    EXPECT_TRUE(form->selecionaLinha(102));
    c().execute("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET LOCALIZA_OP_SAID_PROD_CODBARRA = 1 WHERE ID_LINHA_PRODUCAO = 101");
    form->Q_Linha->close();
    form->Q_Linha->open();
    EXPECT_TRUE(form->selecionaLinha(101));
    EXPECT_FALSE(form->selecionaLinha(109)) << "an inactive line is not listed";
    EXPECT_EQ(form->idLinha(), 101);
    testing_support::dismiss(w);
  });
  abre();
  entra(Senha);
  ASSERT_EQ(estacao.regras.size(), 2u);
  EXPECT_FALSE(estacao.regras[0].etapas);
  EXPECT_FALSE(estacao.regras[0].processo.isValid());
  EXPECT_TRUE(estacao.regras[1].etapas);
  EXPECT_EQ(estacao.regras[1].processo.toInt(), 1) << "the line's first process";
  EXPECT_EQ(estacao.paineisOrdem, (std::vector<bool>{false, true}));
}

// ---- OK

TEST_P(Login, ThePrinterPortIsStoredEvenWhenThePasswordIsWrong) {
  abre();
  form->ComboBox1->setCurrentText("LPT2");
  prompter.expectMessage("Senha e usuário não combinam !").withType(ui::MessageType::Error);
  entra("errada");
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(portaGravada(), "LPT2");
  EXPECT_EQ(portaGravada(2), "tcp://127.0.0.1:9100") << "only the workstation's row of the line's company";
  EXPECT_EQ(form->conectou, 0);
  EXPECT_TRUE(form->current_user.isEmpty());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(estacao.criadas, 0);
  EXPECT_TRUE(form->Edit2->text().isEmpty()) << "the password is not kept in the form";
  EXPECT_FALSE(form->Database_Login->connected());
  for (const QString& p : form->Database_Login->params()) EXPECT_FALSE(p.contains("errada"));
}

TEST_P(Login, NoRunningOrderGivesTheStandardMessageAndKeepsTheLoginOpen) {
  // Both running orders of the deboning line end.
  c().execute("UPDATE ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = SYSDATE WHERE ID_TABELA_PCP IN (1, 11)");
  abre();
  prompter.expectStandardMessage(
      "Não é possível iniciar a pesagem! \rNão existe Ordem de Produção ativa  para a linha 101 - DESOSSA BOVINOS !");
  entra(Senha);
  ASSERT_TRUE(prompter.allShown());
  const auto& shown = prompter.shown().back();
  EXPECT_EQ(shown.fontSize, 27);
  EXPECT_TRUE(shown.errorSound);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(estacao.criadas, 0);
  EXPECT_EQ(form->conectou, 1) << "the password passed";
  // Another line with a running order opens the station.
  modais.then([](QWidget* w) { testing_support::dismiss(w); });
  escolheLinha(102);
  entra(Senha);
  EXPECT_EQ(estacao.criadas, 1);
  EXPECT_FALSE(form->isVisible());
}

struct OrdemCaso {
  const char* nome;
  const char* situacao;
  bool fim;
  bool encerrada;
  bool emAndamento;
};

TEST_P(Login, ARunningOrderHasAnOpenHoursRowRunningOrInSetUp) {
  const OrdemCaso casos[] = {{"running", "A", false, false, true},
                             {"set-up", "S", false, false, true},
                             {"paused", "P", false, false, false},
                             {"hours closed", "A", true, false, false},
                             {"order closed", "A", false, true, false}};
  // The line's other running order ends, so that order 1 alone decides.
  c().execute("UPDATE ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = SYSDATE WHERE ID_TABELA_PCP = 11");
  abre();
  for (const auto& caso : casos) {
    c().execute("UPDATE ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP SET SITUACAO = :s, DATA_FIM = CASE WHEN :f = 1 THEN SYSDATE END "
                "WHERE ID_TABELA_PCP = 1",
                {{"s", caso.situacao}, {"f", caso.fim ? 1 : 0}});
    c().execute("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_ENCERRAMENTO = CASE WHEN :e = 1 THEN SYSDATE END "
                "WHERE ID_TABELA_PCP = 1",
                {{"e", caso.encerrada ? 1 : 0}});
    EXPECT_EQ(form->ordemProducaoEmAndamento(), caso.emAndamento) << caso.nome;
  }
}

TEST_P(Login, NoLineForTheUserWarnsAndKeepsTheLoginOpen) {
  c().execute("DELETE FROM ZENTA_PCP.USUARIO_LINHA_PRODUCAO WHERE USUARIO = 'DEMO'");
  abre();
  prompter.expectMessage("O Usuário sem permissão para esta operação ! ").withType(ui::MessageType::Warning);
  entra(Senha);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(estacao.criadas, 0);
}

TEST_P(Login, ProductionByPlaceWithoutAPlaceClosesTheLogin) {
  c().execute("UPDATE ZENTA_PCP.PARAMETROS SET PRODUCAO_POR_LOCAL = 1 WHERE CODIGO_EMPRESA = 1");
  c().execute("DELETE FROM ZENTA_PCP.LOCAL_PRODUCAO_USUARIO WHERE USUARIO = 'DEMO'");
  abre();
  EXPECT_TRUE(form->UsandoLocalProducao);
  prompter
      .expectMessage("Nenhhum \"Local de Produção\" cadastrado para o usuário DEMO.\r Informe o Local de Produção nos "
                     "Parâmetros para continuar !")
      .withType(ui::MessageType::Error);
  entra(Senha);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(estacao.criadas, 1);
  EXPECT_EQ(estacao.destruidas, 1) << "the station screen is freed without being shown";
  EXPECT_EQ(modais.shown(), 0);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(form->telaEstacao(), nullptr);
}

TEST_P(Login, ProductionByPlaceWithAPlaceKeepsItForTheStation) {
  c().execute("UPDATE ZENTA_PCP.PARAMETROS SET PRODUCAO_POR_LOCAL = 1 WHERE CODIGO_EMPRESA = 1");
  int local = 0;
  modais.then([&](QWidget* w) {
    local = form->ID_Local_Producao;
    testing_support::dismiss(w);
  });
  abre();
  entra(Senha);
  EXPECT_EQ(local, 1);
  EXPECT_TRUE(host::TF_ImpressaoEtiquetasLogin::producaoPorLocal(1));
  EXPECT_FALSE(host::TF_ImpressaoEtiquetasLogin::producaoPorLocal(2));
  EXPECT_FALSE(host::TF_ImpressaoEtiquetasLogin::producaoPorLocal(99)) << "no parameters row";
  EXPECT_EQ(host::TF_ImpressaoEtiquetasLogin::localProducaoUsuario(2), -1);
}

TEST_P(Login, TheRightPasswordOpensTheStationWhichReadsTheSessionAndClosingItClosesTheLogin) {
  struct Visto {
    TF_ImpressaoEtiquetasLogin* referencia = nullptr;
    int conectou = 0;
    QString usuario, origem, direito, porta;
    qint64 codigo = 0;
    bool visivel = false;
  } visto;
  modais.then([&](QWidget* w) {
    TF_ImpressaoEtiquetasLogin* login = host::F_ImpressaoEtiquetasLogin();
    visto.referencia = login;
    visto.conectou = login->conectou;
    visto.usuario = login->current_user;
    visto.codigo = login->codigo_user;
    visto.origem = login->v_origem;
    visto.direito = login->Q_DireitosUsuarioEstorno->fieldByName("TIPO_PERMISSAO_ESTORNO").asString();
    visto.porta = login->portaImpressora();
    visto.visivel = login->isVisible();
    EXPECT_EQ(w->parentWidget(), login) << "the login owns the station screen";
    testing_support::dismiss(w);
  });
  abre();
  form->ComboBox1->setCurrentText("LPT1");
  escolheLinha(103);
  entra(Senha);
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_EQ(visto.referencia, form.get());
  EXPECT_EQ(visto.conectou, 1);
  EXPECT_EQ(visto.usuario, "DEMO");
  EXPECT_EQ(visto.codigo, db::toInteger(c().selectValue("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = 'DEMO'")));
  EXPECT_GT(visto.codigo, 0);
  EXPECT_EQ(visto.origem, "T");
  EXPECT_EQ(visto.direito, "T");
  EXPECT_EQ(visto.porta, "LPT1");
  EXPECT_TRUE(visto.visivel) << "the login stays open under the station screen";
  EXPECT_EQ(portaGravada(), "LPT1");
  EXPECT_EQ(estacao.destruidas, 1);
  EXPECT_EQ(form->telaEstacao(), nullptr);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_P(Login, EnterRunsOkAndEscapeCancels) {
  abre();
  QTest::keyClicks(form->Edit2, "Demo-PASS");
  EXPECT_EQ(form->Edit2->text(), "demo-pass") << "the password box is lower case";
  modais.then([](QWidget* w) { testing_support::dismiss(w); });
  QTest::keyClick(form->Edit2, Qt::Key_Return);
  EXPECT_EQ(estacao.criadas, 1);
  EXPECT_FALSE(form->isVisible());

  form.reset();
  abre();
  QTest::keyClick(form->Edit2, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(estacao.criadas, 1);
}

TEST_P(Login, ThePasswordConnectionStaysUpAfterASuccessfulCheckUntilCancel) {
  // Both running orders of the deboning line end.
  c().execute("UPDATE ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = SYSDATE WHERE ID_TABELA_PCP IN (1, 11)");
  abre();
  prompter.expectStandardMessage("Não é possível iniciar a pesagem!", Match::Contains);
  entra(Senha);
  EXPECT_TRUE(form->Database_Login->connected());
  for (const QString& p : form->Database_Login->params())
    EXPECT_FALSE(p.contains(Senha)) << "the password is not kept in the parameter list";
  form->Cancel1->trigger();
  EXPECT_FALSE(form->Database_Login->connected());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_P(Login, WithoutAStationScreenInstalledTheErrorIsReported) {
  host::setStationFactory({});
  abre();
  bool erro = false;
  modais.then([&](QWidget* w) {
    erro = QString(w->metaObject()->className()) == "host::TF_Erro";
    testing_support::dismiss(w);
  });
  entra(Senha);
  EXPECT_TRUE(erro);
  EXPECT_TRUE(form->isVisible());
}

// ---- the export and the demo plant

TEST(LoginExport, TheLibraryOpensTheStationLoginAndTheDemoUserLogsInWithTheDocumentedPassword) {
  // A demo plant made the way the demo is made (plantdb demo, default password "demo").
  QTemporaryDir dir;
  const QString path = dir.filePath("plant.db");
  erp::createPlant(path);
  erp::loadDemoPlant(path, "demo");
  auto sessao = db::Session::login(path, "DEMO", "demo");
  host::LibraryStart();
  host::DBSync(sessao->handle());
  const QByteArray antigo = qgetenv("ClientName");
  qputenv("ClientName", "DEMO-STATION");
  Estacao estacao;
  host::setStationFactory([&](TF_ImpressaoEtiquetasLogin& login) -> std::unique_ptr<host::StationScreenLink> {
    return std::make_unique<EstacaoDupla>(login, estacao);
  });
  ScriptedPrompter prompter;
  QString usuario;
  {
    ModalScript modais;
    modais.then([&](QWidget* w) {
      auto* login = qobject_cast<TF_ImpressaoEtiquetasLogin*>(w);
      ASSERT_NE(login, nullptr);
      EXPECT_EQ(login, host::F_ImpressaoEtiquetasLogin());
      login->Edit2->setText("demo");
      login->SpeedButton2->click();
    });
    modais.then([&](QWidget* w) {
      usuario = host::F_ImpressaoEtiquetasLogin()->current_user;
      testing_support::dismiss(w);
    });
    host::ExImpressaoEtiquetasLogin(true);
  }
  EXPECT_EQ(usuario, "DEMO");
  EXPECT_EQ(estacao.criadas, 1);
  EXPECT_EQ(host::F_ImpressaoEtiquetasLogin(), nullptr) << "the modal login is freed after it closes";
  host::setStationFactory({});
  qputenv("ClientName", antigo);
  host::LibraryRelease();
}

INSTANTIATE_TEST_SUITE_P(Backends, Login,
                         ::testing::Values(testing_support::Backend::File, testing_support::Backend::Server),
                         [](const auto& info) { return testing_support::backendName(info.param); });

}  // namespace
