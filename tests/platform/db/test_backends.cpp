// The Oracle dialect, the function pack and the stored units behave the same on a plant file and
// on a plant server: one table of cases, run on both backends.
#include "erp/stored_units.h"
#include "platform/db/backend.h"
#include "platform/db/pg_link.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/value.h"
#include "qt_gtest.h"
#include "test_plant.h"

#include <gtest/gtest.h>
#include <tuple>

using testing_support::Backend;
using testing_support::TestPlant;

namespace {

// A value as the cases write it: NULL, a number (whole numbers without a point), 'text' or a
// date-time d:YYYY-MM-DD HH:MM:SS.
std::string show(const QVariant& v) {
  if (db::isNull(v)) return "NULL";
  switch (v.typeId()) {
    case QMetaType::QDateTime: return "d:" + db::dateTimeToStorage(v.toDateTime()).toStdString();
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15).toStdString();
    case QMetaType::LongLong:
    case QMetaType::Int: return std::to_string(v.toLongLong());
    default: return "'" + v.toString().toStdString() + "'";
  }
}

struct Case {
  const char* name;
  const char* expr;       // SELECT <expr> FROM DUAL
  const char* expected;   // as show() writes it; "error: X" = an error whose message contains X
};

class Dialect : public ::testing::TestWithParam<std::tuple<Backend, Case>> {};

TEST_P(Dialect, GivesTheSameResultOnEveryBackend) {
  const auto& [backend, c] = GetParam();
  TestPlant plant(backend);
  const std::string expected = c.expected;
  std::string got;
  try {
    got = show(plant.connection().selectValue(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expr))));
  } catch (const db::Error& e) {
    got = "error: " + e.message().toStdString();
  }
  if (expected.rfind("error: ", 0) == 0)
    EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << c.expr << " gave " << got;
  else
    EXPECT_EQ(got, expected) << c.expr;
}

const Case kCases[] = {
    // Session values: the fixed clock of the test plant and the session's user.
    {"Sysdate", "SYSDATE", "d:2026-12-15 08:30:00"},
    {"User", "USER", "'SYSTEM'"},
    {"SysdateMinusDays", "SYSDATE - 1", "d:2026-12-14 08:30:00"},
    {"SysdatePlusHours", "SYSDATE + 6/24", "d:2026-12-15 14:30:00"},
    {"WholeDivision", "6/24", "0.25"},
    {"DateMinusDate", "(SYSDATE - TRUNC(SYSDATE)) * 24", "8.5"},
    {"TruncDate", "TRUNC(SYSDATE)", "d:2026-12-15 00:00:00"},
    {"TruncMonth", "TRUNC(SYSDATE, 'MM')", "d:2026-12-01 00:00:00"},
    {"AddMonthsLastDay", "ADD_MONTHS(TO_DATE('28/02/2026', 'DD/MM/YYYY'), 1)", "d:2026-03-31 00:00:00"},
    {"AddMonthsShorter", "ADD_MONTHS(TO_DATE('31/01/2026 10:00', 'DD/MM/YYYY HH24:MI'), 1)", "d:2026-02-28 10:00:00"},
    {"LastDay", "LAST_DAY(SYSDATE)", "d:2026-12-31 08:30:00"},
    // A validity date: the date chosen by a CASE plus a number of days.
    {"CaseDatePlusDays", "(CASE WHEN 1 = 2 THEN NULL ELSE TO_DATE('28/02/2026', 'DD/MM/YYYY') END) + NVL(NULL, 3)",
     "d:2026-03-03 00:00:00"},
    {"ToDateWithTime", "TO_DATE('15/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS')", "d:2026-12-15 13:45:10"},
    {"ToCharDate", "TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS')", "'15/12/2026 08:30:00'"},
    {"ToCharDateYY", "TO_CHAR(SYSDATE, 'YYMMDD')", "'261215'"},
    // || with Oracle's NULL rule.
    {"ConcatNull", "'a' || NULL || 'b'", "'ab'"},
    {"ConcatAllNull", "NULL || NULL", "NULL"},
    {"ConcatNumber", "'caixa ' || 1.50", "'caixa 1.5'"},
    {"ConcatFraction", "'x' || 1.25", "'x1.25'"},
    // Choices and NULL.
    {"Nvl", "NVL(NULL, 'x')", "'x'"},
    {"NvlNumber", "NVL(NULL, 2.5)", "2.5"},
    {"Nvl2", "NVL2(NULL, 'a', 'b')", "'b'"},
    {"DecodeMatch", "DECODE(2, 1, 'one', 2, 'two')", "'two'"},
    {"DecodeDefault", "DECODE(3, 1, 'one', 'other')", "'other'"},
    {"DecodeNoMatch", "DECODE(3, 1, 'one', 2, 'two')", "NULL"},
    {"DecodeNulls", "DECODE(NULL, 1, 'one', NULL, 'null', 'other')", "'null'"},
    // Number formats.
    {"ToCharNls", "TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "'1.234,50'"},
    {"ToCharMask", "TO_CHAR(12.3, '999.99')", "'  12.30'"},
    {"ToCharGroups", "TO_CHAR(12345.345, '99,999,999.99')", "'     12,345.35'"},
    {"ToCharFm", "TO_CHAR(12923, 'FM99999.99')", "'12923.'"},
    {"ToCharZeros", "TO_CHAR(12345, '09999999')", "' 00012345'"},
    {"ToCharOverflow", "TO_CHAR(12345, '9999')", "'#####'"},
    {"ToCharNoMask", "TO_CHAR(0.5)", "'.5'"},
    {"ToNumber", "TO_NUMBER('12.5') * 2", "25"},
    {"RoundHalfUp", "ROUND(2.5)", "3"},
    {"RoundDigits", "ROUND(1.2345, 2)", "1.23"},
    {"TruncNumber", "TRUNC(-1.99)", "-1"},
    {"Mod", "MOD(17, 5)", "2"},
    // Strings.
    {"SubstrNegative", "SUBSTR('abcdef', -3, 2)", "'de'"},
    {"SubstrZero", "SUBSTR('abcdef', 0, 2)", "'ab'"},
    {"SubstrPastEnd", "SUBSTR('abc', 5)", "NULL"},
    {"Instr", "INSTR('a,b,c', ',', 1, 2)", "4"},
    {"InstrBackwards", "INSTR('a,b,c', ',', -1)", "4"},
    {"InstrMissing", "INSTR('abc', 'x')", "0"},
    {"RpadCuts", "RPAD('abcdef', 3)", "'abc'"},
    {"LpadFills", "LPAD('7', 3, '0')", "'007'"},
    {"TrimAllBlank", "TRIM('   ')", "NULL"},
    {"UpperLength", "LENGTH(UPPER('ação'))", "4"},
    // Oracle has no empty text: '' is NULL.
    {"EmptyLiteralIsNull", "NVL('', 'vazio')", "'vazio'"},
    {"LengthOfEmpty", "LENGTH('')", "NULL"},
    {"ConcatEmpty", "'a' || '' || 'b'", "'ab'"},
    {"CompareWithEmpty", "(SELECT COUNT(*) FROM DUAL WHERE DUMMY <> '')", "0"},
    // FM switches the fill mode for the rest of the date model; a second FM switches it back.
    {"DateFm", "TO_CHAR(TO_DATE('05/03/2024 09:07', 'DD/MM/YYYY HH24:MI'), 'FMDD/MM/YYYY HH24:MI')", "'5/3/2024 9:7'"},
    {"DateFmTwice", "TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'FMDD/FMMM/YYYY')", "'5/03/2024'"},
    {"DateFmQuoted", "TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'FM\"Dia\" DD \"de\" Month')", "'Dia 5 de March'"},
    // A number where a text is wanted is read as its text.
    {"NumberPadded", "LPAD(2002, 6, '0')", "'002002'"},
    {"NumberCut", "SUBSTR(12345, 2, 3)", "'234'"},
    // Stored units and package variables called from SQL.
    {"UnitInSelect", "ZENTA.PKG_ZENTA.GET_EMPRESA", "NULL"},
    {"UnitWithArgument", "ZENTA.PERMISSAO_EMPRESA(1)", "0"},
    {"PackageVariable", "ZENTA_PCP.PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO", "0"},
    {"MissingUnit", "ZENTA.PKG_NADA.NADA(1)", "error: ZENTA.PKG_NADA.NADA"},
    // A subquery in FROM without a name.
    {"UnnamedSubquery", "(SELECT COUNT(*) FROM (SELECT DUMMY FROM DUAL))", "1"},
    // Sequences: several NEXTVALs of one row give the same value.
    {"Nextval", "ZENTA_PCP.SQ_PALLET.NEXTVAL - ZENTA_PCP.SQ_PALLET.NEXTVAL", "0"},
    {"UnknownSequence", "ZENTA_PCP.SQ_NADA.NEXTVAL", "error: SQ_NADA"},
};

INSTANTIATE_TEST_SUITE_P(Backends, Dialect,
                         ::testing::Combine(::testing::Values(Backend::File, Backend::Server), ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           return testing_support::backendName(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Bound values follow Oracle's rules on both backends: an empty text is NULL, and a NULL of no
// type still finds its function.
class BoundValues : public ::testing::TestWithParam<Backend> {};

TEST_P(BoundValues, EmptyTextIsNullAndANullFindsItsFunction) {
  TestPlant plant(GetParam());
  auto& c = plant.connection();
  const db::Params vazio{{QStringLiteral("T"), QString(QLatin1String(""))}, {QStringLiteral("D"), QVariant()}};
  EXPECT_EQ(show(c.selectValue(QStringLiteral("SELECT NVL(:T, 'nulo') FROM DUAL"), vazio)), "'nulo'");
  EXPECT_EQ(show(c.selectValue(QStringLiteral("SELECT TO_CHAR(:D, 'DD/MM/YYYY') FROM DUAL"), vazio)), "NULL");
  EXPECT_EQ(show(c.selectValue(QStringLiteral("SELECT TO_CHAR(:D, '990.000') FROM DUAL"), vazio)), "NULL");
  EXPECT_EQ(show(c.selectValue(QStringLiteral("SELECT TRUNC(:D) FROM DUAL"), vazio)), "NULL");
}

INSTANTIATE_TEST_SUITE_P(Backends, BoundValues, ::testing::Values(Backend::File, Backend::Server),
                         [](const auto& info) { return testing_support::backendName(info.param); });

// A stored function called with columns of the statement's rows (the station's tare query): on a
// server it runs there, with the same result as the unit in this process gives on a file.
class ServerUnits : public ::testing::TestWithParam<Backend> {};

TEST_P(ServerUnits, GrossWeightOfAProductFromItsColumns) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  c.execute(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0.05, EMBALAGEM_COLETIVA = 0.1,"
                           " QUANTIDADE_EMBALAGEM = 4 WHERE CODIGO_PRODUTO = 2002"));
  auto bruto = [&](const QString& args) {
    return show(c.selectValue(QStringLiteral("SELECT ZENTA_VEN.PESO_BRUTO_PRODUTO(%1) FROM ZENTA_VEN.PRODUTO P"
                                             " WHERE P.CODIGO_PRODUTO = 2002").arg(args),
                              {{QStringLiteral("PECAS"), 4}}));
  };
  EXPECT_EQ(bruto(QStringLiteral("P.SEQUENCIAL_PRODUTO, 10, :PECAS, 1, 0")), "10.85");   // box 0.55 + 0.1 + 4 x 0.05
  EXPECT_EQ(bruto(QStringLiteral("P.SEQUENCIAL_PRODUTO, 0, NULL, 1, 0")), "0.85");      // pieces of the packing
  EXPECT_EQ(bruto(QStringLiteral("P.SEQUENCIAL_PRODUTO, 10, :PECAS, 2, 0.7")), "11.8");  // the item's tare, two boxes
  EXPECT_EQ(bruto(QStringLiteral("-1, 10, :PECAS, 1, 0")), "NULL");
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerUnits, ::testing::Values(Backend::File, Backend::Server),
                         [](const auto& info) { return testing_support::backendName(info.param); });

// Inside a transaction a failing statement undoes only itself, as in Oracle: the transaction goes
// on, what came before it stays, and the commit keeps it.
class Transactions : public ::testing::TestWithParam<Backend> {};

TEST_P(Transactions, AFailingStatementUndoesOnlyItselfAndTheTransactionGoesOn) {
  TestPlant plant(GetParam());
  auto& c = plant.connection();
  const QString insert = QStringLiteral("INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:C, :R)");
  c.begin();
  c.execute(insert, {{QStringLiteral("C"), 7}, {QStringLiteral("R"), QStringLiteral("Primeira")}});
  try {
    c.execute(insert, {{QStringLiteral("C"), 7}, {QStringLiteral("R"), QStringLiteral("Repetida")}});
    ADD_FAILURE() << "a repeated key was accepted";
  } catch (const db::Error& e) {
    if (GetParam() == Backend::Server) EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00001"))) << e.what();
  }
  EXPECT_TRUE(c.inTransaction());
  c.execute(insert, {{QStringLiteral("C"), 8}, {QStringLiteral("R"), QStringLiteral("Segunda")}});
  c.commit();
  const db::Rows r = c.select(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM ZENTA_FIS.EMPRESA ORDER BY 1"));
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(show(r.rows[0][1]), "'Primeira'");
  EXPECT_EQ(show(r.rows[1][1]), "'Segunda'");
}

INSTANTIATE_TEST_SUITE_P(Backends, Transactions, ::testing::Values(Backend::File, Backend::Server),
                         [](const auto& info) { return testing_support::backendName(info.param); });

}  // namespace

namespace {

// The plant address chooses the backend; a server address is shown without its password.
TEST(PlantAddress, ChoosesTheBackendAndHidesThePassword) {
  const struct {
    const char* address;
    bool server;
    const char* shown;
  } cases[] = {
      {"/var/lib/plant/plant.db", false, "/var/lib/plant/plant.db"},
      {"plant.db", false, "plant.db"},
      {"postgresql://estacao@db:5432/plant", true, "postgresql://estacao@db:5432/plant"},
      {"postgresql://estacao:segredo@db:5432/plant", true, "postgresql://estacao@db:5432/plant"},
      {"postgres://estacao@db/plant?password=segredo", true, "postgres://estacao@db/plant"},
      {"host=db port=5432 dbname=plant user=estacao password=segredo", true, "host=db port=5432 dbname=plant user=estacao"},
      {"dbname=plant", true, "dbname=plant"},
      // Keywords as libpq reads them: spaces around '=', quoted values.
      {"host=db password = segredo dbname=plant", true, "host=db dbname=plant"},
      {"host=db password='a b' user=estacao", true, "host=db user=estacao"},
      {"host=db user='dono do banco'", true, "host=db user='dono do banco'"},
      {"postgresql://estacao:se%40gredo@db:5432/plant?sslmode=require", true,
       "postgresql://estacao@db:5432/plant?sslmode=require"},
      // Every keyword libpq holds secret is left out, not only the password.
      {"host=db sslpassword=segredo sslmode=require dbname=plant", true, "host=db dbname=plant sslmode=require"},
      {"postgresql://estacao:segredo@db/plant?sslpassword=segredo2&sslmode=require", true,
       "postgresql://estacao@db/plant?sslmode=require"},
      // An address libpq cannot read is not shown at all (it could hold a password).
      {"host=db password='segredo", true, "(unreadable server address)"},
      {"postgresql://estacao:Pw%zzsegredo@db/plant", true, "(unreadable server address)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::isServerAddress(c.address), c.server) << c.address;
    if (c.server) EXPECT_EQ(db::PgLink::displayAddress(c.address).toStdString(), c.shown);
  }
}

}  // namespace
