#include "platform/db/oracle_functions.h"

#include "platform/db/error.h"

#include <sqlite3.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace db {

// ---------------------------------------------------------------------------------------------
// Date arithmetic

namespace {

constexpr qint64 kDay = 86400;

[[noreturn]] void dateRangeError(const char* fn) {
  throw Error(Error::BadValue, QStringLiteral("%1: the resulting date is outside the years 1 to 9999").arg(QLatin1String(fn)));
}

OraDate checkedDate(const QDate& date, int seconds, const char* fn) {
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) dateRangeError(fn);
  return OraDate(date, seconds);
}

bool isLastDayOfMonth(const QDate& d) { return d.day() == d.daysInMonth(); }

// The day a week starts on for TRUNC/ROUND with WW, IW, W and DAY.
QDate weekStart(const QDate& d, const QString& f) {
  if (f == QLatin1String("WW")) return d.addDays(-((d.dayOfYear() - 1) % 7));
  if (f == QLatin1String("W")) return d.addDays(-((d.day() - 1) % 7));
  if (f == QLatin1String("IW")) return d.addDays(-(d.dayOfWeek() - 1));
  return d.addDays(-(d.dayOfWeek() % 7));   // DAY, DY, D: Sunday (territory AMERICA)
}

enum class Unit { Century, Year, IsoYear, Quarter, Month, Week, Day, Hour, Minute };

Unit unitOf(const QString& f, const char* fn) {
  static const struct { const char* names; Unit unit; } table[] = {
      {"CC SCC", Unit::Century},
      {"SYYYY YYYY YEAR SYEAR YYY YY Y", Unit::Year},
      {"IYYY IYY IY I", Unit::IsoYear},
      {"Q", Unit::Quarter},
      {"MONTH MON MM RM", Unit::Month},
      {"WW IW W DAY DY D", Unit::Week},
      {"DDD DD J", Unit::Day},
      {"HH HH12 HH24", Unit::Hour},
      {"MI", Unit::Minute},
  };
  for (const auto& row : table)
    if (QString::fromLatin1(row.names).split(QLatin1Char(' ')).contains(f)) return row.unit;
  throw Error(Error::BadValue, QStringLiteral("%1: date format '%2' is not valid here").arg(QLatin1String(fn), f));
}

QDate isoYearStart(int isoYear) {
  const QDate jan4(isoYear, 1, 4);
  return jan4.addDays(-(jan4.dayOfWeek() - 1));
}

}  // namespace

OraDate oraAddDays(const OraDate& d, double days) {
  if (!std::isfinite(days) || std::fabs(days) > 4.0e6)
    throw Error(Error::BadValue, QStringLiteral("ORA_DATE_ADD: %1 days is not a valid date offset").arg(days));
  const qint64 total = d.date.toJulianDay() * kDay + d.seconds + std::llround(days * kDay);
  const qint64 jd = total >= 0 ? total / kDay : (total - kDay + 1) / kDay;
  return checkedDate(QDate::fromJulianDay(jd), static_cast<int>(total - jd * kDay), "ORA_DATE_ADD");
}

double oraDaysBetween(const OraDate& a, const OraDate& b) {
  const qint64 secs = (a.date.toJulianDay() - b.date.toJulianDay()) * kDay + (a.seconds - b.seconds);
  return static_cast<double>(secs) / kDay;
}

OraDate oraAddMonths(const OraDate& d, qint64 months) {
  if (months > 120000 || months < -120000) dateRangeError("ADD_MONTHS");
  const qint64 index = d.date.year() * 12LL + (d.date.month() - 1) + months;
  const int year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
  const int month = static_cast<int>(index - year * 12LL) + 1;
  if (year < 1 || year > 9999) dateRangeError("ADD_MONTHS");
  const int last = QDate(year, month, 1).daysInMonth();
  int day = d.date.day();
  if (isLastDayOfMonth(d.date) || day > last) day = last;
  return checkedDate(QDate(year, month, day), d.seconds, "ADD_MONTHS");
}

OraDate oraLastDay(const OraDate& d) {
  return OraDate(QDate(d.date.year(), d.date.month(), d.date.daysInMonth()), d.seconds);
}

double oraMonthsBetween(const OraDate& a, const OraDate& b) {
  const double months = (a.date.year() - b.date.year()) * 12.0 + (a.date.month() - b.date.month());
  if (a.date.day() == b.date.day() || (isLastDayOfMonth(a.date) && isLastDayOfMonth(b.date))) return months;
  return months + ((a.date.day() - b.date.day()) + (a.seconds - b.seconds) / static_cast<double>(kDay)) / 31.0;
}

OraDate oraTruncDate(const OraDate& d, const QString& fmt) {
  const QString f = fmt.trimmed().toUpper();
  const QDate date = d.date;
  switch (unitOf(f, "TRUNC")) {
    case Unit::Century: return checkedDate(QDate((date.year() - 1) / 100 * 100 + 1, 1, 1), 0, "TRUNC");
    case Unit::Year: return OraDate(QDate(date.year(), 1, 1), 0);
    case Unit::IsoYear: {
      int isoYear = 0;
      date.weekNumber(&isoYear);
      return checkedDate(isoYearStart(isoYear), 0, "TRUNC");
    }
    case Unit::Quarter: return OraDate(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1), 0);
    case Unit::Month: return OraDate(QDate(date.year(), date.month(), 1), 0);
    case Unit::Week: return checkedDate(weekStart(date, f), 0, "TRUNC");
    case Unit::Day: return OraDate(date, 0);
    case Unit::Hour: return OraDate(date, d.seconds / 3600 * 3600);
    case Unit::Minute: return OraDate(date, d.seconds / 60 * 60);
  }
  return d;
}

OraDate oraRoundDate(const OraDate& d, const QString& fmt) {
  const QString f = fmt.trimmed().toUpper();
  const QDate date = d.date;
  const OraDate start = oraTruncDate(d, f);
  switch (unitOf(f, "ROUND")) {
    case Unit::Century:
      return date.year() - start.date.year() >= 50 ? checkedDate(start.date.addYears(100), 0, "ROUND") : start;
    case Unit::Year: return date.month() >= 7 ? checkedDate(start.date.addYears(1), 0, "ROUND") : start;
    case Unit::IsoYear: break;
    case Unit::Quarter: {
      const int inQuarter = date.month() - start.date.month();   // 0, 1 or 2
      const bool up = inQuarter == 2 || (inQuarter == 1 && date.day() >= 16);
      return up ? checkedDate(start.date.addMonths(3), 0, "ROUND") : start;
    }
    case Unit::Month: return date.day() >= 16 ? checkedDate(start.date.addMonths(1), 0, "ROUND") : start;
    case Unit::Week: {
      const qint64 offset = (date.toJulianDay() - start.date.toJulianDay()) * kDay + d.seconds;
      return offset * 2 >= 7 * kDay ? checkedDate(start.date.addDays(7), 0, "ROUND") : start;
    }
    case Unit::Day: return d.seconds >= kDay / 2 ? checkedDate(date.addDays(1), 0, "ROUND") : start;
    case Unit::Hour: return d.seconds % 3600 >= 1800 ? oraAddDays(start, 3600.0 / kDay) : start;
    case Unit::Minute: return d.seconds % 60 >= 30 ? oraAddDays(start, 60.0 / kDay) : start;
  }
  throw Error(Error::BadValue, QStringLiteral("ROUND: date format '%1' is not supported").arg(f));
}

// ---------------------------------------------------------------------------------------------
// SQL functions

namespace {

struct Call;
using Impl = void (*)(Call&);

struct FnSpec {
  const char* name;
  int minArgs;
  int maxArgs;          // -1: any number (registered as variadic)
  bool deterministic;
  Impl impl;
};

struct FnData {
  const FnSpec* spec;
  std::shared_ptr<DatabaseClock> clock;
};

// A number argument: exact 64-bit integer or double.
struct Num {
  bool isInt = true;
  qint64 i = 0;
  double d = 0.0;
  double real() const { return isInt ? static_cast<double>(i) : d; }
};

int compareNum(const Num& a, const Num& b) {
  if (a.isInt && b.isInt) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
  const double x = a.real(), y = b.real();
  return x < y ? -1 : x > y ? 1 : 0;
}

struct Call {
  sqlite3_context* ctx;
  int argc;
  sqlite3_value** argv;
  const FnData* data;

  const char* name() const { return data->spec->name; }
  int type(int i) const { return sqlite3_value_type(argv[i]); }
  bool isNumber(int i) const { return type(i) == SQLITE_INTEGER || type(i) == SQLITE_FLOAT; }

  // NULL, or the empty string that Oracle takes for NULL.
  bool isNull(int i) const {
    const int t = type(i);
    return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(argv[i]) == 0);
  }
  bool anyNull() const {
    for (int i = 0; i < argc; ++i)
      if (isNull(i)) return true;
    return false;
  }

  [[noreturn]] void fail(const QString& why) const {
    throw Error(Error::BadValue, QStringLiteral("%1: %2").arg(QLatin1String(name()), why));
  }

  QString rawText(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    return QString::fromUtf8(p, sqlite3_value_bytes(argv[i]));
  }

  // The argument as text, numbers converted as TO_CHAR does.
  QString text(int i) const {
    switch (type(i)) {
      case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(argv[i]));
      case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(argv[i]);
        if (!std::isfinite(v)) fail(QStringLiteral("argument %1 is not a finite number").arg(i + 1));
        return oracleNumberText(v);
      }
      case SQLITE_TEXT: return rawText(i);
      case SQLITE_BLOB: fail(QStringLiteral("argument %1 is a binary value, text was expected").arg(i + 1));
      default: return {};
    }
  }
  std::u32string chars(int i) const { return text(i).toStdU32String(); }

  Num num(int i) const {
    Num n;
    switch (type(i)) {
      case SQLITE_INTEGER: n.i = sqlite3_value_int64(argv[i]); return n;
      case SQLITE_FLOAT:
        n.isInt = false;
        n.d = sqlite3_value_double(argv[i]);
        if (!std::isfinite(n.d)) fail(QStringLiteral("argument %1 is not a finite number").arg(i + 1));
        return n;
      case SQLITE_TEXT: {
        const QString t = rawText(i);
        std::optional<OraNumber> parsed;
        try {
          parsed = oracleParseNumber(t);
        } catch (const Error&) {
        }
        if (!parsed) fail(QStringLiteral("'%1' is not a number").arg(t));
        n.isInt = parsed->isInteger;
        n.i = parsed->integer;
        n.d = parsed->real;
        return n;
      }
      default: fail(QStringLiteral("argument %1 is not a number").arg(i + 1));
    }
  }

  // An integer argument; a fraction is truncated as Oracle does.
  qint64 integer(int i) const {
    const Num n = num(i);
    if (n.isInt) return n.i;
    const double t = std::trunc(n.d);
    if (t >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (t <= -9.2e18) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
  }

  std::optional<OraDate> dateIfDate(int i) const {
    if (type(i) != SQLITE_TEXT) return std::nullopt;
    return oraDateFromStorage(rawText(i));
  }
  OraDate date(int i) const {
    if (auto d = dateIfDate(i)) return *d;
    if (type(i) == SQLITE_TEXT) fail(QStringLiteral("'%1' is not a date").arg(rawText(i)));
    fail(QStringLiteral("argument %1 is not a date").arg(i + 1));
  }

  void setNull() const { sqlite3_result_null(ctx); }
  void setText(const QString& s) const {
    if (s.isEmpty()) return setNull();
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
  }
  void setChars(const std::u32string& s) const { setText(QString::fromStdU32String(s)); }
  void setInt(qint64 v) const { sqlite3_result_int64(ctx, v); }
  void setDouble(double v) const {
    if (!std::isfinite(v)) fail(QStringLiteral("numeric overflow"));
    sqlite3_result_double(ctx, v);
  }
  // A whole double becomes an integer when it fits.
  void setWhole(double v) const {
    if (std::isfinite(v) && std::fabs(v) < 9.2e18) return setInt(static_cast<qint64>(v));
    setDouble(v);
  }
  void setNum(const Num& n) const { n.isInt ? setInt(n.i) : setDouble(n.d); }
  void setDate(const OraDate& d) const { setText(oraDateToStorage(d)); }
  void setValue(int i) const { isNull(i) ? setNull() : sqlite3_result_value(ctx, argv[i]); }
};

// ---- NULL handling and choices

void fnNvl(Call& c) { c.setValue(c.isNull(0) ? 1 : 0); }

void fnNvl2(Call& c) { c.setValue(c.isNull(0) ? 2 : 1); }

void fnDecode(Call& c) {
  if (c.argc < 3) c.fail(QStringLiteral("at least three arguments are needed"));
  const int pairs = (c.argc - 1) / 2;
  const bool hasDefault = (c.argc - 1) % 2 == 1;
  // Oracle compares in the type of the first search value.
  const bool numeric = c.isNumber(1);
  const bool exprNull = c.isNull(0);
  Num en;
  QString et;
  if (!exprNull) {
    if (numeric) en = c.num(0);
    else et = c.text(0);
  }
  for (int p = 0; p < pairs; ++p) {
    const int s = 1 + 2 * p;
    const bool match = c.isNull(s) ? exprNull
                       : exprNull  ? false
                       : numeric   ? compareNum(en, c.num(s)) == 0
                                   : et == c.text(s);
    if (match) return c.setValue(s + 1);
  }
  if (hasDefault) return c.setValue(c.argc - 1);
  c.setNull();
}

void greatestLeast(Call& c, bool greatest) {
  if (c.argc < 1) c.fail(QStringLiteral("at least one argument is needed"));
  if (c.anyNull()) return c.setNull();
  // The first argument decides how all are compared.
  if (c.isNumber(0)) {
    Num best = c.num(0);
    for (int i = 1; i < c.argc; ++i) {
      const Num n = c.num(i);
      const int cmp = compareNum(n, best);
      if (greatest ? cmp > 0 : cmp < 0) best = n;
    }
    return c.setNum(best);
  }
  QString best = c.text(0);
  for (int i = 1; i < c.argc; ++i) {
    const QString t = c.text(i);
    const int cmp = t.compare(best);
    if (greatest ? cmp > 0 : cmp < 0) best = t;
  }
  c.setText(best);
}
void fnGreatest(Call& c) { greatestLeast(c, true); }
void fnLeast(Call& c) { greatestLeast(c, false); }

// ---- conversions

// Reads the optional format and NLS arguments; false when one of them is NULL (result NULL).
bool formatArgs(const Call& c, QString& fmt, QString& nls) {
  if (c.argc >= 2) {
    if (c.isNull(1)) return false;
    fmt = c.text(1);
  }
  if (c.argc >= 3) {
    if (c.isNull(2)) return false;
    nls = c.text(2);
  }
  return true;
}

void fnToChar(Call& c) {
  QString fmt, nls;
  if (c.isNull(0) || !formatArgs(c, fmt, nls)) return c.setNull();
  switch (c.type(0)) {
    case SQLITE_INTEGER: return c.setText(oracleToCharInteger(sqlite3_value_int64(c.argv[0]), fmt, nls));
    case SQLITE_FLOAT: return c.setText(oracleToCharNumber(sqlite3_value_double(c.argv[0]), fmt, nls));
    case SQLITE_TEXT: {
      if (const auto d = c.dateIfDate(0)) return c.setText(oracleToCharDate(*d, fmt, nls));
      const QString raw = c.rawText(0);
      if (c.argc == 1) return c.setText(raw);
      std::optional<OraNumber> n;
      try {
        n = oracleParseNumber(raw);
      } catch (const Error&) {
      }
      if (!n) c.fail(QStringLiteral("'%1' is neither a number nor a date").arg(raw));
      return c.setText(n->isInteger ? oracleToCharInteger(n->integer, fmt, nls) : oracleToCharNumber(n->real, fmt, nls));
    }
    default: c.fail(QStringLiteral("a binary value cannot be converted"));
  }
}

void fnToDate(Call& c) {
  QString fmt, nls;
  if (c.isNull(0) || !formatArgs(c, fmt, nls)) return c.setNull();
  QString text = c.text(0);
  // A value that already is a date reads back through the same format, as it would in a session
  // whose date format is that format.
  if (!fmt.isEmpty())
    if (const auto d = c.dateIfDate(0)) text = oracleToCharDate(*d, fmt, nls);
  const QDate today = c.data->clock && *c.data->clock ? (*c.data->clock)().date() : QDate::currentDate();
  const auto d = oracleToDate(text, fmt, today, nls);
  if (!d) return c.setNull();
  c.setDate(*d);
}

void fnToNumber(Call& c) {
  QString fmt, nls;
  if (c.isNull(0) || !formatArgs(c, fmt, nls)) return c.setNull();
  if (c.isNumber(0) && fmt.isEmpty()) return c.setValue(0);
  const auto n = oracleParseNumber(c.text(0), fmt, nls);
  if (!n) return c.setNull();
  n->isInteger ? c.setInt(n->integer) : c.setDouble(n->real);
}

// ---- TRUNC and ROUND, for numbers and dates

bool powerOfTen(int exp, qint64& out) {
  if (exp > 18) return false;
  out = 1;
  for (int k = 0; k < exp; ++k) out *= 10;
  return true;
}

void truncOrRound(Call& c, bool round) {
  if (c.isNull(0) || (c.argc == 2 && c.isNull(1))) return c.setNull();
  if (const auto d = c.dateIfDate(0)) {
    const QString fmt = c.argc == 2 ? c.text(1) : QStringLiteral("DD");
    return c.setDate(round ? oraRoundDate(*d, fmt) : oraTruncDate(*d, fmt));
  }
  if (c.type(0) == SQLITE_TEXT) {
    std::optional<OraNumber> n;
    try {
      n = oracleParseNumber(c.rawText(0));
    } catch (const Error&) {
    }
    if (!n) c.fail(QStringLiteral("'%1' is neither a number nor a date").arg(c.rawText(0)));
  }
  const Num x = c.num(0);
  const qint64 digits = std::clamp<qint64>(c.argc == 2 ? c.integer(1) : 0, -400, 400);
  if (x.isInt) {
    if (digits >= 0) return c.setInt(x.i);
    qint64 p = 0;
    if (!powerOfTen(static_cast<int>(-digits), p)) return c.setInt(0);
    qint64 q = x.i / p;
    const qint64 r = x.i % p;
    if (round && (r >= 0 ? r : -r) >= p - (r >= 0 ? r : -r)) q += x.i < 0 ? -1 : 1;
    qint64 out = 0;
    if (__builtin_mul_overflow(q, p, &out)) return c.setDouble(static_cast<double>(q) * static_cast<double>(p));
    return c.setInt(out);
  }
  const double r = round ? oracleRound(x.d, static_cast<int>(digits)) : oracleTrunc(x.d, static_cast<int>(digits));
  digits <= 0 ? c.setWhole(r) : c.setDouble(r);
}
void fnTrunc(Call& c) { truncOrRound(c, false); }
void fnRound(Call& c) { truncOrRound(c, true); }

// ---- strings

constexpr qint64 kMaxTextLength = 32767;

void pad(Call& c, bool right) {
  if (c.isNull(0) || c.isNull(1) || (c.argc == 3 && c.isNull(2))) return c.setNull();
  const qint64 n = c.integer(1);
  if (n < 1) return c.setNull();
  if (n > kMaxTextLength) c.fail(QStringLiteral("length %1 is longer than %2 characters").arg(n).arg(kMaxTextLength));
  const std::u32string s = c.chars(0);
  if (static_cast<qint64>(s.size()) >= n) return c.setChars(s.substr(0, static_cast<size_t>(n)));
  const std::u32string with = c.argc == 3 ? c.chars(2) : std::u32string(U" ");
  std::u32string fill;
  const size_t missing = static_cast<size_t>(n) - s.size();
  for (size_t k = 0; k < missing; ++k) fill.push_back(with[k % with.size()]);
  c.setChars(right ? s + fill : fill + s);
}
void fnRpad(Call& c) { pad(c, true); }
void fnLpad(Call& c) { pad(c, false); }

void trimSides(Call& c, bool left, bool right) {
  if (c.isNull(0) || (c.argc == 2 && c.isNull(1))) return c.setNull();
  const std::u32string s = c.chars(0);
  const std::u32string set = c.argc == 2 ? c.chars(1) : std::u32string(U" ");
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && set.find(s[b]) != std::u32string::npos) ++b;
  if (right)
    while (e > b && set.find(s[e - 1]) != std::u32string::npos) --e;
  c.setChars(s.substr(b, e - b));
}
void fnTrim(Call& c) { trimSides(c, true, true); }
void fnLtrim(Call& c) { trimSides(c, true, false); }
void fnRtrim(Call& c) { trimSides(c, false, true); }

void fnInstr(Call& c) {
  if (c.anyNull()) return c.setNull();
  const std::u32string s = c.chars(0), sub = c.chars(1);
  const qint64 pos = c.argc >= 3 ? c.integer(2) : 1;
  const qint64 occurrence = c.argc >= 4 ? c.integer(3) : 1;
  if (occurrence < 1) c.fail(QStringLiteral("occurrence must be greater than zero (got %1)").arg(occurrence));
  const qint64 len = static_cast<qint64>(s.size()), subLen = static_cast<qint64>(sub.size());
  if (pos == 0 || subLen > len) return c.setInt(0);
  auto matchAt = [&](qint64 i) { return s.compare(static_cast<size_t>(i), static_cast<size_t>(subLen), sub) == 0; };
  qint64 found = 0;
  if (pos > 0) {
    for (qint64 i = pos - 1; i + subLen <= len; ++i)
      if (matchAt(i) && ++found == occurrence) return c.setInt(i + 1);
  } else {
    // A negative position counts from the end and searches backwards.
    for (qint64 i = std::min(len + pos, len - subLen); i >= 0; --i)
      if (matchAt(i) && ++found == occurrence) return c.setInt(i + 1);
  }
  c.setInt(0);
}

void fnSubstr(Call& c) {
  if (c.anyNull()) return c.setNull();
  const std::u32string s = c.chars(0);
  const qint64 len = static_cast<qint64>(s.size());
  const qint64 pos = c.integer(1);
  qint64 count = len;
  if (c.argc == 3) {
    count = c.integer(2);
    if (count < 1) return c.setNull();
  }
  const qint64 start = pos > 0 ? pos - 1 : pos == 0 ? 0 : len + pos;
  if (start < 0 || start >= len) return c.setNull();
  c.setChars(s.substr(static_cast<size_t>(start), static_cast<size_t>(std::min(count, len - start))));
}

void fnLength(Call& c) {
  if (c.isNull(0)) return c.setNull();
  if (c.type(0) == SQLITE_BLOB) return c.setInt(sqlite3_value_bytes(c.argv[0]));
  c.setInt(static_cast<qint64>(c.chars(0).size()));
}

void fnUpper(Call& c) { c.isNull(0) ? c.setNull() : c.setText(c.text(0).toUpper()); }
void fnLower(Call& c) { c.isNull(0) ? c.setNull() : c.setText(c.text(0).toLower()); }

void fnInitcap(Call& c) {
  if (c.isNull(0)) return c.setNull();
  std::u32string s = c.chars(0);
  bool wordStart = true;
  for (char32_t& ch : s) {
    const bool alnum = QChar::isLetterOrNumber(ch);
    ch = alnum ? (wordStart ? QChar::toTitleCase(ch) : QChar::toLower(ch)) : ch;
    wordStart = !alnum;
  }
  c.setChars(s);
}

void fnReplace(Call& c) {
  if (c.isNull(0)) return c.setNull();
  QString s = c.text(0);
  if (c.isNull(1)) return c.setText(s);
  const QString with = c.argc == 3 && !c.isNull(2) ? c.text(2) : QString();
  c.setText(s.replace(c.text(1), with));
}

void fnConcat(Call& c) {
  if (c.isNull(0) && c.isNull(1)) return c.setNull();
  c.setText((c.isNull(0) ? QString() : c.text(0)) + (c.isNull(1) ? QString() : c.text(1)));
}

// Characters 0x80..0x9F of Windows-1252, the character set of the plant's workstations.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void fnChr(Call& c) {
  if (c.isNull(0)) return c.setNull();
  const qint64 n = c.integer(0);
  if (n < 0 || n > 255) c.fail(QStringLiteral("character code %1 is outside 0..255").arg(n));
  const char16_t ch = n >= 0x80 && n <= 0x9F ? kCp1252High[static_cast<size_t>(n - 0x80)] : static_cast<char16_t>(n);
  c.setText(QString(QChar(ch)));
}

void fnAscii(Call& c) {
  if (c.isNull(0)) return c.setNull();
  const std::u32string s = c.chars(0);
  const char32_t ch = s.front();
  for (size_t k = 0; k < kCp1252High.size(); ++k)
    if (kCp1252High[k] == ch) return c.setInt(static_cast<qint64>(0x80 + k));
  c.setInt(static_cast<qint64>(ch));
}

// ---- numbers

void fnMod(Call& c) {
  if (c.anyNull()) return c.setNull();
  const Num m = c.num(0), n = c.num(1);
  if (m.isInt && n.isInt) {
    if (n.i == 0) return c.setInt(m.i);
    if (n.i == -1) return c.setInt(0);
    return c.setInt(m.i % n.i);
  }
  c.setDouble(oracleMod(m.real(), n.real()));
}

void fnFloor(Call& c) {
  if (c.isNull(0)) return c.setNull();
  const Num x = c.num(0);
  x.isInt ? c.setInt(x.i) : c.setWhole(std::floor(x.d));
}

void fnCeil(Call& c) {
  if (c.isNull(0)) return c.setNull();
  const Num x = c.num(0);
  x.isInt ? c.setInt(x.i) : c.setWhole(std::ceil(x.d));
}

void fnSign(Call& c) {
  if (c.isNull(0)) return c.setNull();
  const Num x = c.num(0);
  const double v = x.real();
  c.setInt(x.isInt ? (x.i > 0) - (x.i < 0) : (v > 0) - (v < 0));
}

void fnAbs(Call& c) {
  if (c.isNull(0)) return c.setNull();
  const Num x = c.num(0);
  if (!x.isInt) return c.setDouble(std::fabs(x.d));
  if (x.i == std::numeric_limits<qint64>::min()) return c.setDouble(-static_cast<double>(x.i));
  c.setInt(x.i < 0 ? -x.i : x.i);
}

void fnPower(Call& c) {
  if (c.anyNull()) return c.setNull();
  const Num m = c.num(0), n = c.num(1);
  if (m.isInt && n.isInt && n.i >= 0) {
    if (m.i == 0) return c.setInt(n.i == 0 ? 1 : 0);
    if (m.i == 1) return c.setInt(1);
    if (m.i == -1) return c.setInt(n.i % 2 == 0 ? 1 : -1);
    qint64 result = 1;
    bool overflow = false;
    for (qint64 k = 0; k < n.i && !overflow; ++k) overflow = __builtin_mul_overflow(result, m.i, &result);
    if (!overflow) return c.setInt(result);
  }
  const double base = m.real(), exp = n.real();
  if (base < 0 && exp != std::trunc(exp)) c.fail(QStringLiteral("a negative base needs an integer exponent"));
  if (base == 0 && exp < 0) c.fail(QStringLiteral("zero cannot be raised to a negative power"));
  c.setDouble(std::pow(base, exp));
}

// ---- dates

void fnAddMonths(Call& c) {
  if (c.anyNull()) return c.setNull();
  c.setDate(oraAddMonths(c.date(0), c.integer(1)));
}

void fnLastDay(Call& c) {
  if (c.isNull(0)) return c.setNull();
  c.setDate(oraLastDay(c.date(0)));
}

void fnMonthsBetween(Call& c) {
  if (c.anyNull()) return c.setNull();
  c.setDouble(oraMonthsBetween(c.date(0), c.date(1)));
}

void fnDateAdd(Call& c) {
  if (c.anyNull()) return c.setNull();
  c.setDate(oraAddDays(c.date(0), c.num(1).real()));
}

void fnDateDiff(Call& c) {
  if (c.anyNull()) return c.setNull();
  c.setDouble(oraDaysBetween(c.date(0), c.date(1)));
}

const FnSpec kFunctions[] = {
    {"NVL", 2, 2, true, fnNvl},
    {"NVL2", 3, 3, true, fnNvl2},
    {"DECODE", 3, -1, true, fnDecode},
    {"GREATEST", 1, -1, true, fnGreatest},
    {"LEAST", 1, -1, true, fnLeast},
    {"TO_CHAR", 1, 3, true, fnToChar},
    {"TO_DATE", 1, 3, false, fnToDate},   // reads the clock for a missing year or month
    {"TO_NUMBER", 1, 3, true, fnToNumber},
    {"TRUNC", 1, 2, true, fnTrunc},
    {"ROUND", 1, 2, true, fnRound},
    {"RPAD", 2, 3, true, fnRpad},
    {"LPAD", 2, 3, true, fnLpad},
    {"TRIM", 1, 2, true, fnTrim},
    {"LTRIM", 1, 2, true, fnLtrim},
    {"RTRIM", 1, 2, true, fnRtrim},
    {"INSTR", 2, 4, true, fnInstr},
    {"SUBSTR", 2, 3, true, fnSubstr},
    {"LENGTH", 1, 1, true, fnLength},
    {"UPPER", 1, 1, true, fnUpper},
    {"LOWER", 1, 1, true, fnLower},
    {"INITCAP", 1, 1, true, fnInitcap},
    {"REPLACE", 2, 3, true, fnReplace},
    {"CONCAT", 2, 2, true, fnConcat},
    {"CHR", 1, 1, true, fnChr},
    {"ASCII", 1, 1, true, fnAscii},
    {"MOD", 2, 2, true, fnMod},
    {"FLOOR", 1, 1, true, fnFloor},
    {"CEIL", 1, 1, true, fnCeil},
    {"SIGN", 1, 1, true, fnSign},
    {"POWER", 2, 2, true, fnPower},
    {"ABS", 1, 1, true, fnAbs},
    {"ADD_MONTHS", 2, 2, true, fnAddMonths},
    {"LAST_DAY", 1, 1, true, fnLastDay},
    {"MONTHS_BETWEEN", 2, 2, true, fnMonthsBetween},
    {"ORA_DATE_ADD", 2, 2, true, fnDateAdd},
    {"ORA_DATE_DIFF", 2, 2, true, fnDateDiff},
};

void dispatch(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const auto* data = static_cast<const FnData*>(sqlite3_user_data(ctx));
  Call call{ctx, argc, argv, data};
  try {
    data->spec->impl(call);
  } catch (const Error& e) {
    QString message = e.message();
    const QString prefix = QLatin1String(data->spec->name) + QLatin1Char(':');
    if (!message.startsWith(prefix)) message = prefix + QLatin1Char(' ') + message;
    const QByteArray u = message.toUtf8();
    sqlite3_result_error(ctx, u.constData(), static_cast<int>(u.size()));
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    const QByteArray u = (QLatin1String(data->spec->name) + QStringLiteral(": ") + QString::fromUtf8(e.what())).toUtf8();
    sqlite3_result_error(ctx, u.constData(), static_cast<int>(u.size()));
  }
}

void destroyData(void* p) { delete static_cast<FnData*>(p); }

}  // namespace

void registerOracleFunctions(sqlite3* db, DatabaseClock clock) {
  if (!db) throw Error(Error::NotConnected, QStringLiteral("registerOracleFunctions: no connection"));
  auto sharedClock = std::make_shared<DatabaseClock>(std::move(clock));
  for (const FnSpec& spec : kFunctions) {
    const int flags = SQLITE_UTF8 | (spec.deterministic ? SQLITE_DETERMINISTIC : 0);
    const int from = spec.maxArgs < 0 ? -1 : spec.minArgs;
    const int to = spec.maxArgs < 0 ? -1 : spec.maxArgs;
    for (int n = from; n <= to; ++n) {
      auto* data = new FnData{&spec, sharedClock};
      // On failure SQLite itself calls destroyData.
      const int rc = sqlite3_create_function_v2(db, spec.name, n, flags, data, dispatch, nullptr, nullptr, destroyData);
      if (rc != SQLITE_OK)
        throw Error(rc, QStringLiteral("cannot register %1: %2").arg(QLatin1String(spec.name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
  }
}

}  // namespace db
