// The Oracle function pack on a SQLite connection: NULL rules, conversions, strings, numbers,
// dates and error messages, checked through SELECT statements.
#include "platform/db/error.h"
#include "platform/db/oracle_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <string>
#include "support/nome_caso.h"

namespace {

// Runs SQL on a fresh in-memory database with the pack registered; the clock reads 2024-06-15 10:00.
class OracleSql {
 public:
  OracleSql() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open an in-memory database");
    db::registerOracleFunctions(db_, [] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
  }
  ~OracleSql() { sqlite3_close(db_); }
  OracleSql(const OracleSql&) = delete;
  OracleSql& operator=(const OracleSql&) = delete;

  void exec(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    if (rc != SQLITE_OK) throw std::runtime_error(message);
  }

  // The first column of the first row of "SELECT <expr>" as "NULL", "i:5", "r:1.5", "'text'" or
  // "error: <message>".
  std::string eval(const std::string& expr, const std::string& from = {}) {
    const std::string sql = "SELECT " + expr + (from.empty() ? "" : " FROM " + from);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "error: " + std::string(sqlite3_errmsg(db_));
    std::string out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      switch (sqlite3_column_type(st, 0)) {
        case SQLITE_NULL: out = "NULL"; break;
        case SQLITE_INTEGER: out = "i:" + std::to_string(sqlite3_column_int64(st, 0)); break;
        case SQLITE_FLOAT: {
          char buf[64];
          const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(st, 0));
          out = "r:" + std::string(buf, r.ptr);
          break;
        }
        default:
          out = "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(st, 0))) + "'";
      }
    } else {
      out = rc == SQLITE_DONE ? "no row" : "error: " + std::string(sqlite3_errmsg(db_));
    }
    sqlite3_finalize(st);
    return out;
  }

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

struct Case {
  const char* expr;
  const char* expected;   // "error: ..." matches an error message that starts with it
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.expr; }

class Functions : public ::testing::TestWithParam<Case> {
 protected:
  OracleSql sql_;
};

TEST_P(Functions, GiveOracleResults) {
  const Case& c = GetParam();
  const std::string got = sql_.eval(c.expr);
  const std::string expected = c.expected;
  if (expected.rfind("error:", 0) == 0)
    EXPECT_EQ(got.substr(0, expected.size()), expected) << c.expr << " gave " << got;
  else
    EXPECT_EQ(got, expected) << c.expr;
}

INSTANTIATE_TEST_SUITE_P(
    NullAndChoice, Functions,
    ::testing::Values(Case{"NVL(NULL, 'x')", "'x'"}, Case{"NVL('', 'x')", "'x'"}, Case{"NVL('a', 'x')", "'a'"},
                      Case{"NVL(NULL, NULL)", "NULL"}, Case{"NVL(NULL, '')", "NULL"}, Case{"NVL(5, 0)", "i:5"},
                      Case{"NVL(NULL, 2.5)", "r:2.5"}, Case{"NVL2(NULL, 'a', 'b')", "'b'"}, Case{"NVL2(0, 'a', 'b')", "'a'"},
                      Case{"NVL2('', 'a', 'b')", "'b'"},
                      Case{"DECODE(1, 1, 'one', 2, 'two')", "'one'"}, Case{"DECODE(2, 1, 'one', 2, 'two')", "'two'"},
                      Case{"DECODE(3, 1, 'one', 2, 'two')", "NULL"}, Case{"DECODE(3, 1, 'one', 'other')", "'other'"},
                      Case{"DECODE(NULL, 1, 'one', NULL, 'null', 'other')", "'null'"},
                      Case{"DECODE('', NULL, 'null')", "'null'"}, Case{"DECODE(1, NULL, 'null', 'other')", "'other'"},
                      Case{"DECODE('1', 1, 'num')", "'num'"}, Case{"DECODE(1, '1', 'txt')", "'txt'"},
                      Case{"DECODE(2.0, 2, 'two')", "'two'"}, Case{"DECODE('a', 'A', 'upper', 'a', 'lower')", "'lower'"},
                      Case{"DECODE('a', 1, 'x')", "error: DECODE: 'a' is not a number"},
                      Case{"DECODE(1, 1)", "error: DECODE: at least three arguments"},
                      Case{"GREATEST(1, 5, 3)", "i:5"}, Case{"GREATEST(1, NULL, 3)", "NULL"}, Case{"LEAST(4, 2.5, 3)", "r:2.5"},
                      Case{"GREATEST(1, '10', 2)", "i:10"}, Case{"GREATEST('1', 10)", "'10'"},
                      Case{"LEAST('b', 'a', 'c')", "'a'"}, Case{"GREATEST('2024-03-05 10:00:00', '2024-12-01 00:00:00')", "'2024-12-01 00:00:00'"},
                      Case{"GREATEST(1, 'x')", "error: GREATEST: 'x' is not a number"}, Case{"GREATEST()", "error: GREATEST: at least one"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

INSTANTIATE_TEST_SUITE_P(
    Conversions, Functions,
    ::testing::Values(
        Case{"TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "'1.234,50'"},
        Case{"TO_CHAR(12345.345, '99,999,999.99')", "'     12,345.35'"},
        Case{"TRIM(TO_CHAR(1234.5, '999G990D00', 'NLS_NUMERIC_CHARACTERS='',.'''))", "'1.234,50'"},
        Case{"RPAD(TRIM(TO_CHAR(3.5, '990D000', 'NLS_NUMERIC_CHARACTERS='',.''')), 10)", "'3,500     '"},
        Case{"TO_CHAR(0.5)", "'.5'"}, Case{"TO_CHAR(12)", "'12'"}, Case{"TO_CHAR(-0.25)", "'-.25'"},
        Case{"TO_CHAR(0.1 + 0.2)", "'.3'"}, Case{"TO_CHAR(123, 'XX')", "' 7B'"},
        Case{"TO_CHAR('2024-03-05 14:07:09', 'DD/MM/YYYY HH24:MI')", "'05/03/2024 14:07'"},
        Case{"TO_CHAR('2024-03-05 14:07:09', 'Dy, DD Mon YYYY')", "'Tue, 05 Mar 2024'"},
        Case{"TO_CHAR('2024-03-05', 'DD/MM/YYYY')", "'05/03/2024'"},
        Case{"TO_CHAR('2024-03-05 14:07:09')", "'2024-03-05 14:07:09'"}, Case{"TO_CHAR('abc')", "'abc'"},
        Case{"TO_CHAR('12.5', '990D00')", "'  12.50'"}, Case{"TO_CHAR(NULL, '999')", "NULL"}, Case{"TO_CHAR('')", "NULL"},
        Case{"TO_CHAR(5, NULL)", "NULL"}, Case{"TO_CHAR(5, '9', NULL)", "NULL"},
        Case{"TO_CHAR('abc', '999')", "error: TO_CHAR: 'abc' is neither a number nor a date"},
        Case{"TO_CHAR(5, '9.9.9')", "error: TO_CHAR: invalid number format model '9.9.9'"},
        Case{"TO_CHAR('2024-03-05 14:07:09', 'DD/ZZ')", "error: TO_CHAR: invalid date format 'DD/ZZ'"},
        Case{"TO_CHAR(x'00', '9')", "error: TO_CHAR: a binary value"},
        Case{"TO_CHAR(1, '9', 'NLS_NUMERIC_CHARACTERS=''.''')", "error: TO_CHAR: NLS_NUMERIC_CHARACTERS needs"},
        Case{"TO_CHAR(9223372036854775807)", "'9223372036854775807'"},
        Case{"TO_DATE('05/03/2024', 'DD/MM/YYYY')", "'2024-03-05 00:00:00'"},
        Case{"TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI')", "'2024-03-05 14:07:00'"},
        Case{"TO_DATE('10:30', 'HH24:MI')", "'2024-06-01 10:30:00'"},   // year and month of the database clock
        Case{"TO_DATE(20240305, 'YYYYMMDD')", "'2024-03-05 00:00:00'"},
        Case{"TO_DATE('2024-03-05 14:07:09', 'DD/MM/YYYY')", "'2024-03-05 00:00:00'"},
        Case{"TO_DATE('2024-03-05 14:07')", "'2024-03-05 14:07:00'"}, Case{"TO_DATE('')", "NULL"},
        Case{"TO_DATE(NULL, 'DD/MM/YYYY')", "NULL"}, Case{"TO_DATE('05/03/2024', NULL)", "NULL"},
        Case{"TO_DATE('31/02/2024', 'DD/MM/YYYY')", "error: TO_DATE: date not valid for month specified"},
        Case{"TO_DATE('05/03/2024', 'DD/MM/YYYY', 'NLS_DATE_LANGUAGE=GERMAN')", "error: TO_DATE: date language GERMAN"},
        Case{"TO_NUMBER('1.234,50', '9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "r:1234.5"},
        Case{"TO_NUMBER('42')", "i:42"}, Case{"TO_NUMBER(' -12.50 ')", "r:-12.5"}, Case{"TO_NUMBER(7)", "i:7"},
        Case{"TO_NUMBER(2.5)", "r:2.5"}, Case{"TO_NUMBER('')", "NULL"}, Case{"TO_NUMBER(NULL)", "NULL"},
        Case{"TO_NUMBER('<12>', '99PR')", "i:-12"},
        Case{"TO_NUMBER('abc')", "error: TO_NUMBER: invalid number 'abc'"},
        Case{"TO_NUMBER('1234', '99')", "error: TO_NUMBER: '1234' does not match the format '99'"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

INSTANTIATE_TEST_SUITE_P(
    TruncAndRound, Functions,
    ::testing::Values(
        Case{"TRUNC(15.79, 1)", "r:15.7"}, Case{"TRUNC(15.79)", "i:15"}, Case{"TRUNC(-15.79)", "i:-15"},
        Case{"TRUNC(1579, -2)", "i:1500"}, Case{"TRUNC(-1579, -2)", "i:-1500"}, Case{"TRUNC(1579, 2)", "i:1579"},
        Case{"TRUNC(15.79, -1)", "i:10"}, Case{"TRUNC(15.79, 1.9)", "r:15.7"}, Case{"TRUNC('12.7')", "i:12"},
        Case{"TRUNC(5, NULL)", "NULL"}, Case{"TRUNC(NULL)", "NULL"},
        Case{"TRUNC('abc')", "error: TRUNC: 'abc' is neither a number nor a date"},
        Case{"TRUNC('2024-03-05 14:07:09')", "'2024-03-05 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'MM')", "'2024-03-01 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'mon')", "'2024-03-01 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'YYYY')", "'2024-01-01 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'DD')", "'2024-03-05 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'HH')", "'2024-03-05 14:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'HH24')", "'2024-03-05 14:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'MI')", "'2024-03-05 14:07:00'"},
        Case{"TRUNC('2024-05-20 14:07:09', 'Q')", "'2024-04-01 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'IW')", "'2024-03-04 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'DAY')", "'2024-03-03 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'WW')", "'2024-03-04 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'CC')", "'2001-01-01 00:00:00'"},
        Case{"TRUNC('2021-01-01 14:07:09', 'IYYY')", "'2019-12-30 00:00:00'"},
        Case{"TRUNC('2024-03-05 14:07:09', 'XX')", "error: TRUNC: date format 'XX' is not valid"},
        Case{"ROUND(2.5)", "i:3"}, Case{"ROUND(-2.5)", "i:-3"}, Case{"ROUND(1.005, 2)", "r:1.01"},
        Case{"ROUND(2.675, 2)", "r:2.68"}, Case{"ROUND(15.193, 1)", "r:15.2"}, Case{"ROUND(1250, -2)", "i:1300"},
        Case{"ROUND(-1250, -2)", "i:-1300"}, Case{"ROUND(1249, -2)", "i:1200"}, Case{"ROUND(15.193, -1)", "i:20"},
        Case{"ROUND(9223372036854775807, -1)", "r:9223372036854775808"}, Case{"ROUND(7, -30)", "i:0"},
        Case{"ROUND('2024-03-05 14:07:09')", "'2024-03-06 00:00:00'"},
        Case{"ROUND('2024-03-05 11:59:59')", "'2024-03-05 00:00:00'"},
        Case{"ROUND('2024-03-16 00:00:00', 'MM')", "'2024-04-01 00:00:00'"},
        Case{"ROUND('2024-03-15 23:00:00', 'MM')", "'2024-03-01 00:00:00'"},
        Case{"ROUND('2024-07-01 00:00:00', 'YYYY')", "'2025-01-01 00:00:00'"},
        Case{"ROUND('2024-03-05 14:29:59', 'HH')", "'2024-03-05 14:00:00'"},
        Case{"ROUND('2024-03-05 14:30:00', 'HH')", "'2024-03-05 15:00:00'"},
        Case{"ROUND('2024-03-05 23:59:30', 'MI')", "'2024-03-06 00:00:00'"},
        Case{"ROUND('2024-05-16 00:00:00', 'Q')", "'2024-07-01 00:00:00'"},
        Case{"ROUND('2024-05-15 00:00:00', 'Q')", "'2024-04-01 00:00:00'"},
        Case{"ROUND('2024-03-07 12:00:00', 'IW')", "'2024-03-11 00:00:00'"},
        Case{"ROUND('2024-03-07 11:59:59', 'IW')", "'2024-03-04 00:00:00'"},
        Case{"ROUND('9999-12-31 12:00:00')", "error: ROUND: the resulting date is outside"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

INSTANTIATE_TEST_SUITE_P(
    Strings, Functions,
    ::testing::Values(
        Case{"RPAD('abc', 5)", "'abc  '"}, Case{"RPAD('abcdef', 3)", "'abc'"}, Case{"RPAD('ab', 5, 'xy')", "'abxyx'"},
        Case{"LPAD('ab', 5, 'xy')", "'xyxab'"}, Case{"LPAD('abcdef', 3)", "'abc'"}, Case{"LPAD('7', 4, '0')", "'0007'"},
        Case{"RPAD(NULL, 3)", "NULL"}, Case{"RPAD('', 3)", "NULL"}, Case{"RPAD('a', 0)", "NULL"},
        Case{"RPAD('a', -2)", "NULL"}, Case{"RPAD('a', 3, '')", "NULL"}, Case{"RPAD('a', NULL)", "NULL"},
        Case{"RPAD('ação', 6, '*')", "'ação**'"}, Case{"RPAD('ação', 2)", "'aç'"}, Case{"RPAD(12.5, 6)", "'12.5  '"},
        Case{"RPAD('a', 2.9)", "'a '"}, Case{"RPAD('a', 'x')", "error: RPAD: 'x' is not a number"},
        Case{"RPAD('a', 100000)", "error: RPAD: length 100000"},
        Case{"TRIM('  a b  ')", "'a b'"}, Case{"TRIM('   ')", "NULL"}, Case{"TRIM(NULL)", "NULL"}, Case{"TRIM(12)", "'12'"},
        Case{"TRIM(TO_CHAR(5, '999'))", "'5'"}, Case{"LTRIM('xxaxx', 'x')", "'axx'"}, Case{"RTRIM('xxaxx', 'x')", "'xxa'"},
        Case{"LTRIM('  a ')", "'a '"}, Case{"RTRIM(' a  ')", "' a'"}, Case{"RTRIM('xyx', 'xy')", "NULL"},
        Case{"LTRIM('ab', NULL)", "NULL"}, Case{"LTRIM('0012300', '0')", "'12300'"},
        Case{"INSTR('CORPORATE FLOOR', 'OR')", "i:2"}, Case{"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "i:14"},
        Case{"INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "i:2"}, Case{"INSTR('abcabc', 'c', -1)", "i:6"},
        Case{"INSTR('abcabc', 'c', -2)", "i:3"}, Case{"INSTR('abc', 'z')", "i:0"}, Case{"INSTR('abc', 'b', 0)", "i:0"},
        Case{"INSTR('abc', 'b', 9)", "i:0"}, Case{"INSTR('abc', 'b', -9)", "i:0"}, Case{"INSTR('abc', '')", "NULL"},
        Case{"INSTR(NULL, 'a')", "NULL"}, Case{"INSTR('aaaa', 'aa', 1, 2)", "i:2"}, Case{"INSTR('ação', 'ã')", "i:3"},
        Case{"INSTR('abc', 'b', 1, 0)", "error: INSTR: occurrence must be greater than zero"},
        Case{"SUBSTR('ABCDEFG', 3, 4)", "'CDEF'"}, Case{"SUBSTR('ABCDEFG', -5, 4)", "'CDEF'"},
        Case{"SUBSTR('ABCDEFG', 0, 2)", "'AB'"}, Case{"SUBSTR('ABCDEFG', 5)", "'EFG'"}, Case{"SUBSTR('ABC', 5)", "NULL"},
        Case{"SUBSTR('ABC', 2, 0)", "NULL"}, Case{"SUBSTR('ABC', 2, -1)", "NULL"}, Case{"SUBSTR('ABC', -5)", "NULL"},
        Case{"SUBSTR('ABC', 2, 99)", "'BC'"}, Case{"SUBSTR('ação', 2, 2)", "'çã'"}, Case{"SUBSTR(12345, 2, 3)", "'234'"},
        Case{"SUBSTR('ABC', 1.9)", "'ABC'"}, Case{"SUBSTR(NULL, 1)", "NULL"}, Case{"SUBSTR('ABC', NULL)", "NULL"},
        Case{"LENGTH('ação')", "i:4"}, Case{"LENGTH('')", "NULL"}, Case{"LENGTH(NULL)", "NULL"}, Case{"LENGTH(0.5)", "i:2"},
        Case{"LENGTH(x'0102')", "i:2"}, Case{"UPPER('ação é')", "'AÇÃO É'"}, Case{"LOWER('ÁGUA Ç')", "'água ç'"},
        Case{"UPPER('')", "NULL"}, Case{"UPPER(NULL)", "NULL"},
        Case{"INITCAP('joão da SILVA-pereira 2ª')", "'João Da Silva-Pereira 2ª'"}, Case{"INITCAP('ÉDEN')", "'Éden'"},
        Case{"REPLACE('abcabc', 'b', 'X')", "'aXcaXc'"}, Case{"REPLACE('abcabc', 'b')", "'acac'"},
        Case{"REPLACE('abc', NULL, 'x')", "'abc'"}, Case{"REPLACE('abc', '', 'x')", "'abc'"},
        Case{"REPLACE('aaa', 'a')", "NULL"}, Case{"REPLACE(NULL, 'a', 'b')", "NULL"}, Case{"REPLACE('abc', 'b', NULL)", "'ac'"},
        Case{"CONCAT('a', NULL)", "'a'"}, Case{"CONCAT(NULL, 'b')", "'b'"}, Case{"CONCAT(NULL, NULL)", "NULL"},
        Case{"CONCAT('', '')", "NULL"}, Case{"CONCAT('a', 'b')", "'ab'"}, Case{"CONCAT('x', 0.5)", "'x.5'"},
        Case{"CHR(65)", "'A'"}, Case{"CHR(233)", "'é'"}, Case{"CHR(128)", "'€'"}, Case{"CHR(13) || CHR(10)", "'\r\n'"},
        Case{"CHR(256)", "error: CHR: character code 256"}, Case{"CHR(-1)", "error: CHR: character code -1"},
        Case{"ASCII('A')", "i:65"}, Case{"ASCII('é')", "i:233"}, Case{"ASCII('€uro')", "i:128"}, Case{"ASCII('')", "NULL"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

INSTANTIATE_TEST_SUITE_P(
    Numbers, Functions,
    ::testing::Values(Case{"MOD(11, 4)", "i:3"}, Case{"MOD(-11, 4)", "i:-3"}, Case{"MOD(11, -4)", "i:3"},
                      Case{"MOD(11, 0)", "i:11"}, Case{"MOD(-9223372036854775808, -1)", "i:0"}, Case{"MOD(5.5, 2)", "r:1.5"},
                      Case{"MOD(1, 0.1)", "r:0"}, Case{"MOD('10', '3')", "i:1"}, Case{"MOD(NULL, 3)", "NULL"},
                      Case{"FLOOR(2.7)", "i:2"}, Case{"FLOOR(-2.1)", "i:-3"}, Case{"FLOOR(5)", "i:5"}, Case{"CEIL(2.1)", "i:3"},
                      Case{"CEIL(-2.7)", "i:-2"}, Case{"CEIL(1e300)", "r:1e+300"}, Case{"SIGN(-3.2)", "i:-1"},
                      Case{"SIGN(0)", "i:0"}, Case{"SIGN(7)", "i:1"}, Case{"POWER(2, 10)", "i:1024"},
                      Case{"POWER(-2, 3)", "i:-8"}, Case{"POWER(-1, 7)", "i:-1"}, Case{"POWER(2, -1)", "r:0.5"},
                      Case{"POWER(2, 64)", "r:18446744073709551616"}, Case{"POWER(9, 0.5)", "r:3"},
                      Case{"POWER(-8, 0.5)", "error: POWER: a negative base needs an integer exponent"},
                      Case{"POWER(0, -1)", "error: POWER: zero cannot be raised"},
                      Case{"POWER(10, 400)", "error: POWER: numeric overflow"}, Case{"ABS(-5)", "i:5"},
                      Case{"ABS(-2.5)", "r:2.5"}, Case{"ABS(-9223372036854775808)", "r:9223372036854775808"},
                      Case{"ABS('x')", "error: ABS: 'x' is not a number"}, Case{"ABS(NULL)", "NULL"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

INSTANTIATE_TEST_SUITE_P(
    Dates, Functions,
    ::testing::Values(
        Case{"ADD_MONTHS('2024-01-31 10:00:00', 1)", "'2024-02-29 10:00:00'"},
        Case{"ADD_MONTHS('2024-02-29 00:00:00', 1)", "'2024-03-31 00:00:00'"},
        Case{"ADD_MONTHS('2024-03-30 00:00:00', -1)", "'2024-02-29 00:00:00'"},
        Case{"ADD_MONTHS('2024-01-15 08:30:00', -13)", "'2022-12-15 08:30:00'"},
        Case{"ADD_MONTHS('2024-01-15 00:00:00', 1.9)", "'2024-02-15 00:00:00'"},
        Case{"ADD_MONTHS('2024-01-15 00:00:00', 24)", "'2026-01-15 00:00:00'"},
        Case{"ADD_MONTHS(NULL, 1)", "NULL"}, Case{"ADD_MONTHS('x', 1)", "error: ADD_MONTHS: 'x' is not a date"},
        Case{"ADD_MONTHS(5, 1)", "error: ADD_MONTHS: argument 1 is not a date"},
        Case{"ADD_MONTHS('9999-12-01 00:00:00', 1)", "error: ADD_MONTHS: the resulting date is outside"},
        Case{"LAST_DAY('2024-02-10 13:45:00')", "'2024-02-29 13:45:00'"},
        Case{"LAST_DAY('2023-02-10')", "'2023-02-28 00:00:00'"}, Case{"LAST_DAY(NULL)", "NULL"},
        Case{"MONTHS_BETWEEN('2024-03-31 00:00:00', '2024-02-29 10:00:00')", "r:1"},
        Case{"MONTHS_BETWEEN('2024-03-15', '2024-01-15')", "r:2"},
        Case{"MONTHS_BETWEEN('1995-02-02', '1995-01-01')", "r:1.032258064516129"},
        Case{"MONTHS_BETWEEN('1995-01-01', '1995-02-02')", "r:-1.032258064516129"},
        Case{"ORA_DATE_ADD('2024-03-05 14:07:09', 1)", "'2024-03-06 14:07:09'"},
        Case{"ORA_DATE_ADD('2024-03-05 14:07:09', 0.5)", "'2024-03-06 02:07:09'"},
        Case{"ORA_DATE_ADD('2024-03-05 14:07:09', -1/24.0)", "'2024-03-05 13:07:09'"},
        Case{"ORA_DATE_ADD('2024-12-31 23:59:59', 1/86400.0)", "'2025-01-01 00:00:00'"},
        Case{"ORA_DATE_ADD('2024-03-01 00:00:00', -1)", "'2024-02-29 00:00:00'"},
        Case{"ORA_DATE_ADD('2024-03-05', '2')", "'2024-03-07 00:00:00'"}, Case{"ORA_DATE_ADD(NULL, 1)", "NULL"},
        Case{"ORA_DATE_ADD('0001-01-01 00:00:00', -1)", "error: ORA_DATE_ADD: the resulting date is outside"},
        Case{"ORA_DATE_ADD('2024-03-05', 'x')", "error: ORA_DATE_ADD: 'x' is not a number"},
        Case{"ORA_DATE_DIFF('2024-03-06 12:00:00', '2024-03-05 00:00:00')", "r:1.5"},
        Case{"ORA_DATE_DIFF('2024-03-05', '2024-03-06')", "r:-1"}, Case{"ORA_DATE_DIFF('2024-03-05', NULL)", "NULL"},
        Case{"ORA_DATE_DIFF('2024-03-05', 'tomorrow')", "error: ORA_DATE_DIFF: 'tomorrow' is not a date"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

INSTANTIATE_TEST_SUITE_P(Arity, Functions,
                         ::testing::Values(Case{"RPAD('a')", "error: wrong number of arguments to function RPAD()"},
                                           Case{"TO_CHAR(1, '9', '', 4)", "error: wrong number of arguments to function TO_CHAR()"},
                                           Case{"NVL(1)", "error: wrong number of arguments to function NVL()"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.expr, i.index); });

// Values from table columns, as the layout renderer and the station queries use them.
TEST(FunctionsOnTables, FormatStoredDatesAndNumbers) {
  OracleSql sql;
  sql.exec("CREATE TABLE box (id INTEGER, weight NUMBER, made DATE, code TEXT);"
           "INSERT INTO box VALUES (1, 12.345, '2024-03-05 14:07:09', 'A1'),"
           "                       (2, 0.5, '2024-03-06 06:00:00', NULL),"
           "                       (3, NULL, NULL, '');");
  EXPECT_EQ(sql.eval("group_concat(TO_CHAR(weight, 'FM999G990D000', 'NLS_NUMERIC_CHARACTERS='',.'''), '|')", "box"),
            "'12,345|0,500'");
  EXPECT_EQ(sql.eval("group_concat(TO_CHAR(made, 'DD/MM/YY HH24:MI'), '|')", "box"), "'05/03/24 14:07|06/03/24 06:00'");
  EXPECT_EQ(sql.eval("group_concat(NVL(code, '-'), '|')", "box"), "'A1|-|-'");
  EXPECT_EQ(sql.eval("count(*)", "box WHERE TRUNC(made) = TO_DATE('05/03/2024', 'DD/MM/YYYY')"), "i:1");
  EXPECT_EQ(sql.eval("sum(DECODE(code, NULL, 1, 0))", "box"), "i:2");
  EXPECT_EQ(sql.eval("max(ORA_DATE_DIFF(made, '2024-03-05'))", "box"), "r:1.25");
}

TEST(FunctionsRegistration, NeedsAConnectionAndUsesTheMachineClockByDefault) {
  EXPECT_THROW(db::registerOracleFunctions(nullptr), db::Error);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  db::registerOracleFunctions(raw);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT TO_DATE('01', 'DD')", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const QString got = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(raw);
  const QDate today = QDate::currentDate();
  EXPECT_EQ(got, QStringLiteral("%1-%2-01 00:00:00").arg(today.year(), 4, 10, QLatin1Char('0')).arg(today.month(), 2, 10, QLatin1Char('0')));
}

TEST(FunctionsDateArithmetic, CppHelpersMatchTheSqlFunctions) {
  const db::OraDate d(QDate(2024, 1, 31), 3600);
  EXPECT_EQ(db::oraAddMonths(d, 1), db::OraDate(QDate(2024, 2, 29), 3600));
  EXPECT_EQ(db::oraAddMonths(d, -2), db::OraDate(QDate(2023, 11, 30), 3600));
  EXPECT_EQ(db::oraLastDay(db::OraDate(QDate(2024, 4, 3), 5)), db::OraDate(QDate(2024, 4, 30), 5));
  EXPECT_EQ(db::oraAddDays(d, 1.5), db::OraDate(QDate(2024, 2, 1), 3600 + 43200));
  EXPECT_DOUBLE_EQ(db::oraDaysBetween(db::OraDate(QDate(2024, 2, 1), 0), d), 1.0 - 3600.0 / 86400.0);
  EXPECT_EQ(db::oraTruncDate(d, QStringLiteral("yyyy")), db::OraDate(QDate(2024, 1, 1), 0));
  EXPECT_EQ(db::oraRoundDate(d), db::OraDate(QDate(2024, 1, 31), 0));
  EXPECT_THROW(db::oraAddDays(d, std::nan("")), db::Error);
  EXPECT_THROW(db::oraTruncDate(d, QStringLiteral("ZZ")), db::Error);
}

}  // namespace
