#pragma once
// Oracle's conversions between numbers, dates and text, in plain C++: TO_CHAR with number and
// date format models, TO_NUMBER and TO_DATE. The SQL functions of the plant database use them,
// and so does code that formats values itself (label rendering).
//
// Numbers are formatted from their decimal value: a double is first turned into its shortest
// decimal text (at most 15 significant digits, so that binary noise such as
// 0.1 + 0.2 = 0.30000000000000004 reads as Oracle's decimal .3), then rounded half away from zero.
//
// Bad format models and bad input raise db::Error (code BadValue) whose message starts with the
// Oracle function name ("TO_CHAR: ...", "TO_DATE: ...", "TO_NUMBER: ...").
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>
#include <utility>
#include <vector>

namespace db {

// ---------------------------------------------------------------------------------------------
// Numbers

// The parameters of an NLS argument such as "NLS_NUMERIC_CHARACTERS = ',.' NLS_CURRENCY = 'R$'":
// names in upper case with their values, quotes removed. Malformed text raises Error.
std::vector<std::pair<QString, QString>> parseNlsParameters(const QString& nls, const char* function);

// The decimal and group characters used by the D and G elements.
struct NumericChars {
  QChar decimal = QLatin1Char('.');
  QChar group = QLatin1Char(',');
};

// Reads the NLS argument of TO_CHAR/TO_NUMBER, e.g. "NLS_NUMERIC_CHARACTERS=',.'" (decimal
// character first, then the group character). An empty text gives the session defaults '.' and ','.
// `function` names the caller in error messages.
NumericChars parseNlsNumericChars(const QString& nls, const char* function = "TO_CHAR");

// TO_CHAR(value, fmt [, nls]). An empty `fmt` gives the text without a mask (see oracleNumberText).
QString oracleToCharNumber(double value, const QString& fmt, const QString& nls = {});
QString oracleToCharInteger(qint64 value, const QString& fmt, const QString& nls = {});

// TO_CHAR(value) without a mask: the shortest text, no leading zero before the decimal point
// (0.5 -> ".5", -0.25 -> "-.25", 12.50 -> "12.5", 1e21 -> "1000000000000000000000").
QString oracleNumberText(double value);

// A number read by TO_NUMBER: exact when it is an integer that fits 64 bits.
struct OraNumber {
  bool isInteger = false;
  qint64 integer = 0;
  double real = 0.0;   // always set
};

// TO_NUMBER(text [, fmt [, nls]]). An empty text is NULL (nullopt). Without a mask the text is a
// numeric literal ("-12.5", " 3 ", "1e3", ".5"); with a mask it must fit the mask.
std::optional<OraNumber> oracleParseNumber(const QString& text, const QString& fmt = {},
                                           const QString& nls = {});
std::optional<double> oracleToNumber(const QString& text, const QString& fmt = {},
                                     const QString& nls = {});

// ROUND(value, digits) half away from zero and TRUNC(value, digits) on the decimal value;
// digits may be negative.
double oracleRound(double value, int digits = 0);
double oracleTrunc(double value, int digits = 0);
// MOD(m, n) = m - n * TRUNC(m / n) on the decimal values; MOD(m, 0) = m.
double oracleMod(double m, double n);

// ---------------------------------------------------------------------------------------------
// Dates

// What an Oracle DATE holds: a calendar day (years 1 to 9999) and whole seconds of the day.
// No time zone, so no day-light saving gaps.
struct OraDate {
  QDate date;
  int seconds = 0;   // 0 .. 86399

  OraDate() = default;
  OraDate(QDate d, int secs) : date(d), seconds(secs) {}
  static OraDate fromDateTime(const QDateTime& dt);   // drops milliseconds
  QDateTime toDateTime() const;                       // local time
  QTime time() const { return QTime::fromMSecsSinceStartOfDay(seconds * 1000); }
  bool isValid() const { return date.isValid() && seconds >= 0 && seconds < 86400; }
  friend bool operator==(const OraDate& a, const OraDate& b) {
    return a.date == b.date && a.seconds == b.seconds;
  }
};

// The storage form of dates in the plant database: "YYYY-MM-DD HH:MM:SS". Reading also accepts
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM", a "T" instead of the blank and a fraction of a second
// (dropped). Anything else gives nullopt.
std::optional<OraDate> oraDateFromStorage(QStringView text);
QString oraDateToStorage(const OraDate& d);

// TO_CHAR(date, fmt [, nls]). Elements: YYYY SYYYY YYY YY Y Y,YYY RRRR RR IYYY IYY IY I CC SCC
// Q MM MON MONTH RM WW IW W DDD DD D DAY DY J HH HH12 HH24 MI SS SSSSS AM PM A.M. P.M. AD BC
// A.D. B.C., the FM and FX modifiers, the TH suffix, "quoted text" and punctuation. Names are
// English (NLS_DATE_LANGUAGE AMERICAN; `nls` may only name AMERICAN or ENGLISH) in the case of
// the element (MON -> JAN, Mon -> Jan, mon -> jan). An empty `fmt` gives the storage form.
QString oracleToCharDate(const OraDate& value, const QString& fmt, const QString& nls = {});
QString oracleToCharDate(const QDateTime& value, const QString& fmt, const QString& nls = {});

// TO_DATE(text, fmt [, nls]). An empty text is NULL (nullopt). Elements missing from the text take
// Oracle's defaults: the year and month of `today` (the current date when invalid), day 1,
// midnight. Without a mask the text must be in the storage form (possibly without the time).
std::optional<OraDate> oracleToDate(const QString& text, const QString& fmt, const QDate& today = {},
                                    const QString& nls = {});

}  // namespace db
