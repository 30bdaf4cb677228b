/*
 * Checks the host session services against a real plant and the text, station-name and widget
 * helpers without one. Each parameterised test binds a fresh library to the backend it is given,
 * prepares rows or session state, and then calls the `host::` functions, which take no connection
 * argument and so depend on that binding. The instantiation at the end supplies the two backends.
 */
#include "host/session_services.h"
#include "host_fixture.h"
#include "platform/db/error.h"
#include "qt_gtest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

using testing_support::BoundLibrary;

namespace {

// The services that read or write the plant, on a plant file and on a plant server.
class SessionServicesOnPlant : public ::testing::TestWithParam<testing_support::Backend> {};

TEST_P(SessionServicesOnPlant, ClockUserCompanyAndConfiguration) {
  BoundLibrary lib(false, GetParam());
  auto& c = lib.plant.connection();
  EXPECT_EQ(host::DataHoraServidor(), testing_support::TestPlant::defaultClock());
  EXPECT_EQ(host::UsuarioAtual(), "SYSTEM");
  // The company is session state: 7 is reported here although its EMPRESA row is inserted only
  // afterwards.
  c.execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(7); END;");
  EXPECT_EQ(host::EmpresaAtual(), 7);
  c.execute("INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Frigorífico Modelo')");
  // The name comes back in upper case, accents included (í becomes Í). An unknown code gives an
  // empty text, while 0 gives the "all" label without having a row.
  EXPECT_EQ(host::NomeEmpresa(7), "FRIGORÍFICO MODELO");
  EXPECT_EQ(host::NomeEmpresa(8), "");
  EXPECT_EQ(host::NomeEmpresa(0), "<Todas>");
  EXPECT_TRUE(db::isNull(host::LeConfiguracao("arquivo_balanca")));   // the table is empty
  c.execute("INSERT INTO ZENTA.CONFIG_ZENTA (ID_CONFIG, ARQUIVO_BALANCA) VALUES (1, '/tmp/peso.txt')");
  // The column is asked for in lower case, so the lookup must not depend on case.
  EXPECT_EQ(host::LeConfiguracao("arquivo_balanca").toString(), "/tmp/peso.txt");
}

TEST_P(SessionServicesOnPlant, BuscaValorSendsTheConditionLineOnlyWhenGiven) {
  BoundLibrary lib(false, GetParam());
  lib.plant.connection().execute(
      "INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A'), (2, 'B')");
  EXPECT_EQ(host::BuscaValor("ZENTA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2).toString(), "B");
  EXPECT_EQ(host::BuscaValor("ZENTA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2, "CODIGO_EMPRESA > 1").toString(), "B");
  // The extra condition is combined with the key: row 2 exists, but 2 > 5 is false, so the result
  // is null just as for the absent key 9.
  EXPECT_TRUE(db::isNull(host::BuscaValor("ZENTA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2, "CODIGO_EMPRESA > 5")));
  EXPECT_TRUE(db::isNull(host::BuscaValor("ZENTA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 9)));
}

TEST_P(SessionServicesOnPlant, ProximoSequencialNamesAMissingSequenceTrimmed) {
  BoundLibrary lib(false, GetParam());
  const double a = host::ProximoSequencial(" ZENTA_PCP.SQ_NUMERO_CAIXA ");
  // Exactly a + 1 shows that the padded and the plain name draw from the same sequence.
  EXPECT_EQ(host::ProximoSequencial("ZENTA_PCP.SQ_NUMERO_CAIXA"), a + 1);
  try {
    host::ProximoSequencial("  ZENTA_PCP.SQ_NUMERO_CAIXAS ");
    // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
    ADD_FAILURE();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.message(), "Sequence ZENTA_PCP.SQ_NUMERO_CAIXAS não existe!");
  }
}

TEST_P(SessionServicesOnPlant, ClausulaInTakesNumbersDatesAndTextAndRefusesOthers) {
  BoundLibrary lib(false, GetParam());
  host::LimpaClausulaIn(0);
  host::InsereClausulaIn(0, QString("D"));
  host::InsereClausulaIn(0, 42);
  host::InsereClausulaIn(0, QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
  // A null and a list are refused by exception, and the count of 3 below shows that neither leaves
  // a row behind.
  EXPECT_THROW(host::InsereClausulaIn(0, QVariant()), db::Error);
  EXPECT_THROW(host::InsereClausulaIn(0, QVariant(QStringList{"x"})), db::Error);
  db::Query q(host::dataBase());
  q.setSql("SELECT CARACTER, NUMERO, DATA FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO, CARACTER");
  q.open();
  ASSERT_EQ(q.recordCount(), 3);
  QStringList seen;
  for (; !q.eof(); q.next())
    seen << q.fieldByName("CARACTER").asString() + "|" + q.fieldByName("NUMERO").asString() + "|" +
                q.fieldByName("DATA").asString();
  // Where NULLs sort differs by backend (a plant file puts them first, a server last, as Oracle).
  seen.sort();
  // Each value fills only the column of its type. The 10:00 of the date does not show in the text
  // read back.
  EXPECT_EQ(seen, (QStringList{"D||", "|42|", "||15/12/2026"}));
  host::LimpaClausulaIn(0);
  q.open();
  EXPECT_TRUE(q.isEmpty());
}

TEST_P(SessionServicesOnPlant, AlternaBlocosSqlSwitchesBlocksAndTheirParameterColons) {
  const QString active = "SELECT * FROM T WHERE 1=1 /*FILTRO(I)*/ AND A = :valor /*FILTRO(F)*/ ORDER BY 1";
  const QString inactive = host::AlternaBlocosTexto(active, {"FILTRO"}, false);
  // While active, each marker is a complete comment and the SQL between them is live. Switching
  // off removes the inner comment ends, so one comment spans the block, and `:valor` becomes
  // `::valor`.
  EXPECT_EQ(inactive, "SELECT * FROM T WHERE 1=1 /*FILTRO(R) AND A = ::valor FILTRO(R)*/ ORDER BY 1");
  // A second switch-off must not double the colons again, or switching on would no longer restore
  // the original text.
  EXPECT_EQ(host::AlternaBlocosTexto(inactive, {"FILTRO"}, false), inactive) << "already inactive";
  EXPECT_EQ(host::AlternaBlocosTexto(inactive, {"FILTRO"}, true), active);
  EXPECT_EQ(host::AlternaBlocosTexto(active, {"OUTRO"}, false), active) << "missing markers are skipped";

  BoundLibrary lib(false, GetParam());
  db::Query q(host::dataBase());
  q.setSql(active);
  EXPECT_EQ(q.paramNames(), QStringList{"valor"});
  host::AlternaBlocosSQL(q, {"FILTRO"}, false);
  EXPECT_TRUE(q.paramNames().isEmpty()) << "a parameter inside a comment is no parameter";
}

TEST(SessionServices, TextUtilities) {
  EXPECT_EQ(host::SubstituiTodos("aaa", "a", "aa"), "aaaaaa") << "replaced text is not rescanned";
  EXPECT_EQ(host::SubstituiTodos("x.y.z", ".", ""), "xyz");
  // 25 digits follow the equals sign and 22 are kept; the next case has no equals sign, so the
  // whole text is taken and cut to the same length.
  EXPECT_EQ(host::ValorAposIgual("CODIGO=1234567890123456789012345"), "1234567890123456789012");
  EXPECT_EQ(host::ValorAposIgual("12345678901234567890123456"), "1234567890123456789012");
  // Two bytes per character, low byte first: 4100 is A, 4200 is B, E700 is U+00E7.
  EXPECT_EQ(host::HexParaTexto("41004200E700"), QString::fromUtf8("ABç"));
  EXPECT_EQ(host::HexParaTexto("410042"), "A") << "an odd trailing byte is dropped";
  EXPECT_EQ(host::HexParaTexto(""), "");
}

TEST(SessionServices, NomeEstacaoUsesTheClientNameOnlyWhenItLooksReal) {
  // A null array means the variable was not set, which lets the end of the test unset it rather
  // than leave it empty.
  const QByteArray saved = qgetenv("ClientName");
  const QString computer = host::NomeComputador();
  // Three characters are too few and four suffice. An accepted name is returned in upper case; a
  // refused one falls back to the computer name.
  const struct {
    const char* client;
    bool useClient;
  } cases[] = {{"abc", false}, {"abcd", true}, {"Console", false}, {"MS Sans Serif", false},
               {"  ", false},  {"pc?01", false}, {"balança-02", true}};
  for (const auto& c : cases) {
    qputenv("ClientName", QByteArray(c.client));
    EXPECT_EQ(host::NomeEstacao(), c.useClient ? QString::fromUtf8(c.client).toUpper() : computer) << c.client;
  }
  // Five characters, so it is the leading U+00FF and not the length that gets this name refused.
  qputenv("ClientName", QString(QChar(0x00FF)).append("abcd").toUtf8());
  EXPECT_EQ(host::NomeEstacao(), computer);
  if (saved.isNull()) qunsetenv("ClientName"); else qputenv("ClientName", saved);
}

TEST(SessionServices, HabilitaControlesMakesEditsReadOnlyAndDisablesButtons) {
  QWidget root;
  auto* inner = new QWidget(&root);
  // Nested one level down, so the call has to reach deeper than the root's direct children.
  auto* edit = new QLineEdit(inner);
  auto* button = new QPushButton(&root);
  host::HabilitaControles(&root, false);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  host::HabilitaControles(&root, true);
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_TRUE(button->isEnabled());
}

TEST_P(SessionServicesOnPlant, ServicesWorkFromAnotherThreadOnItsOwnConnection) {
  BoundLibrary lib(false, GetParam());
  double fromThread = 0;
  QString error;
  std::thread t([&] {
    // An exception leaving a thread function ends the process, so its text is carried out and
    // checked after the join.
    try {
      fromThread = host::ProximoSequencial("ZENTA_PCP.SQ_LOTE_ENTRADA");
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
  });
  // The join must come before the reads below, since both variables are written by the thread
  // without a lock.
  t.join();
  EXPECT_EQ(error, "");
  EXPECT_GT(fromThread, 0);
  EXPECT_GT(host::ProximoSequencial("ZENTA_PCP.SQ_LOTE_ENTRADA"), fromThread);
}

// Runs every parameterised test once per backend; the last argument turns the backend's name into
// the test's suffix, which must be unique.
INSTANTIATE_TEST_SUITE_P(Backends, SessionServicesOnPlant,
                         ::testing::Values(testing_support::Backend::File, testing_support::Backend::Server),
                         [](const auto& info) { return testing_support::backendName(info.param); });

}  // namespace
