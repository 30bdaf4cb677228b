/*
 * Checks how the library takes over a session of its host, how it opens connections of its own,
 * and when it lets the login appear. The fixture starts the library before each test and releases
 * it afterwards; in between, the tests share DataModule_Library and its Database1. A typical test
 * writes session rows, hands the session handle to DBSync and reads back the parameters, the
 * language or the company. The role tests close that connection and open a new one from parameters
 * and an environment variable. The login tests fix the plant's clock and count how often a dialog
 * from their own factory is shown.
 */
#include "host/data_module.h"
#include "host/library.h"
#include "host/login_form.h"
#include "host/session_services.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/db/credentials.h"
#include "qt_gtest.h"
#include "test_plant.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include "platform/ui/prompter.h"
#include "scripted_prompter.h"
#include <gtest/gtest.h>
#include <thread>

using testing_support::TestPlant;

namespace {

// The library started and bound the way the host does it.
class Library : public ::testing::Test {
 protected:
  void SetUp() override { host::LibraryStart(); }
  // The factories set by the tests capture local variables that no longer exist at this point, so
  // the factory is cleared here and cannot be called by a later test.
  void TearDown() override {
    host::setLoginFactory({});
    host::LibraryRelease();
  }
  // The order goes into n_value, by which DBSync sorts the parameters.
  void sessionRow(const QString& name, const QString& value, int order) {
    plant.connection().execute("INSERT INTO zenta.zenta_session (name, c_value, n_value) VALUES (:n, :v, :o)",
                               {{"n", name}, {"v", value}, {"o", order}});
  }
  int sessionRows() {
    return static_cast<int>(db::toInteger(plant.connection().selectValue("SELECT COUNT(*) FROM zenta.zenta_session")));
  }
  // Belongs to the data module, so the reference is good only between LibraryStart and
  // LibraryRelease.
  db::Database& database1() { return host::DataModule_Library->Database1; }
  // As a member it exists before SetUp and is destroyed after TearDown, so the library is released
  // while the host's session is still there.
  TestPlant plant;
};

TEST_F(Library, DBSyncTakesOverTheSessionRowsInOrderAndConsumesThem) {
  // The rows are inserted in the order 2, 1, 3, 4, so the expected list with the server first
  // shows that n_value decides and not the insertion.
  sessionRow("*BDE*USER NAME", "OPERADOR", 2);
  // The marker occurs twice here, and both occurrences have to go for the parameter to read
  // "SERVER NAME".
  sessionRow("*BDE*SERVER*BDE* NAME", "planta", 1);
  sessionRow("OUTRO", "fica", 3);
  sessionRow("*BDE*LANGUAGE", "3", 4);
  host::DBSync(plant.session().handle());
  EXPECT_EQ(database1().params(), (QStringList{"SERVER NAME=planta", "USER NAME=OPERADOR", "LANGUAGE=3"}));
  EXPECT_EQ(host::DataModule_Library->activeLanguage(), 3);
  // The library works on the host's own session and does not open a second one.
  EXPECT_EQ(database1().handle(), plant.session().handle());
  EXPECT_EQ(sessionRows(), 1) << "only the *BDE* rows are consumed";
}

TEST_F(Library, WithoutSessionRowsTheParameterListIsEmptyAndTheLanguagePortuguese) {
  // Set to something other than Portuguese first, so the 1 read below must come from DBSync.
  host::DataModule_Library->setActiveLanguage(2);
  host::DBSync(plant.session().handle());
  EXPECT_TRUE(database1().params().isEmpty());
  EXPECT_EQ(host::DataModule_Library->activeLanguage(), 1);
  // An empty parameter list is no obstacle, because the connection comes from the handle and not
  // from the parameters.
  EXPECT_TRUE(database1().connected());
}

TEST_F(Library, ALanguageThatIsNotAnIntegerMeansPortuguese) {
  sessionRow("*BDE*LANGUAGE", "ingles", 1);
  host::DBSync(plant.session().handle());
  EXPECT_EQ(host::DataModule_Library->activeLanguage(), 1);
}

TEST_F(Library, AForeignHandleIsRefused) {
  // The address of a plain int, not null but no session either; DBSync has to refuse it with an
  // error.
  int notAHandle = 0;
  EXPECT_THROW(host::DBSync(&notAHandle), db::Error);
}

TEST_F(Library, AFailingSessionQueryLeavesTheOldParametersAttached) {
  host::DBSync(plant.session().handle());
  // A sync that finds no rows would leave an empty list and language 1. These values differ from
  // both, so finding them unchanged shows that the failed sync replaced nothing.
  database1().setParams({"LANGUAGE=2"});
  host::DataModule_Library->setActiveLanguage(2);
  // Without this view the query on zenta.zenta_session fails. The rows must therefore be read
  // before the parameters, the language or the handle are touched.
  plant.connection().execNative("DROP VIEW ZENTA__ZENTA_SESSION");
  EXPECT_THROW(host::DBSync(plant.session().handle()), db::Error);
  EXPECT_EQ(database1().params(), QStringList{"LANGUAGE=2"});
  EXPECT_EQ(host::DataModule_Library->activeLanguage(), 2);
  EXPECT_EQ(database1().handle(), plant.session().handle());
}

TEST_F(Library, TheDefaultCompanyAppliesOnlyToConnectionsTheLibraryOpens) {
  db::createUser(plant.connection(), "OPERADOR", "senha");
  plant.connection().execute("INSERT INTO SYS_ROLES (ROLE, PASSWORD_HASH) VALUES ('ZENTA_USER', :h)",
                             {{"h", db::hashPassword("ROLEPASSWORD")}});
  // The library takes the role password from this variable; it has to match the hash stored for
  // the role above.
  qputenv("SAIDA_DATABASE_ROLE_PASSWORD", "ROLEPASSWORD");
  // The host's session works for company 5; attaching it runs no after-connect step.
  plant.connection().execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(5); END;");
  host::DBSync(plant.session().handle());
  EXPECT_EQ(host::EmpresaAtual(), 5);
  // A connection of the library's own, from its parameters: role, NLS and DEFAULT COMPANY.
  database1().close();
  // The connection now comes from these parameters, so the after-connect step runs and company 3
  // replaces the 5 of the host's session.
  database1().setParams({"SERVER NAME=" + plant.path(), "USER NAME=OPERADOR", "PASSWORD=senha", "DEFAULT COMPANY=3"});
  database1().open();
  EXPECT_EQ(host::EmpresaAtual(), 3);
  database1().close();
  // A company that is not a number falls back to 1.
  database1().setParam("DEFAULT COMPANY", "abc");
  database1().open();
  EXPECT_EQ(host::EmpresaAtual(), 1);
  // A wrong role password fails the connection.
  database1().close();
  qputenv("SAIDA_DATABASE_ROLE_PASSWORD", "WRONG");
  EXPECT_THROW(database1().open(), db::Error);
  // The failed role step must not leave a half-prepared connection open.
  EXPECT_FALSE(database1().connected());
  // The environment belongs to the whole process, so a value left behind would reach the tests
  // that follow.
  qunsetenv("SAIDA_DATABASE_ROLE_PASSWORD");
}

TEST_F(Library, ARolePasswordThatCannotBeQuotedIsRefusedWithoutShowingIt) {
  db::createUser(plant.connection(), "OPERADOR", "senha");
  const QByteArray senha = "ABC\" OR X";
  // The password with the quote is stored as the role's real one, so its refusal cannot be put
  // down to a wrong password.
  plant.connection().execute("INSERT INTO SYS_ROLES (ROLE, PASSWORD_HASH) VALUES ('ZENTA_USER', :h)",
                             {{"h", db::hashPassword(QString::fromLatin1(senha))}});
  database1().close();
  database1().setParams({"SERVER NAME=" + plant.path(), "USER NAME=OPERADOR", "PASSWORD=senha"});
  // Three values are refused: one with a double quote, one with a line break and an empty one. The
  // message must name the setting in each case.
  for (const QByteArray& recusada : {senha, QByteArray("ABC\nDEF"), QByteArray()}) {
    qputenv("SAIDA_DATABASE_ROLE_PASSWORD", recusada);
    try {
      database1().open();
      ADD_FAILURE() << "the connection opened";
    } catch (const db::Error& e) {
      EXPECT_TRUE(e.message().contains("database/role_password")) << e.message().toStdString();
      // Both non-empty values begin with ABC, so one search covers them; an empty value has
      // nothing that could show.
      if (!recusada.isEmpty()) EXPECT_FALSE(e.message().contains("ABC"));
    }
    EXPECT_FALSE(database1().connected());
  }
  qunsetenv("SAIDA_DATABASE_ROLE_PASSWORD");
}

// The host's login chose company 2 ("DEFAULT COMPANY" of its session rows) for a user whose
// default company is 1: the connection taken over, the connection of another thread (a label
// job's) and the station login all work for company 2, for the whole session.
TEST_F(Library, TheCompanyChosenAtTheHostsLoginHoldsOnEveryConnection) {
  // A plant of its own, separate from the fixture's, which this test does not use.
  TestPlant demo(true);
  demo.connection().execute("INSERT INTO zenta.zenta_session (name, c_value, n_value) VALUES ('*BDE*DEFAULT COMPANY', '2', 1)");
  host::DBSync(demo.session().handle());
  EXPECT_EQ(host::EmpresaAtual(), 2);
  int outraThread = 0;
  std::thread job([&] { outraThread = host::EmpresaAtual(); });
  // The join comes before outraThread is read, so the value is complete and needs no lock.
  job.join();
  EXPECT_EQ(outraThread, 2) << "a connection of another thread reads the user's default company";
  // The login lists the lines of company 2: DESOSSA - FILIAL SUL.
  qputenv("ClientName", "DEMO-STATION");
  test_support::ScriptedPrompter prompter;
  host::TF_ImpressaoEtiquetasLogin login;
  login.show();
  QStringList linhas;
  for (int i = 0; i < login.DBLookupComboBox2->count(); ++i) linhas << login.DBLookupComboBox2->itemText(i);
  EXPECT_EQ(linhas, QStringList{QStringLiteral("DESOSSA - FILIAL SUL")});
  login.close();
  // The user's default company changing in the middle of the session changes nothing.
  demo.connection().execute("UPDATE ZENTA.USUARIO_EMPRESA SET PADRAO = 1 - NVL(PADRAO, 0) WHERE USUARIO = 'DEMO'");
  // The UPDATE turns every PADRAO of the user around: 1 becomes 0, and 0 or NULL becomes 1. The
  // session still has to answer 2, so the company is not looked up again from the user's default.
  EXPECT_EQ(host::EmpresaAtual(), 2);
  // SetEmpresa switches the session to another company.
  host::DataModule_Library->SetEmpresa(1);
  EXPECT_EQ(host::EmpresaAtual(), 1);
}

TEST_F(Library, SetEmpresaSwitchesTheSessionCompany) {
  host::DBSync(plant.session().handle());
  host::DataModule_Library->SetEmpresa(9);
  EXPECT_EQ(host::EmpresaAtual(), 9);
}

// ---- the login export and its clock guard

class CountingDialog : public QDialog {
 public:
  explicit CountingDialog(int* shown) : shown_(shown) {}
  // Counts the call and returns at once without showing anything, so the modal path neither blocks
  // the test nor counts twice through showEvent.
  int exec() override {
    ++*shown_;
    return QDialog::Accepted;
  }
  // Counts the modeless path, which calls show() and never exec().
  void showEvent(QShowEvent* e) override {
    ++*shown_;
    QDialog::showEvent(e);
  }

 private:
  // Points to a local variable of the test, which must outlive the dialog.
  int* shown_;
};

// Positive seconds put the server's clock ahead of the workstation's, negative ones behind it.
struct ClockCase {
  qint64 serverAheadSeconds;
  bool warns;
};

class ClockGuard : public Library, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockGuard, ModalLoginWarnsBeyondThreeHours) {
  host::DBSync(plant.session().handle());
  int shown = 0;
  host::setLoginFactory([&] { return new CountingDialog(&shown); });
  plant.fixClock(QDateTime::currentDateTime().addSecs(GetParam().serverAheadSeconds));
  // Answers each prompt without opening a window and keeps the texts of message(), the only ones
  // the test looks at.
  struct Recorder : ui::Prompter {
    QStringList texts;
    ui::Button message(const QString& t, ui::MessageType, const ui::Buttons&) override {
      texts << t;
      return ui::Button::Ok;
    }
    void standardMessage(const QString&, int, bool) override {}
    int stationMessage(const ui::StationMessage&) override { return 1; }
    std::optional<QString> askText(const ui::TextRequest&) override { return std::nullopt; }
  } recorder;
  ui::Prompter* previous = ui::installPrompter(&recorder);
  host::ExImpressaoEtiquetasLogin(true);
  // The recorder is a local variable, so the earlier prompter has to be back before the test ends.
  ui::installPrompter(previous);
  if (GetParam().warns) {
    EXPECT_EQ(recorder.texts, QStringList{"Data/hora do servidor é muito diferente do computador local."});
    // The warning takes the place of the login: the dialog is not shown at all.
    EXPECT_EQ(shown, 0);
  } else {
    EXPECT_TRUE(recorder.texts.isEmpty());
    EXPECT_EQ(shown, 1);
  }
}

// The fixed clock is read a moment before the workstation clock, so the cases keep a margin of
// a second on the side that must pass.
INSTANTIATE_TEST_SUITE_P(Library, ClockGuard,
                         ::testing::Values(ClockCase{3 * 3600 - 1, false}, ClockCase{-3 * 3600 + 2, false},
                                           ClockCase{3 * 3600 + 2, true}, ClockCase{-3 * 3600 - 2, true},
                                           ClockCase{0, false}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                           // A test name may not contain a minus sign, so the sign becomes a word:
                           // -10802 gives "behind_10802" and 10802 gives "ahead_10802".
                           const qint64 s = info.param.serverAheadSeconds;
                           return (s < 0 ? std::string("behind_") : std::string("ahead_")) + std::to_string(s < 0 ? -s : s);
                         });

TEST(ClockGuardRule, ExactlyThreeHoursPassesAndOneSecondMoreWarns) {
  // A fixed time, so the exact limit can be tested without the clock moving on between two
  // readings. Counted in days, three hours are 0.125 and a second only about 0.0000116, so the
  // rule must not let rounding blur the limit.
  const QDateTime w(QDate(2026, 12, 15), QTime(12, 0, 0));
  EXPECT_FALSE(host::clocksDisagree(host::toDays(w.addSecs(3 * 3600)), host::toDays(w)));
  EXPECT_FALSE(host::clocksDisagree(host::toDays(w.addSecs(-3 * 3600)), host::toDays(w)));
  EXPECT_TRUE(host::clocksDisagree(host::toDays(w.addSecs(3 * 3600 + 1)), host::toDays(w)));
  EXPECT_TRUE(host::clocksDisagree(host::toDays(w.addSecs(-3 * 3600 - 1)), host::toDays(w)));
}

TEST_F(Library, ModelessLoginOpensEvenWhenTheClocksDisagreeByDays) {
  host::DBSync(plant.session().handle());
  int shown = 0;
  // A QPointer turns null when its dialog is deleted, which lets the last check see that the form
  // is gone.
  QPointer<QDialog> form;
  host::setLoginFactory([&] {
    form = new CountingDialog(&shown);
    return form.data();
  });
  // Four days behind, far beyond the three hours at which the modal login warns; the modeless one
  // has to open all the same.
  plant.fixClock(QDateTime::currentDateTime().addDays(-4));
  host::ExImpressaoEtiquetasLogin(false);
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(form);
  form->close();
  // No event loop runs here, so the deletion posted by close() would stay pending; this delivers
  // it at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form) << "the modeless login frees itself when it closes";
}

}  // namespace
