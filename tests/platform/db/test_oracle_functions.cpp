// The Oracle function pack on a SQLite connection: NULL rules, conversions, strings, numbers,
// dates and error messages, checked through SELECT statements.
#include "platform/db/error.h"
#include "platform/db/oracle_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <string>
#include "support/nome_caso.h"
#include "support/test_plant.h"
#include "vectors_on_backends.h"
#include "platform/db/value.h"

#include <QRegularExpression>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using testing_support::Backend;
using testing_support::TestPlant;
using vectors_on_backends::comparable;
using vectors_on_backends::plantOf;
using vectors_on_backends::plants;

namespace {

// Runs SQL on a fresh in-memory database with the pack registered; the clock reads 2024-06-15 10:00.
class OracleSql {
 public:
  // The clock is fixed so that results depending on the current date never change:
  // TO_DATE('10:30', 'HH24:MI') takes its year and month from it and gives 2024-06-01 10:30:00.
  // Registration comes after the open because the functions are added to that one connection.
  OracleSql() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open an in-memory database");
    db::registerOracleFunctions(db_, [] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
  }
  // sqlite3_close refuses to close a connection that still has unfinalized statements, so every
  // statement prepared on db_ has to be finalized first; eval() does that before it returns.
  ~OracleSql() { sqlite3_close(db_); }
  // The destructor closes db_, so a copy would close the same connection a second time.
  OracleSql(const OracleSql&) = delete;
  OracleSql& operator=(const OracleSql&) = delete;

  // Runs one or more statements separated by semicolons and turns a failure into an exception, so
  // a broken table setup stops the test at once instead of showing up later as a wrong value.
  void exec(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    // The message belongs to SQLite and must be copied before sqlite3_free; err stays null when
    // nothing failed, and a std::string cannot be built from a null pointer.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    if (rc != SQLITE_OK) throw std::runtime_error(message);
  }

  // The first column of the first row of "SELECT <expr>" as "NULL", "i:5", "r:1.5", "'text'" or
  // "error: <message>".
  std::string eval(const std::string& expr, const std::string& from = {}) {
    // Both parts are pasted in as they are, so from may carry more than a table name, for instance
    // "box WHERE TRUNC(made) = ...".
    const std::string sql = "SELECT " + expr + (from.empty() ? "" : " FROM " + from);
    sqlite3_stmt* st = nullptr;
    // A wrong number of arguments or a syntax error is already reported here, before any function
    // has run. SQLite leaves st null when preparing fails, so there is nothing to finalize on this
    // path.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "error: " + std::string(sqlite3_errmsg(db_));
    std::string out;
    // One step is enough because only the first row is read. An error raised inside a function of
    // the pack comes out of this call and not out of the prepare.
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      // The storage class goes into the result as a prefix, so a function that returns the right
      // number in the wrong type still fails: i:3 and r:3 are different strings.
      switch (sqlite3_column_type(st, 0)) {
        case SQLITE_NULL: out = "NULL"; break;
        case SQLITE_INTEGER: out = "i:" + std::to_string(sqlite3_column_int64(st, 0)); break;
        case SQLITE_FLOAT: {
          char buf[64];
          // to_chars writes the shortest digits that read back as the same double, so 15.7 appears
          // as 15.7 without padding or noise. It adds no terminating zero, which is why the string
          // is cut at r.ptr.
          const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(st, 0));
          out = "r:" + std::string(buf, r.ptr);
          break;
        }
        // Text and blobs both end here. The length is passed in bytes, so accented UTF-8 text is
        // copied whole and a zero byte would not cut it short.
        default:
          out = "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(st, 0))) + "'";
      }
    } else {
      // A query that ends without a row gives "no row", which differs from "NULL", the answer for
      // a row whose value is null.
      out = rc == SQLITE_DONE ? "no row" : "error: " + std::string(sqlite3_errmsg(db_));
    }
    // Reached for rows, empty results and step errors alike. The value or message was copied into
    // out before, since the pointers SQLite handed out do not outlive the statement.
    sqlite3_finalize(st);
    return out;
  }

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Holds pointers only, so both members must refer to string literals or other storage that lives
// as long as the tables. Being a plain aggregate, it lets the tables be written as brace lists.
struct Case {
  const char* expr;
  const char* expected;   // "error: ..." matches an error message that starts with it
};

// GoogleTest finds this operator through the namespace of Case and prints the SQL expression for a
// failing parameter; without it the output would be the raw bytes of the two pointers.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.expr; }

// GoogleTest builds a new fixture object for each case, so every expression runs on its own empty
// database and no case can affect the next.
class Functions : public ::testing::TestWithParam<Case> {
 protected:
  OracleSql sql_;
};

// Evaluates one expression directly on SQLite and compares the tagged text from eval(). Values
// must match exactly, type prefix included; errors need only match as far as the table spells them
// out.
TEST_P(Functions, GiveOracleResults) {
  const Case& c = GetParam();
  const std::string got = sql_.eval(c.expr);
  const std::string expected = c.expected;
  // An entry may stop early, as "error: GREATEST: at least one" does. When got is shorter than the
  // expected text, substr returns all of it and the comparison fails normally instead of throwing.
  if (expected.rfind("error:", 0) == 0)
    EXPECT_EQ(got.substr(0, expected.size()), expected) << c.expr << " gave " << got;
  else
    EXPECT_EQ(got, expected) << c.expr;
}

// An empty string counts as NULL, but zero does not: NVL2(0, 'a', 'b') gives 'a'. DECODE treats
// two NULLs as equal, unlike the SQL = operator. For GREATEST the first argument settles the type:
// GREATEST(1, '10', 2) converts to numbers and gives i:10, while GREATEST('1', 10) compares as
// text and gives '10'. One NULL argument makes GREATEST or LEAST null.
const Case kNullAndChoice[] = {{"NVL(NULL, 'x')", "'x'"}, {"NVL('', 'x')", "'x'"}, {"NVL('a', 'x')", "'a'"},
                      {"NVL(NULL, NULL)", "NULL"}, {"NVL(NULL, '')", "NULL"}, {"NVL(5, 0)", "i:5"},
                      {"NVL(NULL, 2.5)", "r:2.5"}, {"NVL2(NULL, 'a', 'b')", "'b'"}, {"NVL2(0, 'a', 'b')", "'a'"},
                      {"NVL2('', 'a', 'b')", "'b'"},
                      {"DECODE(1, 1, 'one', 2, 'two')", "'one'"}, {"DECODE(2, 1, 'one', 2, 'two')", "'two'"},
                      {"DECODE(3, 1, 'one', 2, 'two')", "NULL"}, {"DECODE(3, 1, 'one', 'other')", "'other'"},
                      {"DECODE(NULL, 1, 'one', NULL, 'null', 'other')", "'null'"},
                      {"DECODE('', NULL, 'null')", "'null'"}, {"DECODE(1, NULL, 'null', 'other')", "'other'"},
                      {"DECODE('1', 1, 'num')", "'num'"}, {"DECODE(1, '1', 'txt')", "'txt'"},
                      {"DECODE(2.0, 2, 'two')", "'two'"}, {"DECODE('a', 'A', 'upper', 'a', 'lower')", "'lower'"},
                      {"DECODE('a', 1, 'x')", "error: DECODE: 'a' is not a number"},
                      {"DECODE(1, 1)", "error: DECODE: at least three arguments"},
                      {"GREATEST(1, 5, 3)", "i:5"}, {"GREATEST(1, NULL, 3)", "NULL"}, {"LEAST(NULL, 2)", "NULL"}, {"LEAST('b', NULL)", "NULL"}, {"LEAST(4, 2.5, 3)", "r:2.5"},
                      {"GREATEST(1, '10', 2)", "i:10"}, {"GREATEST('1', 10)", "'10'"},
                      {"LEAST('b', 'a', 'c')", "'a'"}, {"GREATEST('2024-03-05 10:00:00', '2024-12-01 00:00:00')", "'2024-12-01 00:00:00'"},
                      {"GREATEST(1, 'x')", "error: GREATEST: 'x' is not a number"}, {"GREATEST()", "error: GREATEST: at least one"}};
// Test names may hold only letters, digits and underscores and must be unique within the suite, so
// the name is made from the expression together with its position in the table.
INSTANTIATE_TEST_SUITE_P(NullAndChoice, Functions, ::testing::ValuesIn(kNullAndChoice),
                         [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

// Doubled quotes are SQL escapes: the NLS argument reads NLS_NUMERIC_CHARACTERS=',.', decimal mark
// first and group mark second, so 1234.5 becomes 1.234,50. Without FM the result keeps its full
// width: '99,999,999.99' has 13 characters plus one place for the sign, hence five blanks before
// 12,345.35. TO_CHAR(0.1 + 0.2) expects .3, so the binary noise in the sum must not reach the
// text.
const Case kConversions[] = {
        {"TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "'1.234,50'"},
        {"TO_CHAR(12345.345, '99,999,999.99')", "'     12,345.35'"},
        {"TRIM(TO_CHAR(1234.5, '999G990D00', 'NLS_NUMERIC_CHARACTERS='',.'''))", "'1.234,50'"},
        {"RPAD(TRIM(TO_CHAR(3.5, '990D000', 'NLS_NUMERIC_CHARACTERS='',.''')), 10)", "'3,500     '"},
        {"TO_CHAR(0.5)", "'.5'"}, {"TO_CHAR(12)", "'12'"}, {"TO_CHAR(-0.25)", "'-.25'"},
        {"TO_CHAR(0.1 + 0.2)", "'.3'"}, {"TO_CHAR(123, 'XX')", "' 7B'"},
        {"TO_CHAR('2024-03-05 14:07:09', 'DD/MM/YYYY HH24:MI')", "'05/03/2024 14:07'"},
        {"TO_CHAR('2024-03-05 14:07:09', 'Dy, DD Mon YYYY')", "'Tue, 05 Mar 2024'"},
        {"TO_CHAR('2024-03-05', 'DD/MM/YYYY')", "'05/03/2024'"},
        {"TO_CHAR('2024-03-05 14:07:09')", "'2024-03-05 14:07:09'"}, {"TO_CHAR('abc')", "'abc'"},
        {"TO_CHAR('12.5', '990D00')", "'  12.50'"}, {"TO_CHAR(NULL, '999')", "NULL"}, {"TO_CHAR('')", "NULL"},
        {"TO_CHAR(5, NULL)", "NULL"}, {"TO_CHAR(5, '9', NULL)", "NULL"},
        {"TO_CHAR('abc', '999')", "error: TO_CHAR: 'abc' is neither a number nor a date"},
        {"TO_CHAR(5, '9.9.9')", "error: TO_CHAR: invalid number format model '9.9.9'"},
        {"TO_CHAR('2024-03-05 14:07:09', 'DD/ZZ')", "error: TO_CHAR: invalid date format 'DD/ZZ'"},
        {"TO_CHAR(x'00', '9')", "error: TO_CHAR: a binary value"},
        {"TO_CHAR(1, '9', 'NLS_NUMERIC_CHARACTERS=''.''')", "error: TO_CHAR: NLS_NUMERIC_CHARACTERS needs"},
        {"TO_CHAR(9223372036854775807)", "'9223372036854775807'"},
        {"TO_DATE('05/03/2024', 'DD/MM/YYYY')", "'2024-03-05 00:00:00'"},
        {"TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI')", "'2024-03-05 14:07:00'"},
        {"TO_DATE('10:30', 'HH24:MI')", "'2024-06-01 10:30:00'"},   // year and month of the database clock
        {"TO_DATE(20240305, 'YYYYMMDD')", "'2024-03-05 00:00:00'"},
        {"TO_DATE('2024-03-05 14:07:09', 'DD/MM/YYYY')", "'2024-03-05 00:00:00'"},
        {"TO_DATE('2024-03-05 14:07')", "'2024-03-05 14:07:00'"}, {"TO_DATE('')", "NULL"},
        {"TO_DATE(NULL, 'DD/MM/YYYY')", "NULL"}, {"TO_DATE('05/03/2024', NULL)", "NULL"},
        {"TO_DATE('31/02/2024', 'DD/MM/YYYY')", "error: TO_DATE: date not valid for month specified"},
        {"TO_DATE('05/03/2024', 'DD/MM/YYYY', 'NLS_DATE_LANGUAGE=GERMAN')", "error: TO_DATE: date language GERMAN"},
        {"TO_NUMBER('1.234,50', '9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "r:1234.5"},
        {"TO_NUMBER('42')", "i:42"}, {"TO_NUMBER(' -12.50 ')", "r:-12.5"}, {"TO_NUMBER(7)", "i:7"},
        {"TO_NUMBER(2.5)", "r:2.5"}, {"TO_NUMBER('')", "NULL"}, {"TO_NUMBER(NULL)", "NULL"},
        {"TO_NUMBER('<12>', '99PR')", "i:-12"},
        {"TO_NUMBER('abc')", "error: TO_NUMBER: invalid number 'abc'"},
        {"TO_NUMBER('1234', '99')", "error: TO_NUMBER: '1234' does not match the format '99'"}};
INSTANTIATE_TEST_SUITE_P(Conversions, Functions, ::testing::ValuesIn(kConversions),
                         [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

const Case kTruncAndRound[] = {
        {"TRUNC(15.79, 1)", "r:15.7"}, {"TRUNC(15.79)", "i:15"}, {"TRUNC(-15.79)", "i:-15"},
        {"TRUNC(1579, -2)", "i:1500"}, {"TRUNC(-1579, -2)", "i:-1500"}, {"TRUNC(1579, 2)", "i:1579"},
        {"TRUNC(15.79, -1)", "i:10"}, {"TRUNC(15.79, 1.9)", "r:15.7"}, {"TRUNC('12.7')", "i:12"},
        {"TRUNC(5, NULL)", "NULL"}, {"TRUNC(NULL)", "NULL"},
        {"TRUNC('abc')", "error: TRUNC: 'abc' is neither a number nor a date"},
        {"TRUNC('2024-03-05 14:07:09')", "'2024-03-05 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'MM')", "'2024-03-01 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'mon')", "'2024-03-01 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'YYYY')", "'2024-01-01 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'DD')", "'2024-03-05 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'HH')", "'2024-03-05 14:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'HH24')", "'2024-03-05 14:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'MI')", "'2024-03-05 14:07:00'"},
        {"TRUNC('2024-05-20 14:07:09', 'Q')", "'2024-04-01 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'IW')", "'2024-03-04 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'DAY')", "'2024-03-03 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'WW')", "'2024-03-04 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'CC')", "'2001-01-01 00:00:00'"},
        {"TRUNC('2021-01-01 14:07:09', 'IYYY')", "'2019-12-30 00:00:00'"},
        {"TRUNC('2024-03-05 14:07:09', 'XX')", "error: TRUNC: date format 'XX' is not valid"},
        {"ROUND(2.5)", "i:3"}, {"ROUND(-2.5)", "i:-3"}, {"ROUND(1.005, 2)", "r:1.01"},
        {"ROUND(2.675, 2)", "r:2.68"}, {"ROUND(15.193, 1)", "r:15.2"}, {"ROUND(1250, -2)", "i:1300"},
        {"ROUND(-1250, -2)", "i:-1300"}, {"ROUND(1249, -2)", "i:1200"}, {"ROUND(15.193, -1)", "i:20"},
        {"ROUND(9223372036854775807, -1)", "r:9223372036854775808"}, {"ROUND(7, -30)", "i:0"},
        {"ROUND('2024-03-05 14:07:09')", "'2024-03-06 00:00:00'"},
        {"ROUND('2024-03-05 11:59:59')", "'2024-03-05 00:00:00'"},
        {"ROUND('2024-03-16 00:00:00', 'MM')", "'2024-04-01 00:00:00'"},
        {"ROUND('2024-03-15 23:00:00', 'MM')", "'2024-03-01 00:00:00'"},
        {"ROUND('2024-07-01 00:00:00', 'YYYY')", "'2025-01-01 00:00:00'"},
        {"ROUND('2024-03-05 14:29:59', 'HH')", "'2024-03-05 14:00:00'"},
        {"ROUND('2024-03-05 14:30:00', 'HH')", "'2024-03-05 15:00:00'"},
        {"ROUND('2024-03-05 23:59:30', 'MI')", "'2024-03-06 00:00:00'"},
        {"ROUND('2024-05-16 00:00:00', 'Q')", "'2024-07-01 00:00:00'"},
        {"ROUND('2024-05-15 00:00:00', 'Q')", "'2024-04-01 00:00:00'"},
        {"ROUND('2024-03-07 12:00:00', 'IW')", "'2024-03-11 00:00:00'"},
        {"ROUND('2024-03-07 11:59:59', 'IW')", "'2024-03-04 00:00:00'"},
        {"ROUND('9999-12-31 12:00:00')", "error: ROUND: the resulting date is outside"}};
INSTANTIATE_TEST_SUITE_P(TruncAndRound, Functions, ::testing::ValuesIn(kTruncAndRound),
                         [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

// Positions and lengths count characters, not bytes: 'ação' has length 4 but takes six bytes in
// UTF-8. Any empty result is NULL. A negative INSTR start counts from the end and searches
// backwards: in 'CORPORATE FLOOR' -3 is position 13, the matches going back are 5 and then 2, so
// the second one gives 2. CHR and ASCII follow Windows-1252 rather than Unicode, which puts the
// euro sign at 128.
const Case kStrings[] = {
        {"RPAD('abc', 5)", "'abc  '"}, {"RPAD('abcdef', 3)", "'abc'"}, {"RPAD('ab', 5, 'xy')", "'abxyx'"},
        {"LPAD('ab', 5, 'xy')", "'xyxab'"}, {"LPAD('abcdef', 3)", "'abc'"}, {"LPAD('7', 4, '0')", "'0007'"},
        {"RPAD(NULL, 3)", "NULL"}, {"RPAD('', 3)", "NULL"}, {"RPAD('a', 0)", "NULL"},
        {"RPAD('a', -2)", "NULL"}, {"RPAD('a', 3, '')", "NULL"}, {"RPAD('a', NULL)", "NULL"},
        {"RPAD('ação', 6, '*')", "'ação**'"}, {"RPAD('ação', 2)", "'aç'"}, {"RPAD(12.5, 6)", "'12.5  '"},
        {"RPAD('a', 2.9)", "'a '"}, {"RPAD('a', 'x')", "error: RPAD: 'x' is not a number"},
        {"RPAD('a', 100000)", "error: RPAD: length 100000"},
        {"TRIM('  a b  ')", "'a b'"}, {"TRIM('   ')", "NULL"}, {"TRIM(NULL)", "NULL"}, {"TRIM(12)", "'12'"},
        {"TRIM(TO_CHAR(5, '999'))", "'5'"}, {"LTRIM('xxaxx', 'x')", "'axx'"}, {"RTRIM('xxaxx', 'x')", "'xxa'"},
        {"LTRIM('  a ')", "'a '"}, {"RTRIM(' a  ')", "' a'"}, {"RTRIM('xyx', 'xy')", "NULL"},
        {"LTRIM('ab', NULL)", "NULL"}, {"LTRIM('0012300', '0')", "'12300'"},
        {"INSTR('CORPORATE FLOOR', 'OR')", "i:2"}, {"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "i:14"},
        {"INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "i:2"}, {"INSTR('abcabc', 'c', -1)", "i:6"},
        {"INSTR('abcabc', 'c', -2)", "i:3"}, {"INSTR('abc', 'z')", "i:0"}, {"INSTR('abc', 'b', 0)", "i:0"},
        {"INSTR('abc', 'b', 9)", "i:0"}, {"INSTR('abc', 'b', -9)", "i:0"}, {"INSTR('abc', '')", "NULL"},
        {"INSTR(NULL, 'a')", "NULL"}, {"INSTR('aaaa', 'aa', 1, 2)", "i:2"}, {"INSTR('ação', 'ã')", "i:3"},
        {"INSTR('abc', 'b', 1, 0)", "error: INSTR: occurrence must be greater than zero"},
        {"SUBSTR('ABCDEFG', 3, 4)", "'CDEF'"}, {"SUBSTR('ABCDEFG', -5, 4)", "'CDEF'"},
        {"SUBSTR('ABCDEFG', 0, 2)", "'AB'"}, {"SUBSTR('ABCDEFG', 5)", "'EFG'"}, {"SUBSTR('ABC', 5)", "NULL"},
        {"SUBSTR('ABC', 2, 0)", "NULL"}, {"SUBSTR('ABC', 2, -1)", "NULL"}, {"SUBSTR('ABC', -5)", "NULL"},
        {"SUBSTR('ABC', 2, 99)", "'BC'"}, {"SUBSTR('ação', 2, 2)", "'çã'"}, {"SUBSTR(12345, 2, 3)", "'234'"},
        {"SUBSTR('ABC', 1.9)", "'ABC'"}, {"SUBSTR(NULL, 1)", "NULL"}, {"SUBSTR('ABC', NULL)", "NULL"},
        {"LENGTH('ação')", "i:4"}, {"LENGTH('')", "NULL"}, {"LENGTH(NULL)", "NULL"}, {"LENGTH(0.5)", "i:2"},
        {"LENGTH(x'0102')", "i:2"}, {"UPPER('ação é')", "'AÇÃO É'"}, {"LOWER('ÁGUA Ç')", "'água ç'"},
        {"UPPER('')", "NULL"}, {"UPPER(NULL)", "NULL"},
        {"INITCAP('joão da SILVA-pereira 2ª')", "'João Da Silva-Pereira 2ª'"}, {"INITCAP('ÉDEN')", "'Éden'"},
        {"REPLACE('abcabc', 'b', 'X')", "'aXcaXc'"}, {"REPLACE('abcabc', 'b')", "'acac'"},
        {"REPLACE('abc', NULL, 'x')", "'abc'"}, {"REPLACE('abc', '', 'x')", "'abc'"},
        {"REPLACE('aaa', 'a')", "NULL"}, {"REPLACE(NULL, 'a', 'b')", "NULL"}, {"REPLACE('abc', 'b', NULL)", "'ac'"},
        {"CONCAT('a', NULL)", "'a'"}, {"CONCAT(NULL, 'b')", "'b'"}, {"CONCAT(NULL, NULL)", "NULL"},
        {"CONCAT('', '')", "NULL"}, {"CONCAT('a', 'b')", "'ab'"}, {"CONCAT('x', 0.5)", "'x.5'"},
        {"CHR(65)", "'A'"}, {"CHR(233)", "'é'"}, {"CHR(128)", "'€'"}, {"CHR(13) || CHR(10)", "'\r\n'"},
        {"CHR(256)", "error: CHR: character code 256"}, {"CHR(-1)", "error: CHR: character code -1"},
        {"ASCII('A')", "i:65"}, {"ASCII('é')", "i:233"}, {"ASCII('€uro')", "i:128"}, {"ASCII('')", "NULL"}};
INSTANTIATE_TEST_SUITE_P(Strings, Functions, ::testing::ValuesIn(kStrings),
                         [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

// MOD takes the sign of the dividend and returns the dividend when the divisor is zero. The lowest
// 64-bit integer with divisor -1 is listed because the plain C++ remainder overflows there. MOD(1,
// 0.1) must be 0, where a binary fmod leaves almost 0.1. Whole results stay integers while they
// fit 64 bits; POWER(2, 64) and the ABS of the lowest integer do not fit and come back as reals.
const Case kNumbers[] = {{"MOD(11, 4)", "i:3"}, {"MOD(-11, 4)", "i:-3"}, {"MOD(11, -4)", "i:3"},
                      {"MOD(11, 0)", "i:11"}, {"MOD(-9223372036854775808, -1)", "i:0"}, {"MOD(5.5, 2)", "r:1.5"},
                      {"MOD(1, 0.1)", "r:0"}, {"MOD('10', '3')", "i:1"}, {"MOD(NULL, 3)", "NULL"},
                      {"FLOOR(2.7)", "i:2"}, {"FLOOR(-2.1)", "i:-3"}, {"FLOOR(5)", "i:5"}, {"CEIL(2.1)", "i:3"},
                      {"CEIL(-2.7)", "i:-2"}, {"CEIL(1e300)", "r:1e+300"}, {"SIGN(-3.2)", "i:-1"},
                      {"SIGN(0)", "i:0"}, {"SIGN(7)", "i:1"}, {"POWER(2, 10)", "i:1024"},
                      {"POWER(-2, 3)", "i:-8"}, {"POWER(-1, 7)", "i:-1"}, {"POWER(2, -1)", "r:0.5"},
                      {"POWER(2, 64)", "r:18446744073709551616"}, {"POWER(9, 0.5)", "r:3"},
                      {"POWER(-8, 0.5)", "error: POWER: a negative base needs an integer exponent"},
                      {"POWER(0, -1)", "error: POWER: zero cannot be raised"},
                      {"POWER(10, 400)", "error: POWER: numeric overflow"}, {"ABS(-5)", "i:5"},
                      {"ABS(-2.5)", "r:2.5"}, {"ABS(-9223372036854775808)", "r:9223372036854775808"},
                      {"ABS('x')", "error: ABS: 'x' is not a number"}, {"ABS(NULL)", "NULL"}};
INSTANTIATE_TEST_SUITE_P(Numbers, Functions, ::testing::ValuesIn(kNumbers),
                         [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

// The last day of a month stays the last day: 29 February 2024 plus one month is 31 March.
// MONTHS_BETWEEN gives a whole number when the days agree or both are month ends, whatever the
// time; otherwise the rest is counted in 31sts, so 1995-01-01 to 1995-02-02 is 1 + 1/31 =
// 1.032258. The divisors are written 24.0 and 86400.0 because SQLite would divide the integers to
// 0.
const Case kDates[] = {
        {"ADD_MONTHS('2024-01-31 10:00:00', 1)", "'2024-02-29 10:00:00'"},
        {"ADD_MONTHS('2024-02-29 00:00:00', 1)", "'2024-03-31 00:00:00'"},
        {"ADD_MONTHS('2024-03-30 00:00:00', -1)", "'2024-02-29 00:00:00'"},
        {"ADD_MONTHS('2024-01-15 08:30:00', -13)", "'2022-12-15 08:30:00'"},
        {"ADD_MONTHS('2024-01-15 00:00:00', 1.9)", "'2024-02-15 00:00:00'"},
        {"ADD_MONTHS('2024-01-15 00:00:00', 24)", "'2026-01-15 00:00:00'"},
        {"ADD_MONTHS(NULL, 1)", "NULL"}, {"ADD_MONTHS('x', 1)", "error: ADD_MONTHS: 'x' is not a date"},
        {"ADD_MONTHS(5, 1)", "error: ADD_MONTHS: argument 1 is not a date"},
        {"ADD_MONTHS('9999-12-01 00:00:00', 1)", "error: ADD_MONTHS: the resulting date is outside"},
        {"LAST_DAY('2024-02-10 13:45:00')", "'2024-02-29 13:45:00'"},
        {"LAST_DAY('2023-02-10')", "'2023-02-28 00:00:00'"}, {"LAST_DAY(NULL)", "NULL"},
        {"MONTHS_BETWEEN('2024-03-31 00:00:00', '2024-02-29 10:00:00')", "r:1"},
        {"MONTHS_BETWEEN('2024-03-15', '2024-01-15')", "r:2"},
        {"MONTHS_BETWEEN('1995-02-02', '1995-01-01')", "r:1.032258064516129"},
        {"MONTHS_BETWEEN('1995-01-01', '1995-02-02')", "r:-1.032258064516129"},
        {"ORA_DATE_ADD('2024-03-05 14:07:09', 1)", "'2024-03-06 14:07:09'"},
        {"ORA_DATE_ADD('2024-03-05 14:07:09', 0.5)", "'2024-03-06 02:07:09'"},
        {"ORA_DATE_ADD('2024-03-05 14:07:09', -1/24.0)", "'2024-03-05 13:07:09'"},
        {"ORA_DATE_ADD('2024-12-31 23:59:59', 1/86400.0)", "'2025-01-01 00:00:00'"},
        {"ORA_DATE_ADD('2024-03-01 00:00:00', -1)", "'2024-02-29 00:00:00'"},
        {"ORA_DATE_ADD('2024-03-05', '2')", "'2024-03-07 00:00:00'"}, {"ORA_DATE_ADD(NULL, 1)", "NULL"},
        {"ORA_DATE_ADD('0001-01-01 00:00:00', -1)", "error: ORA_DATE_ADD: the resulting date is outside"},
        {"ORA_DATE_ADD('2024-03-05', 'x')", "error: ORA_DATE_ADD: 'x' is not a number"},
        {"ORA_DATE_DIFF('2024-03-06 12:00:00', '2024-03-05 00:00:00')", "r:1.5"},
        {"ORA_DATE_DIFF('2024-03-05', '2024-03-06')", "r:-1"}, {"ORA_DATE_DIFF('2024-03-05', NULL)", "NULL"},
        {"ORA_DATE_DIFF('2024-03-05', 'tomorrow')", "error: ORA_DATE_DIFF: 'tomorrow' is not a date"}};
INSTANTIATE_TEST_SUITE_P(Dates, Functions, ::testing::ValuesIn(kDates),
                         [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

// These messages are SQLite's own, raised while the statement is prepared, whereas GREATEST() and
// DECODE(1, 1) reach the pack and get its wording. The table is not part of everyVector(), so it
// runs only on the plain SQLite connection.
const Case kArity[] = {{"RPAD('a')", "error: wrong number of arguments to function RPAD()"},
                                           {"TO_CHAR(1, '9', '', 4)", "error: wrong number of arguments to function TO_CHAR()"},
                                           {"NVL(1)", "error: wrong number of arguments to function NVL()"}};
INSTANTIATE_TEST_SUITE_P(Arity, Functions, ::testing::ValuesIn(kArity),
                         [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

// Values from table columns, as the layout renderer and the station queries use them.
TEST(FunctionsOnTables, FormatStoredDatesAndNumbers) {
  OracleSql sql;
  // The rows cover a missing value in each form: code is NULL in row 2 and an empty string in row
  // 3, and weight and made are NULL in row 3. The checks below depend on exactly these rows.
  sql.exec("CREATE TABLE box (id INTEGER, weight NUMBER, made DATE, code TEXT);"
           "INSERT INTO box VALUES (1, 12.345, '2024-03-05 14:07:09', 'A1'),"
           "                       (2, 0.5, '2024-03-06 06:00:00', NULL),"
           "                       (3, NULL, NULL, '');");
  // group_concat skips NULLs, so three rows give two items: TO_CHAR of the NULL weight must be
  // NULL and not an empty text, which would leave a trailing separator.
  EXPECT_EQ(sql.eval("group_concat(TO_CHAR(weight, 'FM999G990D000', 'NLS_NUMERIC_CHARACTERS='',.'''), '|')", "box"),
            "'12,345|0,500'");
  EXPECT_EQ(sql.eval("group_concat(TO_CHAR(made, 'DD/MM/YY HH24:MI'), '|')", "box"), "'05/03/24 14:07|06/03/24 06:00'");
  // The stored empty string has to be replaced just like the stored NULL, so both later rows show
  // a dash.
  EXPECT_EQ(sql.eval("group_concat(NVL(code, '-'), '|')", "box"), "'A1|-|-'");
  // TRUNC drops 14:07:09 from row 1 and must produce the very same text as TO_DATE, because SQLite
  // compares the two as strings.
  EXPECT_EQ(sql.eval("count(*)", "box WHERE TRUNC(made) = TO_DATE('05/03/2024', 'DD/MM/YYYY')"), "i:1");
  // The NULL search value matches rows 2 and 3 and misses 'A1', so the sum is 0 + 1 + 1.
  EXPECT_EQ(sql.eval("sum(DECODE(code, NULL, 1, 0))", "box"), "i:2");
  // Row 2 is one day and six hours after midnight of 5 March, which is 1.25 days; max ignores the
  // NULL from row 3.
  EXPECT_EQ(sql.eval("max(ORA_DATE_DIFF(made, '2024-03-05'))", "box"), "r:1.25");
}

TEST(FunctionsRegistration, NeedsAConnectionAndUsesTheMachineClockByDefault) {
  // A null connection must be refused with the layer's own exception type before SQLite is called
  // with it.
  EXPECT_THROW(db::registerOracleFunctions(nullptr), db::Error);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  // Without the clock argument the pack falls back to the machine's date, which the query below
  // reveals: 'DD' gives only the day, so year and month must come from the clock.
  db::registerOracleFunctions(raw);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT TO_DATE('01', 'DD')", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // fromUtf8 copies the text, which has to happen before sqlite3_finalize because that call frees
  // the buffer behind the pointer.
  const QString got = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(raw);
  const QDate today = QDate::currentDate();
  // The padding keeps the expected text in the stored form, with four digits for the year and two
  // for the month, so March is 03 and not 3.
  EXPECT_EQ(got, QStringLiteral("%1-%2-01 00:00:00").arg(today.year(), 4, 10, QLatin1Char('0')).arg(today.month(), 2, 10, QLatin1Char('0')));
}

TEST(FunctionsDateArithmetic, CppHelpersMatchTheSqlFunctions) {
  // The second value is the time as seconds after midnight, so 3600 means 01:00. The month and
  // last-day helpers below must carry it over unchanged.
  const db::OraDate d(QDate(2024, 1, 31), 3600);
  EXPECT_EQ(db::oraAddMonths(d, 1), db::OraDate(QDate(2024, 2, 29), 3600));
  // 31 January minus two months lands in November, which has 30 days; the day is cut to the 30th
  // instead of running over into December.
  EXPECT_EQ(db::oraAddMonths(d, -2), db::OraDate(QDate(2023, 11, 30), 3600));
  EXPECT_EQ(db::oraLastDay(db::OraDate(QDate(2024, 4, 3), 5)), db::OraDate(QDate(2024, 4, 30), 5));
  // One and a half days after 31 January 01:00 is 1 February 13:00: the half day adds 43200
  // seconds to the 3600 already there.
  EXPECT_EQ(db::oraAddDays(d, 1.5), db::OraDate(QDate(2024, 2, 1), 3600 + 43200));
  // The result is the first date minus the second: midnight of 1 February less 31 January 01:00 is
  // 23 hours, or about 0.9583 days.
  EXPECT_DOUBLE_EQ(db::oraDaysBetween(db::OraDate(QDate(2024, 2, 1), 0), d), 1.0 - 3600.0 / 86400.0);
  EXPECT_EQ(db::oraTruncDate(d, QStringLiteral("yyyy")), db::OraDate(QDate(2024, 1, 1), 0));
  // Without a unit the date rounds to the nearest day; 01:00 is before noon, so it falls back to
  // midnight of the same day.
  EXPECT_EQ(db::oraRoundDate(d), db::OraDate(QDate(2024, 1, 31), 0));
  // NaN names no number of days, and converting it to an integer is undefined in C++, so the
  // helper has to throw instead of returning a date.
  EXPECT_THROW(db::oraAddDays(d, std::nan("")), db::Error);
  EXPECT_THROW(db::oraTruncDate(d, QStringLiteral("ZZ")), db::Error);
}

// ---------------------------------------------------------------------------------------------
// The same vectors through the database layer, on a plant file and on a plant server.
//
// A date written as text ('2024-03-05 14:07:09', the form a plant file stores) becomes a date
// literal, TO_DATE('...', 'YYYY-MM-DD HH24:MI:SS'), so that both backends get a real date; results
// are compared by value (a number as a number, a date as a date, text as text). An error case
// must raise an error on both; on the file its message is the one in the table.

// Cases that exercise the plant file's own storage or internals, not the Oracle dialect: binary
// literals, text that only the file reads as a date or a number where Oracle would want TO_DATE
// or TO_NUMBER, and the file's own limits.
bool onlyOnTheFile(const std::string& expr) {
  // Each entry is looked for anywhere in the expression, before its dates are rewritten. Some are
  // whole calls and others only their beginning, such as "ADD_MONTHS(5,", so a new vector that
  // happens to contain one of them is skipped on the server as well.
  static const char* const internal[] = {"x'", "TO_DATE('2024-03-05 14:07:09', 'DD/MM/YYYY')",
                                         "TO_DATE('2024-03-05 14:07')", "TO_CHAR('12.5'", "TO_CHAR('abc', '999')",
                                         "TRUNC('12.7')", "TRUNC('abc')", "ADD_MONTHS('x'", "ADD_MONTHS(5,",
                                         "MOD('10', '3')", "GREATEST(1, '10', 2)", "GREATEST('1', 10)", "GREATEST(1, 'x')",
                                         "DECODE('1', 1", "DECODE(1, '1'", "DECODE('a', 1", "RPAD('a', 'x')", "ABS('x')",
                                         "TO_DATE(20240305", "'tomorrow'"};
  for (const char* i : internal)
    if (expr.find(i) != std::string::npos) return true;
  return false;
}

// Where the server's function pack still differs from Oracle (and from the file): each case is
// named here with the reason it cannot reach the station, skipped on the server and listed in
// the test output.
const char* serverGap(const std::string& expr) {
  // Each pair holds a piece of the expression and the reason printed with the skip. A piece can
  // cover several vectors: "9999-12-" matches both the ADD_MONTHS and the ROUND case at the end of
  // the calendar. Keep the pieces long enough not to hide vectors that the server does handle.
  static const std::pair<const char*, const char*> gaps[] = {
      // A bare NULL literal has no type; the server cannot choose among the overloads. Station and
      // layout SQL write the number of places, the length and the position as numbers.
      {"TRUNC(5, NULL)", "an untyped NULL as the number of places (written as a number in station SQL)"},
      {"RPAD('a', NULL)", "an untyped NULL as the length (written as a number in station SQL)"},
      {"SUBSTR('ABC', NULL)", "an untyped NULL as the position (written as a number in station SQL)"},
      // TRIM is the server's own syntax, which no function of the pack can take over.
      {"TRIM(12)", "TRIM of a number (station and layout SQL trim texts)"},
      // Format models and limits the server's own functions do not check; the station's models
      // are decimal (9, 0, D, G, FM) and its dates real ones.
      {"TO_CHAR(123, 'XX')", "hexadecimal format model (not used by station or layout SQL)"},
      {"'DD/ZZ'", "an unknown date format element is copied, not refused (an error case only)"},
      {"TO_NUMBER('1234', '99')", "a number longer than its format is cut, not refused (an error case only)"},
      {"RPAD('a', 100000)", "no length limit on the server (an error case only)"},
      {"ABS(-9223372036854775808)", "the literal is a 64-bit integer on the server (no such quantity)"},
      {"9999-12-", "dates past the year 9999 are not refused (no such date in production)"},
      {"ORA_DATE_ADD('0001-01-01 00:00:00', -1)", "dates before the year 1 are not refused (no such date)"},
  };
  // The first matching entry supplies the reason. It points to a string literal, so the caller may
  // keep it; a null result means the vector has to pass on the server.
  for (const auto& [pattern, reason] : gaps)
    if (expr.find(pattern) != std::string::npos) return reason;
  return nullptr;
}

// Rewrites each quoted date in the expression and copies everything else unchanged:
// LAST_DAY('2023-02-10') becomes LAST_DAY(TO_DATE('2023-02-10 00:00:00', 'YYYY-MM-DD
// HH24:MI:SS')).
QString withDateLiterals(const QString& expr) {
  // The quotes are part of the pattern, so only a literal that is a date from end to end matches.
  // '05/03/2024' stays as it is, and so does '2024-03-05 14:07', whose time has no seconds.
  static const QRegularExpression date(QStringLiteral("'(\\d{4}-\\d\\d-\\d\\d)( \\d\\d:\\d\\d:\\d\\d)?'"));
  QString out;
  qsizetype at = 0;
  for (auto it = date.globalMatch(expr); it.hasNext();) {
    const auto m = it.next();
    out += expr.mid(at, m.capturedStart() - at);
    // The second capture includes the blank before the time, so the two parts are joined without a
    // separator and the midnight default starts with a blank too.
    out += QStringLiteral("TO_DATE('%1%2', 'YYYY-MM-DD HH24:MI:SS')")
               .arg(m.captured(1), m.captured(2).isEmpty() ? QStringLiteral(" 00:00:00") : m.captured(2));
    at = m.capturedEnd();
  }
  // Adds the text after the last date; when no date was found, at is still 0 and the whole
  // expression comes back.
  return out + expr.mid(at);
}

// Turns a table entry into the form that comparable() gives for a value read through the layer.
// The integer and real prefixes merge into one, so i:2 and r:2 both become n:2, because the
// backends may return the same quantity in different types. NULL and ordinary text pass through
// unchanged.
std::string comparableExpected(const std::string& e) {
  static const QRegularExpression date(QStringLiteral("^'(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)'$"));
  if (e.rfind("i:", 0) == 0 || e.rfind("r:", 0) == 0)
    return "n:" + QString::number(std::stod(e.substr(2)), 'g', 15).toStdString();
  const auto m = date.match(QString::fromStdString(e));
  if (m.hasMatch()) return "d:" + m.captured(1).toStdString();
  return e;
}

class FunctionsOnBackends : public ::testing::TestWithParam<std::tuple<Backend, Case>> {
 protected:
  // Runs once after the last case of the suite, so the plants are shared by the vectors and
  // released before the program ends, not set up again for each one.
  static void TearDownTestSuite() { plants().clear(); }
};

// Sends one vector through the connection of a plant, as application SQL would go. The skips apply
// to the server alone; on the file every vector has to pass.
TEST_P(FunctionsOnBackends, GiveOracleResults) {
  const auto& [backend, c] = GetParam();
  if (backend == Backend::Server) {
    if (onlyOnTheFile(c.expr)) GTEST_SKIP() << "a plant file's own storage form";
    if (const char* gap = serverGap(c.expr)) GTEST_SKIP() << "known difference on the server: " << gap;
  }
  // FROM DUAL is the Oracle form for a query without a table, so both backends must accept it. The
  // table text is decoded as UTF-8 because some vectors hold accented letters.
  const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(withDateLiterals(QString::fromUtf8(c.expr)));
  const std::string expected = c.expected;
  std::string got;
  // Only the layer's own error type becomes an "error:" text. Any other exception leaves the test
  // body and GoogleTest reports it as a failure, even where an error is expected.
  try {
    got = comparable(plantOf(backend).connection().selectValue(sql));
  } catch (const db::Error& e) {
    got = "error: " + e.message().toStdString();
  }
  if (expected.rfind("error:", 0) == 0) {
    EXPECT_EQ(got.rfind("error:", 0), 0u) << sql.toStdString() << " gave " << got;
    // substr(7) drops the seven characters of "error: ", and the rest may stand anywhere in the
    // message, so text added around it does no harm. The server words its errors differently, so
    // there it only has to fail.
    if (backend == Backend::File) EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << sql.toStdString() << " gave " << got;
  } else {
    EXPECT_EQ(got, comparableExpected(expected)) << sql.toStdString();
  }
}

// Pairs every vector of the six tables with both backends, all file cases first. A new table
// reaches the backends only once it is added here.
std::vector<std::tuple<Backend, Case>> everyVector() {
  std::vector<std::tuple<Backend, Case>> all;
  for (const Backend b : {Backend::File, Backend::Server}) {
    // The tables are arrays of different lengths; taking them as const auto& keeps the array type,
    // which the loop needs to find the end.
    auto add = [&](const auto& table) {
      for (const Case& c : table) all.emplace_back(b, c);
    };
    add(kNullAndChoice), add(kConversions), add(kTruncAndRound), add(kStrings), add(kNumbers), add(kDates);
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Vectors, FunctionsOnBackends, ::testing::ValuesIn(everyVector()),
                         [](const auto& i) {
                           // The same expression occurs once per backend, so the backend's name
                           // goes in front; it also lets a test filter pick one backend.
                           return testing_support::backendName(std::get<0>(i.param)) + "_" +
                                  test_support::nomeDeCaso(std::get<1>(i.param).expr, i.index);
                         });

}  // namespace
