// Oracle conversions in C++: number and date format models, TO_NUMBER and TO_DATE.
#include "platform/db/error.h"
#include "platform/db/oracle_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "support/nome_caso.h"
#include "vectors_on_backends.h"

#include <tuple>
#include <vector>

namespace {

using db::OraDate;



// The first character between the quotes is the decimal mark and the second the group separator,
// so this text makes a comma the decimal point and a dot the thousands mark.
const QString kCommaDecimal = QStringLiteral("NLS_NUMERIC_CHARACTERS=',.'");

// Runs f and returns the message of the db::Error it raises ("" when it raises none).
template <typename F>
std::string errorOf(F&& f) {
  // A different exception type is not caught here and passes on to the caller, so a lambda that
  // throws anything but db::Error cannot be mistaken for a refused conversion.
  try {
    f();
  } catch (const db::Error& e) {
    // The error code is checked here so that callers need to look only at the message. EXPECT_EQ
    // does not stop the function, so the message still comes back after a wrong code.
    EXPECT_EQ(e.code(), db::Error::BadValue) << e.what();
    return e.what();
  }
  // An empty result makes the callers' checks fail: a search for a prefix such as "TO_CHAR: " in
  // "" finds nothing, and a comparison with EXPECT_NE against "" fails too.
  return {};
}

// ---------------------------------------------------------------------------------------------
// TO_CHAR(number, fmt [, nls])

struct NumberCase {
  double value;
  const char* fmt;
  const char* expected;
  // The default lets a row leave out the third argument. An empty string stands for "no NLS
  // argument" both in the direct call and when the backend tests pick their SQL.
  const char* nls = "";
};

class ToCharNumber : public ::testing::TestWithParam<NumberCase> {};

// Calls the conversion directly, with no database. The same rows run again through SQL in
// ToCharNumberOnBackends, so a new row has to hold in both places or be covered by a server skip.
TEST_P(ToCharNumber, FormatsLikeOracle) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(db::oracleToCharNumber(c.value, QString::fromUtf8(c.fmt), QString::fromUtf8(c.nls)),
            QString::fromUtf8(c.expected))
      << c.value << " with '" << c.fmt << "'";
}

// Same text as kCommaDecimal, but as a plain C string because the case tables hold const char*
// fields.
const char* kNls = "NLS_NUMERIC_CHARACTERS=',.'";

// Without FM the result keeps a column for the sign, so 12345 with "99999" takes six characters.
// Rounding comes before the width check: 999.996 with "999.99" becomes 1000.00, which needs four
// integer digits, and the result is seven '#', six for the mask and one for the sign. A negative
// value that rounds to zero loses its sign, as -0.004 with "9.99" shows. Under FM, decimals are
// kept as far as the last 0 in the mask, so 1 with "FM0.099" gives "1.0".
const NumberCase kNumberCases[] = {
        // field width, sign position, right justification
        {12345, "99999", " 12345"}, {-12345, "99999", "-12345"},
        {12.3, "999.99", "  12.30"}, {-12, "9999", "  -12"},
        // leading zeros, zero values, zero integer parts
        {0, "9999999", "       0"}, {0.3, "99.99", "   .30"},
        {-0.3, "99.99", "  -.30"}, {0.5, "90.99", "  0.50"},
        {12345, "09999999", " 00012345"}, {0.3, "00.99", " 00.30"},
        {5, "9099", "  005"}, {0, "99.99", "  0.00"}, {0.4, "999", "   0"},
        {-0.004, "9.99", " 0.00"},
        // rounding half away from zero on the decimal value
        {12345.345, "99,999,999.99", "     12,345.35"}, {1.005, "9.99", " 1.01"},
        {2.675, "9.99", " 2.68"}, {2.5, "9", " 3"}, {-2.5, "9", "-3"},
        {0.1 + 0.2, "9.9999999999999999", "  .3000000000000000"},
        {999.996, "999.99", "#######"},
        // overflow
        {12345, "9999", "#####"}, {-1000, "999", "####"}, {1.5, ".99", "####"},
        // group separators
        {1234567, "9,999,999", " 1,234,567"}, {12, "9G999", "    12"},
        {1234.5, "9G990D00", " 1,234.50"}, {5, "0G000", " 0,005"},
        // FM
        {12923, "FM99999.99", "12923."}, {0.3, "FM00.99", "00.3"},
        {0.5, "FM99.99", ".5"}, {0, "FM99.99", "0."}, {-70, "FM99.99", "-70."},
        {1, "FM990D99", "1."}, {1, "FM990D90", "1.00"}, {0.9, "FM990D90", "0.90"},
        {1, "FM0.099", "1.0"}, {42, "fm9999", "42"},
        // NLS_NUMERIC_CHARACTERS
        {1234.5, "FM9G990D00", "1.234,50", kNls}, {-1234.5, "FM9G990D00", "-1.234,50", kNls},
        {1234567.891, "999G999G990D000", "   1.234.567,891", kNls},
        {1234.5, "9,990.00", " 1,234.50", kNls},   // ',' and '.' stay literal
        {0.5, "TM9", ",5", kNls},
        {1234.5, "FM9G990D00", "1 234,50", " nls_numeric_characters = ', ' "},
        // S, MI, PR
        {42, "S999", " +42"}, {-42, "S999", " -42"}, {42, "999S", " 42+"},
        {-42, "999S", " 42-"}, {0, "S9", "+0"}, {-230, "999MI", "230-"},
        {230, "999MI", "230 "}, {-5, "FM999MI", "5-"}, {5, "FM999MI", "5"},
        {-230, "999PR", "<230>"}, {230, "999PR", " 230 "}, {5, "FM999PR", "5"},
        {-1.5, "FM990D00PR", "<1.50>"},
        // $
        {12, "$999", "  $12"}, {-12, "$999", " -$12"}, {1234.5, "FM$9,999.00", "$1,234.50"},
        // V
        {123, "999V99", " 12300"}, {1.234, "9V99", " 123"}, {1.235, "9V99", " 124"},
        {1000, "999V9", "######"},
        // X
        {123, "XX", " 7B"}, {123, "xx", " 7b"}, {255, "FMXX", "FF"},
        {123, "0XXX", " 007B"}, {256, "XX", "###"}, {-1, "XX", "###"},
        {10.5, "XX", "  B"},
        // EEEE
        {1234, "9.9EEEE", " 1.2E+03"}, {0.00012345, "9.99EEEE", " 1.23E-04"},
        {9.99, "9.9EEEE", " 1.0E+01"}, {-1234, "FM9.9EEEE", "-1.2E+03"},
        {0, "9.9EEEE", " 0.0E+00"}, {1e120, "9EEEE", " 1E+120"},
        // RN
        {1987, "RN", "     MCMLXXXVII"}, {1987, "FMrn", "mcmlxxxvii"},
        {4000, "RN", "###############"}, {0, "FMRN", "###############"},
        // TM
        {1234.5, "TM", "1234.5"}, {1234.5, "TME", "1.2345E+03"},
        // no mask
        {0.5, "", ".5"}};
// GoogleTest needs distinct test names within a suite, so the name is built from the value, the
// mask and the row index. With 15 significant digits 0.1 + 0.2 appears as 0.3 in the name,
// although the test still uses the full double.
INSTANTIATE_TEST_SUITE_P(Vectors, ToCharNumber, ::testing::ValuesIn(kNumberCases),
    [](const auto& i) { return test_support::nomeDeCaso(QString::number(i.param.value, 'g', 15) + QLatin1Char(' ') + QString::fromUtf8(i.param.fmt), i.index); });

// A value and the text expected when no mask is given.
struct TextCase {
  double value;
  const char* expected;
};

class NumberText : public ::testing::TestWithParam<TextCase> {};

// Covers the mask-free text form: no zero before the point, no trailing zeros, and an exponent
// once the number is very large or very small.
TEST_P(NumberText, ShortestOracleForm) {
  EXPECT_EQ(db::oracleNumberText(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// 0.1 + 0.2 is stored as 0.30000000000000004 and must still print as ".3". 1e21 is written out in
// full with 22 digits while 1e100 switches to an exponent, and negative zero prints as a plain
// "0". The rows 12.5 and 12.50 are the same double, so their value alone would give the same test
// name; the index is passed as well.
INSTANTIATE_TEST_SUITE_P(Vectors, NumberText,
                         ::testing::Values(TextCase{0.5, ".5"}, TextCase{-0.25, "-.25"}, TextCase{12.5, "12.5"},
                                           TextCase{12.50, "12.5"}, TextCase{100, "100"}, TextCase{0, "0"},
                                           TextCase{-0.0, "0"}, TextCase{0.1 + 0.2, ".3"}, TextCase{1e21, "1000000000000000000000"},
                                           TextCase{1e-5, ".00001"}, TextCase{1e100, "1E+100"}, TextCase{-1e-100, "-1E-100"},
                                           TextCase{123456.789, "123456.789"}, TextCase{9007199254740991.0, "9007199254740991"}),
    [](const auto& i) { return test_support::nomeDeCaso(QString::number(i.param.value, 'g', 15), i.index); });

// Guards the 64-bit path against a detour through double, which holds whole numbers exactly only
// up to 2^53 = 9007199254740992.
TEST(ToCharInteger, KeepsEverySignificantDigit) {
  // This is 2^53 + 1. Converted to double it would become 9007199254740992 and the last digit
  // would be wrong.
  EXPECT_EQ(db::oracleToCharInteger(9007199254740993LL, QString()), QStringLiteral("9007199254740993"));
  // The smallest qint64 has no positive counterpart, so code that negates the value before
  // printing its digits would overflow here.
  EXPECT_EQ(db::oracleToCharInteger(std::numeric_limits<qint64>::min(), QString()), QStringLiteral("-9223372036854775808"));
  // The number has 16 digits and the mask has exactly 16 digit positions, one before the first G
  // and five groups of three. One digit more would overflow the mask.
  EXPECT_EQ(db::oracleToCharInteger(7891234567890123LL, QStringLiteral("FM9G999G999G999G999G999"), kCommaDecimal),
            QStringLiteral("7.891.234.567.890.123"));
  // Five digits plus the blank sign column: integers follow the same width rule as doubles.
  EXPECT_EQ(db::oracleToCharInteger(42, QStringLiteral("00000")), QStringLiteral(" 00042"));
}

// The reason is a fragment of the expected message, not the whole text.
struct BadMask {
  const char* fmt;
  const char* reason;
};

class InvalidNumberMask : public ::testing::TestWithParam<BadMask> {};

// Checks two parts of the message: the common heading for a bad mask, and the fragment that tells
// which rule was broken. Rewording an error in the converter therefore means updating the table
// below.
TEST_P(InvalidNumberMask, IsRefusedWithItsReason) {
  // The value stays at 1 for all rows, so the mask is what has to cause the refusal.
  const std::string msg = errorOf([&] { db::oracleToCharNumber(1, QString::fromUtf8(GetParam().fmt)); });
  EXPECT_NE(msg.find("TO_CHAR: invalid number format model"), std::string::npos) << msg;
  EXPECT_NE(msg.find(GetParam().reason), std::string::npos) << msg;
}

// Position matters as much as spelling. S is accepted at either end but not in the middle ("9S9"),
// while MI and PR must close the mask. An incomplete element is reported as unknown, as with
// "9EEE", which has three E's where EEEE needs four. "FM" alone is refused because a modifier
// without digit positions formats nothing.
INSTANTIATE_TEST_SUITE_P(
    Vectors, InvalidNumberMask,
    ::testing::Values(BadMask{"9.9.9", "more than one decimal"}, BadMask{"9D9.9", "more than one decimal"},
                      BadMask{",999", "cannot begin"}, BadMask{"99.9,9", "cannot follow"}, BadMask{"9S9", "first or last"},
                      BadMask{"S99S", "more than one sign"}, BadMask{"MI99", "must be last"}, BadMask{"99PR9", "must be last"},
                      BadMask{"9V9.9", "V cannot"}, BadMask{"9.9V9", "V cannot"}, BadMask{"9X", "X"},
                      BadMask{"XX.X", "X can only"}, BadMask{"L999", "not supported"}, BadMask{"B999", "not supported"},
                      BadMask{"99Q", "unknown element"}, BadMask{"FM", "no digits"}, BadMask{"$$99", "more than one $"},
                      BadMask{"9,9EEEE", "EEEE cannot"}, BadMask{"9EEE", "unknown element"}, BadMask{"9MX", "unknown"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.fmt, i.index); });

TEST(ToCharNumberErrors, BadNlsTextAndValues) {
  // The bad texts cover a single character instead of two, the same character for both roles, a
  // digit as separator, a missing value, an unclosed quote, an unknown parameter name, a missing
  // name, and a parameter that does not belong to number formatting.
  for (const char* nls : {"NLS_NUMERIC_CHARACTERS='.'", "NLS_NUMERIC_CHARACTERS=',,'", "NLS_NUMERIC_CHARACTERS='1.'",
                          "NLS_NUMERIC_CHARACTERS", "NLS_NUMERIC_CHARACTERS=',.", "NLS_FOO=',.'", "= ',.'",
                          "NLS_DATE_LANGUAGE=AMERICAN"}) {
    // The mask contains D, so the decimal character from the NLS text is really needed.
    const std::string msg = errorOf([&] { db::oracleToCharNumber(1, QStringLiteral("9D9"), QString::fromUtf8(nls)); });
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    EXPECT_EQ(msg.rfind("TO_CHAR: ", 0), 0u) << nls << " -> " << msg;
  }
  // NaN and infinity have no decimal digits to format, so they must raise an error rather than
  // yield text.
  EXPECT_NE(errorOf([] { db::oracleToCharNumber(std::nan(""), QStringLiteral("999")); }), "");
  EXPECT_NE(errorOf([] { db::oracleNumberText(std::numeric_limits<double>::infinity()); }), "");
  // Several parameters may share one text, with spaces around '='. The currency setting must be
  // passed over without disturbing the two characters that are read.
  const db::NumericChars chars = db::parseNlsNumericChars(QStringLiteral("NLS_NUMERIC_CHARACTERS = ',.'  NLS_CURRENCY = 'R$'"));
  EXPECT_EQ(chars.decimal, QLatin1Char(','));
  EXPECT_EQ(chars.group, QLatin1Char('.'));
}

// ---------------------------------------------------------------------------------------------
// TO_NUMBER(text [, fmt [, nls]])

struct ReadCase {
  const char* text;
  const char* fmt;
  double expected;
  // Rows without an NLS text use the default '.' as decimal mark and ',' as group separator.
  const char* nls = "";
};

class ToNumber : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ToNumber, ReadsTextThatFitsTheMask) {
  const ReadCase& c = GetParam();
  const auto v = db::oracleToNumber(QString::fromUtf8(c.text), QString::fromUtf8(c.fmt), QString::fromUtf8(c.nls));
  // A missing value has to stop the test here, because the next check dereferences the optional.
  ASSERT_TRUE(v.has_value());
  EXPECT_DOUBLE_EQ(*v, c.expected) << "'" << c.text << "' with '" << c.fmt << "'";
}

// Reading is more lenient than writing: the group separator may be missing ("1234.5" with
// "9,999.9"), and so may the sign. V is undone by dividing, so "12300" with "999V99" gives 12300 /
// 100 = 123. Hexadecimal "7B" is 7 * 16 + 11 = 123. Angle brackets under PR mean a negative
// number.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ToNumber,
    ::testing::Values(ReadCase{" 12 ", "", 12}, ReadCase{"-12.5", "", -12.5}, ReadCase{".5", "", 0.5},
                      ReadCase{"+7", "", 7}, ReadCase{"1e3", "", 1000}, ReadCase{"1.5E-2", "", 0.015},
                      ReadCase{"1.234,50", "9G990D00", 1234.5, kNls}, ReadCase{"1,234.5", "9,999.9", 1234.5},
                      ReadCase{"1234.5", "9,999.9", 1234.5}, ReadCase{"<230>", "999PR", -230},
                      ReadCase{"230", "999PR", 230}, ReadCase{"230-", "999MI", -230}, ReadCase{"+42", "S999", 42},
                      ReadCase{"42-", "999S", -42}, ReadCase{"$12", "$99", 12}, ReadCase{"7B", "XX", 123},
                      ReadCase{"ff", "xx", 255}, ReadCase{"12300", "999V99", 123}, ReadCase{"1.2E+03", "9.9EEEE", 1200},
                      ReadCase{"0012", "9999", 12}, ReadCase{"12,5", "TM9", 12.5, kNls}),
    [](const auto& i) { return test_support::nomeDeCaso(QString::fromUtf8(i.param.text) + QLatin1Char(' ') + QString::fromUtf8(i.param.fmt), i.index); });

// The parsed result carries either a 64-bit integer or a double, and isInteger tells which one to
// read.
TEST(ToNumberResult, IntegersStayExact) {
  // This is 2^63 - 1, the largest qint64. As a double it would round up to 2^63, so the equality
  // below holds only if the digits are read as an integer.
  const auto big = db::oracleParseNumber(QStringLiteral("9223372036854775807"));
  ASSERT_TRUE(big && big->isInteger);
  EXPECT_EQ(big->integer, std::numeric_limits<qint64>::max());
  // One digit longer than the largest qint64 and so out of its range: the parser must fall back to
  // the double instead of wrapping around or failing.
  const auto huge = db::oracleParseNumber(QStringLiteral("12345678901234567890"));
  ASSERT_TRUE(huge);
  EXPECT_FALSE(huge->isInteger);
  EXPECT_DOUBLE_EQ(huge->real, 12345678901234567890.0);
  // A written decimal part makes the result a real number.
  const auto frac = db::oracleParseNumber(QStringLiteral("2.50"));
  ASSERT_TRUE(frac);
  EXPECT_FALSE(frac->isInteger);
  // Empty text gives no value and no error, in line with Oracle, where an empty string is NULL. A
  // text of blanks is different: it is among the errors below.
  EXPECT_FALSE(db::oracleToNumber(QString()).has_value());
}

struct BadRead {
  const char* text;
  const char* fmt;
};

class ToNumberErrors : public ::testing::TestWithParam<BadRead> {};

// Only the prefix is checked, so the wording after "TO_NUMBER: " can change without breaking these
// cases.
TEST_P(ToNumberErrors, FailWithClearError) {
  const std::string msg =
      errorOf([&] { db::oracleToNumber(QString::fromUtf8(GetParam().text), QString::fromUtf8(GetParam().fmt)); });
  EXPECT_EQ(msg.rfind("TO_NUMBER: ", 0), 0u) << "'" << GetParam().text << "' -> " << msg;
}

// The mask sets limits as well as shape. "12345" has too many integer digits for "999", "1.234"
// too many decimals for "9.99", and "1,234" holds a separator that "9999" does not provide for. RN
// can be written but not read back. "1e99999" is well formed but far beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(Vectors, ToNumberErrors,
                         ::testing::Values(BadRead{"abc", ""}, BadRead{"1.2.3", ""}, BadRead{"1,5", ""}, BadRead{" ", ""},
                                           BadRead{"12a", ""}, BadRead{"-", ""}, BadRead{"12345", "999"},
                                           BadRead{"1.234", "9.99"}, BadRead{"1,,234", "9,999"}, BadRead{"1,234,", "9,999"},
                                           BadRead{"GG", "XX"}, BadRead{"123", "XX"}, BadRead{"12", "RN"},
                                           BadRead{"1,234", "9999"}, BadRead{"12", "9.9EEEE"}, BadRead{"1e99999", ""}),
    [](const auto& i) { return test_support::nomeDeCaso(QString::fromUtf8(i.param.text) + QLatin1Char(' ') + QString::fromUtf8(i.param.fmt), i.index); });

// ---------------------------------------------------------------------------------------------
// ROUND, TRUNC and MOD on decimal values

TEST(DecimalArithmetic, RoundTruncAndModWorkOnTheDecimalValue) {
  // Rounding and truncation share one row so that the difference between them shows for the same
  // input. A negative digit count works to the left of the decimal point.
  struct Case {
    double value;
    int digits;
    double rounded;
    double truncated;
  };
  // 1.005 is stored slightly below its decimal value, so rounding the binary number would give 1.0
  // instead of 1.01; 2.675 is the same kind of case. With -2 digits 1250 lies halfway between 1200
  // and 1300 and moves away from zero to 1300, while truncation gives 1200. For -1250 the results
  // are -1300 and -1200.
  for (const Case& c : {Case{1.005, 2, 1.01, 1.0}, Case{2.5, 0, 3, 2}, Case{-2.5, 0, -3, -2}, Case{1234.5678, -2, 1200, 1200},
                        Case{1250, -2, 1300, 1200}, Case{-1250, -2, -1300, -1200}, Case{0.5, -1, 0, 0},
                        Case{-1.99, 0, -2, -1}, Case{1.999, 2, 2, 1.99}, Case{0.1 + 0.2, 1, 0.3, 0.3},
                        Case{2.675, 2, 2.68, 2.67}, Case{15.193, 1, 15.2, 15.1}, Case{9.99, 1, 10, 9.9}}) {
    EXPECT_DOUBLE_EQ(db::oracleRound(c.value, c.digits), c.rounded) << c.value << ", " << c.digits;
    EXPECT_DOUBLE_EQ(db::oracleTrunc(c.value, c.digits), c.truncated) << c.value << ", " << c.digits;
  }
  // 5.5 holds 2 twice, which leaves 1.5. The next two lines show that the remainder takes the sign
  // of the first argument, whatever the sign of the divisor.
  EXPECT_DOUBLE_EQ(db::oracleMod(5.5, 2), 1.5);
  EXPECT_DOUBLE_EQ(db::oracleMod(-7, 3), -1);
  EXPECT_DOUBLE_EQ(db::oracleMod(7, -3), 1);
  // A zero divisor returns the first argument instead of raising an error.
  EXPECT_DOUBLE_EQ(db::oracleMod(5, 0), 5);
  // The C function fmod would give almost 0.1 here, since the stored 0.1 is slightly above one
  // tenth and fits only nine whole times. The decimal calculation gives 0.
  EXPECT_DOUBLE_EQ(db::oracleMod(1, 0.1), 0);
  EXPECT_DOUBLE_EQ(db::oracleMod(0.3, 0.1), 0);
  EXPECT_DOUBLE_EQ(db::oracleMod(10.25, 0.5), 0.25);
}

// ---------------------------------------------------------------------------------------------
// The storage form of dates

TEST(DateStorage, ReadsTheStoredFormsOnly) {
  // The time is held as seconds since midnight, here 14 * 3600 + 7 * 60 + 9 = 50829. Writing the
  // parsed value back must give the same text.
  const auto full = db::oraDateFromStorage(u"2024-03-05 14:07:09");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->date, QDate(2024, 3, 5));
  EXPECT_EQ(full->seconds, 14 * 3600 + 7 * 60 + 9);
  EXPECT_EQ(db::oraDateToStorage(*full), QStringLiteral("2024-03-05 14:07:09"));
  // Missing parts of the time count as zero: a bare date means midnight, and hours with minutes
  // mean second 0.
  EXPECT_EQ(db::oraDateFromStorage(u"2024-03-05"), OraDate(QDate(2024, 3, 5), 0));
  EXPECT_EQ(db::oraDateFromStorage(u"2024-03-05 14:07"), OraDate(QDate(2024, 3, 5), 14 * 3600 + 7 * 60));
  // A 'T' separator and a fraction are accepted, but the fraction is dropped, so the result equals
  // the value without it.
  EXPECT_EQ(db::oraDateFromStorage(u"2024-03-05T14:07:09.250"), full);
  // The year is padded to four digits, which the reader also demands.
  EXPECT_EQ(db::oraDateToStorage(OraDate(QDate(5, 1, 2), 0)), QStringLiteral("0005-01-02 00:00:00"));
  // These must give an empty optional rather than an exception: an impossible day, parts without
  // their leading zero, hour 24, minute 60, trailing or leading characters, a point with no
  // fraction after it, and year 0.
  for (const char16_t* bad : {u"", u"2024-02-30", u"2024-1-5", u"2024-03-05 24:00:00", u"2024-03-05 10:60",
                              u"2024-03-05X", u"2024-03-05 14:07:09.", u"0000-01-01", u"05/03/2024", u" 2024-03-05"})
    EXPECT_FALSE(db::oraDateFromStorage(bad)) << QString::fromUtf16(bad).toStdString();
}

// ---------------------------------------------------------------------------------------------
// TO_CHAR(date, fmt)

struct DateCase {
  const char* fmt;
  const char* expected;
};

class ToCharDate : public ::testing::TestWithParam<DateCase> {};

// Tuesday 5 March 2024, 14:07:09
const OraDate kSample(QDate(2024, 3, 5), 14 * 3600 + 7 * 60 + 9);

// All rows format the one moment kSample, so a row needs just a mask and its text.
TEST_P(ToCharDate, FormatsLikeOracle) {
  EXPECT_EQ(db::oracleToCharDate(kSample, QString::fromUtf8(GetParam().fmt)), QString::fromUtf8(GetParam().expected))
      << GetParam().fmt;
}

// Day of year 065 is 31 + 29 + 5, and week 10 follows from (65 - 1) / 7 + 1 in whole numbers. The
// '|' makes trailing blanks visible: month and day names are padded to nine characters, the length
// of SEPTEMBER and WEDNESDAY. FM is a switch, so the second one in "FMDD/FMMM/YYYY" brings the
// padding back and gives "5/03/2024". The letter case of a name follows that of its element, and
// AD or B.C. prints the era of the date, not the one in the mask.
const DateCase kDateCases[] = {
        {"DD/MM/YYYY", "05/03/2024"}, {"DD/MM/YYYY HH24:MI:SS", "05/03/2024 14:07:09"},
        {"dd-mm-yy", "05-03-24"}, {"YYY Y RR RRRR", "024 4 24 2024"},
        {"HH HH12 AM", "02 02 PM"}, {"hh:mi am", "02:07 pm"}, {"HH:MI A.M.", "02:07 P.M."},
        {"MON Mon mon", "MAR Mar mar"}, {"MONTH|", "MARCH    |"}, {"FMMonth|", "March|"},
        {"DAY|", "TUESDAY  |"}, {"Dy D", "Tue 3"}, {"fmDay", "Tuesday"},
        {"DDD Q WW W IW", "065 1 10 1 10"}, {"J", "2460375"}, {"SSSSS", "50829"},
        {"FMDD/MM/YYYY", "5/3/2024"}, {"FMDD/FMMM/YYYY", "5/03/2024"},
        {"FMHH24:MI", "14:7"}, {"DDTH DDth", "05TH 05th"}, {"FMDDth", "5th"},
        {"\"Dia\" DD \"de\" FMMonth", "Dia 05 de March"}, {"YYYY-MM-DD\"T\"HH24:MI:SS", "2024-03-05T14:07:09"},
        {"CC SCC", "21  21"}, {"RM|FMrm", "III |iii"}, {"Y,YYY", "2,024"},
        {"IYYY IY", "2024 24"}, {"AD B.C.", "AD A.D."}, {"YYYY;MM.DD,", "2024;03.05,"},
        {"", "2024-03-05 14:07:09"}};
INSTANTIATE_TEST_SUITE_P(Vectors, ToCharDate, ::testing::ValuesIn(kDateCases),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.fmt, i.index); });

TEST(ToCharDateMore, OrdinalsMidnightAndNoon) {
  // Builds the date from plain numbers; secs counts from midnight.
  const auto at = [](int y, int m, int d, int secs, const char* fmt) {
    return db::oracleToCharDate(OraDate(QDate(y, m, d), secs), QString::fromUtf8(fmt));
  };
  EXPECT_EQ(at(2024, 3, 1, 0, "FMDDth"), QStringLiteral("1st"));
  EXPECT_EQ(at(2024, 3, 2, 0, "FMDDth"), QStringLiteral("2nd"));
  EXPECT_EQ(at(2024, 3, 23, 0, "FMDDTH"), QStringLiteral("23RD"));
  // 13 takes "th" although it ends in 3, whereas 23 above takes "RD". The case of the suffix
  // follows the mask.
  EXPECT_EQ(at(2024, 3, 13, 0, "FMDDth"), QStringLiteral("13th"));
  // On the 12-hour clock the hour after midnight is 12 AM, not 0, while HH24 prints 00. Noon, in
  // the next check, is 12 PM.
  EXPECT_EQ(at(2024, 3, 5, 0, "HH12:MI AM HH24"), QStringLiteral("12:00 AM 00"));
  EXPECT_EQ(at(2024, 3, 5, 12 * 3600, "HH12 PM"), QStringLiteral("12 PM"));
  // Both names have nine letters, so they fill their columns and no padding appears between them.
  EXPECT_EQ(at(2024, 9, 4, 0, "MONTH DAY"), QStringLiteral("SEPTEMBER WEDNESDAY"));
  EXPECT_EQ(at(999, 1, 1, 0, "YYYY FMYYYY"), QStringLiteral("0999 999"));
  // 1 January 2021 was a Friday, so by ISO rules it belongs to week 53 of 2020, and IYYY must give
  // that year rather than the calendar year.
  EXPECT_EQ(at(2021, 1, 1, 0, "IYYY IW"), QStringLiteral("2020 53"));
  // The QDateTime overload drops the 500 milliseconds instead of rounding up to 11 seconds.
  EXPECT_EQ(db::oracleToCharDate(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10, 500)), QStringLiteral("HH24:MI:SS")),
            QStringLiteral("08:09:10"));
  EXPECT_EQ(db::oracleToCharDate(kSample, QStringLiteral("Mon"), QStringLiteral("NLS_DATE_LANGUAGE=AMERICAN")),
            QStringLiteral("Mar"));
}

TEST(ToCharDateErrors, BadModelsAndLanguages) {
  // Besides unknown letters, the list holds an unclosed quote, a TH suffix with no number before
  // it, spelled-out forms and fractional seconds.
  for (const char* fmt : {"DD/MM/YYYY X", "DD \"open", "YEAR", "TH", "DD/ZZ", "DDSP", "HH24:MI:FF", "DD9"}) {
    const std::string msg = errorOf([&] { db::oracleToCharDate(kSample, QString::fromUtf8(fmt)); });
    EXPECT_EQ(msg.rfind("TO_CHAR: invalid date format", 0), 0u) << fmt << " -> " << msg;
  }
  // A language other than English must be refused, since silently writing English month names
  // would give wrong text.
  EXPECT_NE(errorOf([] { db::oracleToCharDate(kSample, QStringLiteral("MON"), QStringLiteral("NLS_DATE_LANGUAGE=PORTUGUESE")); }),
            "");
  // A default-constructed QDateTime is invalid and must raise an error.
  EXPECT_NE(errorOf([] { db::oracleToCharDate(QDateTime(), QStringLiteral("DD")); }), "");
}

// ---------------------------------------------------------------------------------------------
// TO_DATE(text, fmt)

const QDate kToday(2024, 6, 15);

struct ReadDateCase {
  const char* text;
  const char* fmt;
  const char* expected;   // storage form
};

class ToDate : public ::testing::TestWithParam<ReadDateCase> {};

// Compares through the storage form, so each row shows the date and the time that were read.
TEST_P(ToDate, ReadsLikeOracle) {
  const ReadDateCase& c = GetParam();
  // The fixed reference day fills in missing fields; without it the expected years and months
  // would change with the machine's clock.
  const auto d = db::oracleToDate(QString::fromUtf8(c.text), QString::fromUtf8(c.fmt), kToday);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(db::oraDateToStorage(*d), QString::fromUtf8(c.expected)) << "'" << c.text << "' with '" << c.fmt << "'";
}

// Missing fields are filled from kToday, 15 June 2024: the year and month are taken from it, but a
// missing day becomes 1, so "02:30 PM" gives 2024-06-01 14:30. YY keeps the current century and
// turns 99 into 2099, while RR picks the nearer one, 1999. Y keeps the decade, so 7 gives 2027.
// Two digits under YYYY are taken literally as year 24. A time part may be missing at the end of
// the text.
const ReadDateCase kReadDateCases[] = {
        {"05/03/2024", "DD/MM/YYYY", "2024-03-05 00:00:00"},
        {"05/03/2024 14:07:09", "DD/MM/YYYY HH24:MI:SS", "2024-03-05 14:07:09"},
        {"05/03/2024", "DD/MM/YYYY HH24:MI:SS", "2024-03-05 00:00:00"},
        {"5/3/2024 9:5", "DD/MM/YYYY HH24:MI", "2024-03-05 09:05:00"},
        {"  05/03/2024  ", "DD/MM/YYYY", "2024-03-05 00:00:00"},
        {"05-MAR-24", "DD-MON-RR", "2024-03-05 00:00:00"},
        {"05-mar-99", "DD-MON-RR", "1999-03-05 00:00:00"},
        {"05-March-2024", "DD-MON-YYYY", "2024-03-05 00:00:00"},
        {"05-Sep-2024", "DD-MONTH-YYYY", "2024-09-05 00:00:00"},
        {"05/mar/2024", "DD/MM/YYYY", "2024-03-05 00:00:00"},
        {"05-3-2024", "DD-MON-YYYY", "2024-03-05 00:00:00"},
        {"20240305", "YYYYMMDD", "2024-03-05 00:00:00"},
        {"050324", "DDMMYY", "2024-03-05 00:00:00"},
        {"05.03.2024", "DD/MM/YYYY", "2024-03-05 00:00:00"},
        {"05/03/24", "DD/MM/YYYY", "0024-03-05 00:00:00"},
        {"05/03/2024", "DD/MM/RR", "2024-03-05 00:00:00"},
        {"05/03/2024", "DD/MM/YY", "2024-03-05 00:00:00"},
        {"02:30 PM", "HH:MI AM", "2024-06-01 14:30:00"},
        {"12:15 a.m.", "HH:MI AM", "2024-06-01 00:15:00"},
        {"12:15", "HH:MI", "2024-06-01 12:15:00"},
        {"15", "DD", "2024-06-15 00:00:00"}, {"99", "YY", "2099-06-01 00:00:00"},
        {"99", "RR", "1999-06-01 00:00:00"}, {"7", "Y", "2027-06-01 00:00:00"},
        {"Tuesday 05/03/2024", "Day DD/MM/YYYY", "2024-03-05 00:00:00"},
        {"tue 05/03/2024", "DY DD/MM/YYYY", "2024-03-05 00:00:00"},
        {"2460375", "J", "2024-03-05 00:00:00"}, {"065 2024", "DDD YYYY", "2024-03-05 00:00:00"},
        {"50829", "SSSSS", "2024-06-01 14:07:09"},
        {"05/03/2024", "FXDD/MM/YYYY", "2024-03-05 00:00:00"},
        {"5/03/2024", "FXFMDD/MM/YYYY", "2024-03-05 00:00:00"},
        {"5th March 2024", "DDth Month YYYY", "2024-03-05 00:00:00"},
        {"dia 05 de marco", "\"Dia\" DD \"de\" \"marco\"", "2024-06-05 00:00:00"},
        {"III/2024", "RM/YYYY", "2024-03-01 00:00:00"},
        {"2,024", "Y,YYY", "2024-06-01 00:00:00"},
        {"2024-03-05 10:20", "", "2024-03-05 10:20:00"},
        {"2024-3-5", "", "2024-03-05 00:00:00"},
        {"29/02/2024", "DD/MM/YYYY", "2024-02-29 00:00:00"}};
INSTANTIATE_TEST_SUITE_P(Vectors, ToDate, ::testing::ValuesIn(kReadDateCases),
    [](const auto& i) { return test_support::nomeDeCaso(QString::fromUtf8(i.param.text) + QLatin1Char(' ') + QString::fromUtf8(i.param.fmt), i.index); });

struct BadDate {
  const char* text;
  const char* fmt;
  // A fragment to look for in the message; it ties the row to one particular rule.
  const char* reason;
};

class ToDateErrors : public ::testing::TestWithParam<BadDate> {};

// The prefix shows which function failed, and the fragment shows that it failed for the intended
// reason and not for an earlier one.
TEST_P(ToDateErrors, FailWithClearError) {
  const BadDate& c = GetParam();
  const std::string msg =
      errorOf([&] { db::oracleToDate(QString::fromUtf8(c.text), QString::fromUtf8(c.fmt), kToday); });
  EXPECT_EQ(msg.rfind("TO_DATE: ", 0), 0u) << msg;
  EXPECT_NE(msg.find(c.reason), std::string::npos) << "'" << c.text << "' with '" << c.fmt << "' -> " << msg;
}

// Ranges are checked apart from the calendar: day 32 fails the day-of-month range, while 31/02 is
// within the range and fails because February has no such day. In the same way 366 is a possible
// day of year but not in 2023, which is no leap year. FX switches off the leniency seen above, so
// "5" is too short for DD and '-' no longer stands for '/'.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ToDateErrors,
    ::testing::Values(BadDate{"31/02/2024", "DD/MM/YYYY", "date not valid for month"},
                      BadDate{"29/02/2023", "DD/MM/YYYY", "date not valid for month"},
                      BadDate{"05/13/2024", "DD/MM/YYYY", "not a valid month"},
                      BadDate{"32/01/2024", "DD/MM/YYYY", "day of month"},
                      BadDate{"00/01/2024", "DD/MM/YYYY", "day of month"},
                      BadDate{"05/03/2024 25:00", "DD/MM/YYYY HH24:MI", "hour must be between 0 and 23"},
                      BadDate{"13:00", "HH:MI", "hour must be between 1 and 12"},
                      BadDate{"05/03/2024 10:60", "DD/MM/YYYY HH24:MI", "minutes"},
                      BadDate{"10:00:75", "HH24:MI:SS", "seconds"},
                      BadDate{"05/03/2024x", "DD/MM/YYYY", "format ends before"},
                      BadDate{"abc", "DD/MM/YYYY", "a number was expected for DD"},
                      BadDate{"05/xyz/2024", "DD/MON/YYYY", "not a valid month"},
                      BadDate{"13:00 PM", "HH24:MI AM", "precludes"},
                      BadDate{"05/03/2024 05", "DD/MM/YYYY DD", "twice"},
                      BadDate{"   ", "DD/MM/YYYY", "no date"},
                      BadDate{"05/03/1", "DD/MM/Q", "cannot be used to read"},
                      BadDate{"0000", "YYYY", "year must be between 1 and 9999"},
                      BadDate{"5/3/2024", "FXDD/MM/YYYY", "exactly 2 digits"},
                      BadDate{"05-03-2024", "FXDD/MM/YYYY", "'/' expected"},
                      BadDate{"Funday", "DAY", "day of the week"},
                      BadDate{"x05", "\"y\"DD", "literal does not match"},
                      BadDate{"366 2023", "DDD YYYY", "day of year"},
                      BadDate{"10:00 XM", "HH:MI AM", "AM/A.M. or PM"},
                      BadDate{"05/03/2024", "DD/MM/YYYY YEAR", "not supported"},
                      BadDate{"not a date", "", "a number was expected"},
                      BadDate{"9999999", "J", "Julian day"}),
    [](const auto& i) { return test_support::nomeDeCaso(QString::fromUtf8(i.param.text) + QLatin1Char(' ') + QString::fromUtf8(i.param.fmt), i.index); });

TEST(ToDateMore, EmptyTextIsNullAndLanguageIsChecked) {
  // Empty text gives no value without an error, whereas the text of blanks in the table above is
  // refused.
  EXPECT_FALSE(db::oracleToDate(QString(), QStringLiteral("DD/MM/YYYY"), kToday).has_value());
  EXPECT_TRUE(db::oracleToDate(QStringLiteral("05-MAR-2024"), QStringLiteral("DD-MON-YYYY"), kToday,
                               QStringLiteral("NLS_DATE_LANGUAGE = 'ENGLISH'")));
  // The language is checked even though "MAR" would also be readable in English.
  EXPECT_NE(errorOf([] {
              db::oracleToDate(QStringLiteral("05-MAR-2024"), QStringLiteral("DD-MON-YYYY"), kToday,
                               QStringLiteral("NLS_DATE_LANGUAGE='BRAZILIAN PORTUGUESE'"));
            }),
            "");
  // Without a reference day the machine's current date fills the missing year.
  const auto d = db::oracleToDate(QStringLiteral("01/01"), QStringLiteral("DD/MM"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->date.year(), QDate::currentDate().year());
}

TEST(ToDateMore, RoundTripsThroughToChar) {
  // Each mask has to carry the full date and the time to the second, or the value could not come
  // back unchanged. "J SSSSS" does so with two numbers, a Julian day and the seconds since
  // midnight.
  for (const char* fmt : {"DD/MM/YYYY HH24:MI:SS", "YYYYMMDDHH24MISS", "DD-MON-YYYY HH:MI:SS AM", "J SSSSS",
                          "FMDay, DDth Month YYYY HH12:MI:SS P.M."}) {
    // The times sit on the edges of the 12-hour clock: 86399 is 23:59:59, 0 is midnight and 12 *
    // 3600 is noon. The dates add a year end, a century year and a leap day.
    for (const OraDate& d : {kSample, OraDate(QDate(1999, 12, 31), 86399), OraDate(QDate(2000, 1, 1), 0),
                             OraDate(QDate(2024, 2, 29), 12 * 3600)}) {
      const QString text = db::oracleToCharDate(d, QString::fromUtf8(fmt));
      const auto back = db::oracleToDate(text, QString::fromUtf8(fmt), kToday);
      ASSERT_TRUE(back) << fmt;
      EXPECT_EQ(db::oraDateToStorage(*back), db::oraDateToStorage(d)) << fmt << " via " << text.toStdString();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The TO_CHAR and TO_DATE vectors through the database layer, on a plant file and on a plant
// server (values and formats bound as parameters). Where the server's conversion still differs
// from Oracle's the case is skipped there, with the reason.

using vectors_on_backends::Backend;

// Format models the server's own TO_CHAR and TO_DATE read otherwise than Oracle.
const char* serverFormatGap(const std::string& fmt) {
  // Elements are looked up as substrings of the mask, and the first match supplies the reason. A
  // short key therefore reaches far: "X" skips any mask with an X in it, and "TM" covers TM9 and
  // TME as well.
  static const std::pair<const char*, const char*> gaps[] = {
      {"X", "hexadecimal format model"},
      {"EEEE", "scientific format model"},
      {"RN", "roman numeral format model"},
      {"TM", "text minimum format model"},
      {"$", "the dollar sign's position"},
      {"V", "the V multiplier's field width"},
  };
  // Masks may be written in lower case, as "xx" and "FMrn" are, so the search runs on an
  // upper-case copy.
  const std::string upper = QString::fromStdString(fmt).toUpper().toStdString();
  for (const auto& [element, reason] : gaps)
    if (upper.find(element) != std::string::npos) return reason;
  // A null pointer means that there is no known difference and the case must run.
  return nullptr;
}

// Number cases the server formats otherwise: zero where the mask has no 0 before the point.
bool serverZeroGap(double value, const std::string& fmt) {
  // Below 0.005 a value shows as zero with two decimals. Both 0 and -0.004 are caught with "99.99"
  // or "9.99", but 0 with "9999999" still runs because that mask has no point.
  return std::fabs(value) < 0.005 && fmt.find('0') == std::string::npos && fmt.find('.') != std::string::npos;
}

const char* serverDateFormatGap(const std::string& fmt) {
  // Unlike the number version, this search is case-sensitive, so a mask with "rr" in lower case
  // would not be skipped. "RR" also matches RRRR, and a match skips the whole row, including its
  // other elements.
  static const std::pair<const char*, const char*> gaps[] = {
      {"RR", "RR and RRRR years"},
      {"SCC", "the signed century"},
  };
  for (const auto& [element, reason] : gaps)
    if (fmt.find(element) != std::string::npos) return reason;
  return nullptr;
}

// TO_DATE cases the server's to_timestamp reads otherwise: Oracle's lenient month names and
// numbers, "a.m.", a 12-hour clock without AM/PM, and the years YY, RR and Y take the century of
// the database clock.
const char* serverReadGap(const std::string& text, const std::string& fmt) {
  // The key is the exact text and mask of a row in kReadDateCases, because the difference depends
  // on both: "05-mar-99" with DD-MON-RR is skipped, while "05-MAR-24" with the same mask runs.
  // Editing such a row without its key here ends the skip.
  static const std::pair<const char*, const char*> gaps[] = {
      {"05-mar-99|DD-MON-RR", "RR years"},
      {"05-March-2024|DD-MON-YYYY", "a full month name for MON"},
      {"05-Sep-2024|DD-MONTH-YYYY", "a short month name for MONTH"},
      {"05/mar/2024|DD/MM/YYYY", "a month name for MM"},
      {"05-3-2024|DD-MON-YYYY", "a month number for MON"},
      {"12:15 a.m.|HH:MI AM", "a.m. for AM"},
      {"12:15|HH:MI", "a 12-hour clock without AM or PM"},
      {"99|YY", "YY takes the century of the clock"},
      {"99|RR", "RR years"},
      {"7|Y", "Y takes the decade of the clock"},
  };
  const std::string key = text + "|" + fmt;
  for (const auto& [k, reason] : gaps)
    if (key == k) return reason;
  return nullptr;
}

// Common fixture for the three backend suites. Each test parameter pairs a backend with one row of
// a table, so the direct tests and the SQL tests share their expected values.
template <class Case>
class OnBackends : public ::testing::TestWithParam<std::tuple<Backend, Case>> {
 protected:
  // Runs once after the last test of each suite and empties the shared collection of plants, so
  // its entries do not stay on into the next suite.
  static void TearDownTestSuite() { vectors_on_backends::plants().clear(); }

  // Runs `sql` on the backend; the value in comparable form or "error: ...".
  static std::string run(Backend b, const QString& sql, const db::Params& p) {
    // A database error becomes text instead of leaving the test, so the comparison fails and
    // prints the message next to the expected value.
    try {
      return vectors_on_backends::comparable(vectors_on_backends::plantOf(b).connection().selectValue(sql, p));
    } catch (const db::Error& e) {
      return "error: " + e.message().toStdString();
    }
  }
};

// Taking the array by reference lets the compiler deduce N. The result has 2 * N entries, first
// all rows for the file and then all rows for the server.
template <class Case, size_t N>
std::vector<std::tuple<Backend, Case>> onBothBackends(const Case (&cases)[N]) {
  std::vector<std::tuple<Backend, Case>> all;
  for (const Backend b : {Backend::File, Backend::Server})
    for (const Case& c : cases) all.emplace_back(b, c);
  return all;
}

using ToCharNumberOnBackends = OnBackends<NumberCase>;

// TEST_P builds class names from the fixture name and so needs a plain identifier, which the alias
// above provides for the template.
TEST_P(ToCharNumberOnBackends, FormatsLikeOracle) {
  const auto& [backend, c] = GetParam();
  const std::string fmt = c.fmt;
  // The known differences concern the server alone; on the file backend all rows must match.
  // GTEST_SKIP returns from the test body, so no SQL is run after it.
  if (backend == Backend::Server) {
    if (const char* gap = serverFormatGap(fmt)) GTEST_SKIP() << "known difference on the server: " << gap;
    if (serverZeroGap(c.value, fmt)) GTEST_SKIP() << "known difference on the server: zero without a 0 in the mask";
  }
  const bool nls = *c.nls != '\0';
  // The statement has one, two or three arguments depending on what the row gives: no mask calls
  // TO_CHAR(:V), and the NLS argument is passed only when it is not empty.
  const QString sql = fmt.empty() ? QStringLiteral("SELECT TO_CHAR(:V) FROM DUAL")
                      : nls       ? QStringLiteral("SELECT TO_CHAR(:V, :F, :N) FROM DUAL")
                                  : QStringLiteral("SELECT TO_CHAR(:V, :F) FROM DUAL");
  // All three names are bound in each case, even when the statement uses only :V.
  const std::string got = run(backend, sql,
                              {{QStringLiteral("V"), c.value}, {QStringLiteral("F"), QString::fromUtf8(c.fmt)},
                               {QStringLiteral("N"), QString::fromUtf8(c.nls)}});
  // Text results come back in single quotes in the comparable form, so the expected text is
  // wrapped the same way. This also keeps leading and trailing blanks visible.
  EXPECT_EQ(got, std::string("'") + c.expected + "'") << c.value << " with '" << c.fmt << "'";
}

INSTANTIATE_TEST_SUITE_P(Vectors, ToCharNumberOnBackends, ::testing::ValuesIn(onBothBackends(kNumberCases)),
                         [](const auto& i) {
                           const NumberCase& c = std::get<1>(i.param);
                           // The backend name comes first, which tells apart the two tests made
                           // from the same row.
                           return testing_support::backendName(std::get<0>(i.param)) + "_" +
                                  test_support::nomeDeCaso(QString::number(c.value, 'g', 15) + QLatin1Char(' ') +
                                                               QString::fromUtf8(c.fmt),
                                                           i.index);
                         });

using ToCharDateOnBackends = OnBackends<DateCase>;

TEST_P(ToCharDateOnBackends, FormatsLikeOracle) {
  const auto& [backend, c] = GetParam();
  const std::string fmt = c.fmt;
  if (backend == Backend::Server)
    if (const char* gap = serverDateFormatGap(fmt)) GTEST_SKIP() << "known difference on the server: " << gap;
  const QString sql = fmt.empty() ? QStringLiteral("SELECT TO_CHAR(:D) FROM DUAL") : QStringLiteral("SELECT TO_CHAR(:D, :F) FROM DUAL");
  // The same moment as kSample, bound as a QDateTime, so the expected texts of the direct test
  // apply unchanged.
  const std::string got = run(backend, sql,
                              {{QStringLiteral("D"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
                               {QStringLiteral("F"), QString::fromUtf8(c.fmt)}});
  // The expected text goes through the same conversion as the result, so both sides have the same
  // notation.
  EXPECT_EQ(got, vectors_on_backends::comparable(QString::fromUtf8(c.expected))) << "'" << c.fmt << "'";
}

INSTANTIATE_TEST_SUITE_P(Vectors, ToCharDateOnBackends, ::testing::ValuesIn(onBothBackends(kDateCases)),
                         [](const auto& i) {
                           return testing_support::backendName(std::get<0>(i.param)) + "_" +
                                  test_support::nomeDeCaso(std::get<1>(i.param).fmt, i.index);
                         });

using ToDateOnBackends = OnBackends<ReadDateCase>;

// Rows with an empty mask use the one-argument form of TO_DATE, which reads the storage form.
TEST_P(ToDateOnBackends, ReadsLikeOracle) {
  const auto& [backend, c] = GetParam();
  const std::string fmt = c.fmt;
  if (backend == Backend::Server)
    if (const char* gap = serverReadGap(c.text, fmt)) GTEST_SKIP() << "known difference on the server: " << gap;
  const QString sql = fmt.empty() ? QStringLiteral("SELECT TO_DATE(:T) FROM DUAL") : QStringLiteral("SELECT TO_DATE(:T, :F) FROM DUAL");
  const std::string got = run(backend, sql, {{QStringLiteral("T"), QString::fromUtf8(c.text)}, {QStringLiteral("F"), QString::fromUtf8(c.fmt)}});
  // A date in comparable form is "d:" followed by its storage form, so a result that came back as
  // quoted text would not match even with the same digits.
  EXPECT_EQ(got, std::string("d:") + c.expected) << "'" << c.text << "' with '" << c.fmt << "'";
}

// The test name uses both text and mask, since several rows share the same text, such as
// "05/03/2024", and differ only in the mask.
INSTANTIATE_TEST_SUITE_P(Vectors, ToDateOnBackends, ::testing::ValuesIn(onBothBackends(kReadDateCases)),
                         [](const auto& i) {
                           const ReadDateCase& c = std::get<1>(i.param);
                           return testing_support::backendName(std::get<0>(i.param)) + "_" +
                                  test_support::nomeDeCaso(QString::fromUtf8(c.text) + QLatin1Char(' ') + QString::fromUtf8(c.fmt),
                                                           i.index);
                         });

}  // namespace
