// Dates: the storage form, TO_CHAR with date format models and TO_DATE.
#include "platform/db/oracle_format.h"

#include "platform/db/error.h"

#include <array>
#include <vector>

namespace db {

namespace {

const std::array<const char*, 12> kMonths = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                             "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const std::array<const char*, 7> kDays = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const std::array<const char*, 12> kRomanMonths = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
constexpr int kLongestMonth = 9;   // SEPTEMBER
constexpr int kLongestDay = 9;     // WEDNESDAY

// Element kinds of a date format model.
enum class DK {
  Literal, FM, FX, TH,
  SYYYY, YYYY, YCommaYYY, YYY, YY, Y, RRRR, RR, IYYY, IYY, IY, I, CC, SCC, Q,
  MM, MON, MONTH, RM, WW, IW, W, DDD, DD, D, DAY, DY, J,
  HH, HH12, HH24, MI, SS, SSSSS, AM, AMDots, AD, ADDots,
  Unsupported,
};

struct Keyword {
  const char* text;
  DK kind;
};

// Longest first, so that a prefix never hides a longer element.
const Keyword kKeywords[] = {
    {"SYYYY", DK::SYYYY}, {"Y,YYY", DK::YCommaYYY}, {"SSSSS", DK::SSSSS}, {"MONTH", DK::MONTH}, {"SYEAR", DK::Unsupported},
    {"YYYY", DK::YYYY},   {"RRRR", DK::RRRR},       {"IYYY", DK::IYYY},   {"HH24", DK::HH24},   {"HH12", DK::HH12},
    {"A.M.", DK::AMDots}, {"P.M.", DK::AMDots},     {"A.D.", DK::ADDots}, {"B.C.", DK::ADDots}, {"YEAR", DK::Unsupported},
    {"SPTH", DK::Unsupported}, {"THSP", DK::Unsupported},
    {"YYY", DK::YYY},     {"IYY", DK::IYY},         {"SCC", DK::SCC},     {"MON", DK::MON},     {"DDD", DK::DDD},
    {"DAY", DK::DAY},     {"TZH", DK::Unsupported}, {"TZM", DK::Unsupported}, {"TZR", DK::Unsupported},
    {"TZD", DK::Unsupported},
    {"YY", DK::YY},       {"RR", DK::RR},           {"IY", DK::IY},       {"IW", DK::IW},       {"CC", DK::CC},
    {"MM", DK::MM},       {"MI", DK::MI},           {"RM", DK::RM},       {"WW", DK::WW},       {"DD", DK::DD},
    {"DY", DK::DY},       {"HH", DK::HH},           {"SS", DK::SS},       {"AM", DK::AM},       {"PM", DK::AM},
    {"AD", DK::AD},       {"BC", DK::AD},           {"FM", DK::FM},       {"FX", DK::FX},       {"TH", DK::TH},
    {"SP", DK::Unsupported}, {"DL", DK::Unsupported}, {"DS", DK::Unsupported}, {"TS", DK::Unsupported},
    {"FF", DK::Unsupported}, {"EE", DK::Unsupported},
    {"Y", DK::Y},         {"I", DK::I},             {"Q", DK::Q},         {"W", DK::W},         {"D", DK::D},
    {"J", DK::J},         {"X", DK::Unsupported},   {"E", DK::Unsupported},
};

enum class Case { Upper, Lower, Capital };

struct DTok {
  DK kind = DK::Literal;
  QString text;          // the element as written, or the literal text
  Case cs = Case::Upper;
  bool th = false;       // followed by the TH suffix
  Case thCase = Case::Upper;
  bool quoted = false;   // a literal written in double quotes
};

bool isNumericKind(DK k) {
  switch (k) {
    case DK::SYYYY: case DK::YYYY: case DK::YYY: case DK::YY: case DK::Y: case DK::RRRR:
    case DK::RR: case DK::IYYY: case DK::IYY: case DK::IY: case DK::I: case DK::CC: case DK::SCC: case DK::Q:
    case DK::MM: case DK::WW: case DK::IW: case DK::W: case DK::DDD: case DK::DD: case DK::D: case DK::J:
    case DK::HH: case DK::HH12: case DK::HH24: case DK::MI: case DK::SS: case DK::SSSSS:
      return true;
    default:
      return false;
  }
}

Case caseOf(QStringView written) {
  if (written.isEmpty() || written[0].isLower()) return Case::Lower;
  if (written.size() > 1 && written[1].isLetter() && written[1].isLower()) return Case::Capital;
  return Case::Upper;
}

QString applyCase(const QString& upper, Case cs) {
  switch (cs) {
    case Case::Upper: return upper;
    case Case::Lower: return upper.toLower();
    case Case::Capital: return upper.left(1) + upper.mid(1).toLower();
  }
  return upper;
}

Error formatError(const char* fn, const QString& fmt, const QString& why) {
  return Error(Error::BadValue,
               QStringLiteral("%1: invalid date format '%2' (%3)").arg(QLatin1String(fn), fmt, why));
}

std::vector<DTok> tokenizeDate(const QString& fmt, const char* fn) {
  std::vector<DTok> toks;
  const qsizetype n = fmt.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = fmt[i];
    if (c == QLatin1Char('"')) {
      const qsizetype close = fmt.indexOf(QLatin1Char('"'), i + 1);
      if (close < 0) throw formatError(fn, fmt, QStringLiteral("unterminated quoted text"));
      DTok t;
      t.text = fmt.mid(i + 1, close - i - 1);
      t.quoted = true;
      toks.push_back(t);
      i = close + 1;
      continue;
    }
    if (!c.isLetterOrNumber()) {
      DTok t;
      t.text = QString(c);
      toks.push_back(t);
      ++i;
      continue;
    }
    const Keyword* match = nullptr;
    for (const auto& kw : kKeywords) {
      const QLatin1String k(kw.text);
      if (fmt.mid(i, k.size()).compare(k, Qt::CaseInsensitive) == 0) {
        match = &kw;
        break;
      }
    }
    if (!match) throw formatError(fn, fmt, QStringLiteral("element not recognized at '%1'").arg(fmt.mid(i)));
    const qsizetype len = static_cast<qsizetype>(qstrlen(match->text));
    const QString written = fmt.mid(i, len);
    if (match->kind == DK::Unsupported)
      throw formatError(fn, fmt, QStringLiteral("element %1 is not supported").arg(written));
    if (match->kind == DK::TH) {
      if (toks.empty() || !isNumericKind(toks.back().kind) || toks.back().th)
        throw formatError(fn, fmt, QStringLiteral("TH must follow a numeric element"));
      toks.back().th = true;
      toks.back().thCase = caseOf(written);
      i += len;
      continue;
    }
    DTok t;
    t.kind = match->kind;
    t.text = written;
    t.cs = caseOf(written);
    toks.push_back(t);
    i += len;
  }
  return toks;
}

void checkDateLanguage(const QString& nls, const char* fn) {
  for (const auto& [name, value] : parseNlsParameters(nls, fn)) {
    const QString v = value.trimmed().toUpper();
    if (name != QLatin1String("NLS_DATE_LANGUAGE"))
      throw Error(Error::BadValue, QStringLiteral("%1: unknown NLS parameter %2 for a date").arg(QLatin1String(fn), name));
    if (v != QLatin1String("AMERICAN") && v != QLatin1String("ENGLISH"))
      throw Error(Error::BadValue,
                  QStringLiteral("%1: date language %2 is not supported (AMERICAN or ENGLISH)").arg(QLatin1String(fn), value));
  }
}

// Day of week with Sunday = 1 (territory AMERICA).
int weekdaySunday1(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

QString ordinalSuffix(qint64 v, Case cs) {
  const qint64 a = v < 0 ? -v : v;
  const char* s = "TH";
  if (a % 100 < 11 || a % 100 > 13) {
    switch (a % 10) {
      case 1: s = "ST"; break;
      case 2: s = "ND"; break;
      case 3: s = "RD"; break;
      default: break;
    }
  }
  return applyCase(QLatin1String(s), cs);
}

// Value and zero-padded width of a numeric element.
qint64 numericValue(DK k, const OraDate& d, int& width) {
  const int y = d.date.year();
  const int secs = d.seconds;
  const int hour = secs / 3600;
  switch (k) {
    case DK::YYYY: case DK::RRRR: case DK::SYYYY: width = 4; return y;
    case DK::YYY: width = 3; return y % 1000;
    case DK::YY: case DK::RR: width = 2; return y % 100;
    case DK::Y: width = 1; return y % 10;
    case DK::IYYY: case DK::IYY: case DK::IY: case DK::I: {
      int isoYear = 0;
      d.date.weekNumber(&isoYear);
      width = k == DK::IYYY ? 4 : k == DK::IYY ? 3 : k == DK::IY ? 2 : 1;
      return k == DK::IYYY ? isoYear : k == DK::IYY ? isoYear % 1000 : k == DK::IY ? isoYear % 100 : isoYear % 10;
    }
    case DK::CC: case DK::SCC: width = 2; return (y + 99) / 100;
    case DK::Q: width = 1; return (d.date.month() - 1) / 3 + 1;
    case DK::MM: width = 2; return d.date.month();
    case DK::WW: width = 2; return (d.date.dayOfYear() - 1) / 7 + 1;
    case DK::IW: width = 2; return d.date.weekNumber();
    case DK::W: width = 1; return (d.date.day() - 1) / 7 + 1;
    case DK::DDD: width = 3; return d.date.dayOfYear();
    case DK::DD: width = 2; return d.date.day();
    case DK::D: width = 1; return weekdaySunday1(d.date);
    case DK::J: width = 7; return d.date.toJulianDay();
    case DK::HH: case DK::HH12: width = 2; return hour % 12 == 0 ? 12 : hour % 12;
    case DK::HH24: width = 2; return hour;
    case DK::MI: width = 2; return secs / 60 % 60;
    case DK::SS: width = 2; return secs % 60;
    case DK::SSSSS: width = 5; return secs;
    default: width = 0; return 0;
  }
}

QString padRight(const QString& s, int width) {
  return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

// ---------------------------------------------------------------------------------------------
// TO_DATE

class DateReader {
 public:
  DateReader(const QString& text, const QString& fmt, const QDate& today)
      : text_(text), fmt_(fmt), today_(today.isValid() ? today : QDate::currentDate()) {}

  OraDate read() {
    const std::vector<DTok> toks = tokenizeDate(fmt_, "TO_DATE");
    bool fm = false, fx = false;
    for (size_t t = 0; t < toks.size(); ++t) {
      const DTok& tok = toks[t];
      if (tok.kind == DK::FM) {
        fm = !fm;
        continue;
      }
      if (tok.kind == DK::FX) {
        fx = !fx;
        continue;
      }
      if (!fx) skipBlanks();
      if (pos_ >= text_.size()) break;   // elements missing at the end take their defaults
      const bool nextIsElement = t + 1 < toks.size() && toks[t + 1].kind != DK::Literal &&
                                 toks[t + 1].kind != DK::FM && toks[t + 1].kind != DK::FX;
      readElement(tok, fx, fm, nextIsElement);
      if (tok.th) readOrdinalSuffix();
    }
    skipBlanks();
    if (pos_ < text_.size()) fail(QStringLiteral("the format ends before the whole text was read"));
    if (!consumedAny_) fail(QStringLiteral("no date in the text"));
    return assemble();
  }

 private:
  [[noreturn]] void fail(const QString& why) const {
    throw Error(Error::BadValue, QStringLiteral("TO_DATE: %1 (text '%2', format '%3')").arg(why, text_, fmt_));
  }

  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_].isSpace()) ++pos_;
  }

  void set(int& field, int value, const QString& element) {
    if (field >= 0) fail(QStringLiteral("the format sets the same field twice (%1)").arg(element));
    field = value;
  }

  // Reads 1..maxDigits digits (exactly `exact` when non-zero).
  int readNumber(const DTok& tok, int maxDigits, int exact) {
    const qsizetype start = pos_;
    qint64 v = 0;
    while (pos_ < text_.size() && pos_ - start < maxDigits && text_[pos_] >= QLatin1Char('0') &&
           text_[pos_] <= QLatin1Char('9')) {
      v = v * 10 + (text_[pos_].unicode() - '0');
      ++pos_;
    }
    if (pos_ == start) fail(QStringLiteral("a number was expected for %1 at '%2'").arg(tok.text, text_.mid(start)));
    if (exact && pos_ - start != exact)
      fail(QStringLiteral("%1 needs exactly %2 digits").arg(tok.text).arg(exact));
    lastDigits_ = static_cast<int>(pos_ - start);
    consumedAny_ = true;
    return static_cast<int>(v);
  }

  // Matches one of `names` (full names first, then their first three letters) ignoring case;
  // returns its index or -1.
  template <size_t N>
  int readName(const std::array<const char*, N>& names) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool full = pass == 0;
      for (size_t k = 0; k < N; ++k) {
        const QString name = full ? QString::fromLatin1(names[k]) : QString::fromLatin1(names[k]).left(3);
        if (text_.mid(pos_, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
          pos_ += name.size();
          consumedAny_ = true;
          return static_cast<int>(k);
        }
      }
    }
    return -1;
  }

  bool readWord(const char* word) {
    const QLatin1String w(word);
    if (text_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
    pos_ += w.size();
    consumedAny_ = true;
    return true;
  }

  void readOrdinalSuffix() {
    for (const char* s : {"ST", "ND", "RD", "TH"})
      if (readWord(s)) return;
    fail(QStringLiteral("an ordinal suffix (st, nd, rd, th) was expected at '%1'").arg(text_.mid(pos_)));
  }

  void readMonth(const DTok& tok, bool numericFirst, int exact) {
    const bool digit = text_[pos_].isDigit();
    if (numericFirst && digit) {
      const int m = readNumber(tok, 2, exact);
      if (m < 1 || m > 12) fail(QStringLiteral("not a valid month"));
      set(month_, m, tok.text);
      return;
    }
    const int k = readName(kMonths);
    if (k >= 0) {
      set(month_, k + 1, tok.text);
      return;
    }
    if (digit) {
      readMonth(tok, true, 0);
      return;
    }
    fail(QStringLiteral("not a valid month at '%1'").arg(text_.mid(pos_)));
  }

  void readElement(const DTok& tok, bool fx, bool fm, bool nextIsElement) {
    const bool exactWidth = fx && !fm;
    switch (tok.kind) {
      case DK::Literal: readLiteral(tok, fx); return;
      case DK::YYYY: case DK::SYYYY: case DK::RRRR: case DK::YY: case DK::RR: {
        bool negative = false;
        if (tok.kind == DK::SYYYY && (text_[pos_] == QLatin1Char('-') || text_[pos_] == QLatin1Char('+'))) {
          negative = text_[pos_] == QLatin1Char('-');
          ++pos_;
        }
        const bool two = tok.kind == DK::YY || tok.kind == DK::RR;
        const int maxDigits = two && (nextIsElement || exactWidth) ? 2 : 4;
        const int v = readNumber(tok, maxDigits, exactWidth ? (two ? 2 : 4) : 0);
        int year = v;
        if (lastDigits_ <= 2 && tok.kind == DK::YY) year = today_.year() / 100 * 100 + v;
        if (lastDigits_ <= 2 && (tok.kind == DK::RR || tok.kind == DK::RRRR)) year = rrYear(v);
        if (negative) fail(QStringLiteral("years before Christ are not supported"));
        set(year_, year, tok.text);
        return;
      }
      case DK::YYY: set(year_, today_.year() / 1000 * 1000 + readNumber(tok, 3, exactWidth ? 3 : 0), tok.text); return;
      case DK::Y: set(year_, today_.year() / 10 * 10 + readNumber(tok, 1, 0), tok.text); return;
      case DK::YCommaYYY: {
        const int thousands = readNumber(tok, 1, 0);
        if (pos_ >= text_.size() || text_[pos_] != QLatin1Char(',')) fail(QStringLiteral("',' expected in Y,YYY"));
        ++pos_;
        set(year_, thousands * 1000 + readNumber(tok, 3, 3), tok.text);
        return;
      }
      case DK::MM: readMonth(tok, true, exactWidth ? 2 : 0); return;
      case DK::MON: case DK::MONTH: readMonth(tok, false, 0); return;
      case DK::RM: {
        // longest numeral first: VIII before VII before V
        static const int order[] = {7, 11, 6, 10, 2, 5, 8, 3, 9, 4, 1, 0};
        for (int k : order) {
          if (readWord(kRomanMonths[k])) {
            set(month_, k + 1, tok.text);
            return;
          }
        }
        fail(QStringLiteral("not a valid month at '%1'").arg(text_.mid(pos_)));
      }
      case DK::DD: {
        const int d = readNumber(tok, 2, exactWidth ? 2 : 0);
        if (d < 1 || d > 31) fail(QStringLiteral("day of month must be between 1 and last day of month"));
        set(day_, d, tok.text);
        return;
      }
      case DK::DDD: {
        const int d = readNumber(tok, 3, exactWidth ? 3 : 0);
        if (d < 1 || d > 366) fail(QStringLiteral("day of year must be between 1 and 365 (366 for leap year)"));
        set(dayOfYear_, d, tok.text);
        return;
      }
      case DK::D: {
        const int d = readNumber(tok, 1, 0);
        if (d < 1 || d > 7) fail(QStringLiteral("not a valid day of the week"));
        return;
      }
      case DK::DAY: case DK::DY:
        if (readName(kDays) < 0) fail(QStringLiteral("not a valid day of the week at '%1'").arg(text_.mid(pos_)));
        return;
      case DK::J: {
        const int j = readNumber(tok, 7, 0);
        set(julian_, j, tok.text);
        return;
      }
      case DK::HH: case DK::HH12: {
        const int h = readNumber(tok, 2, exactWidth ? 2 : 0);
        if (h < 1 || h > 12) fail(QStringLiteral("hour must be between 1 and 12"));
        set(hour12_, h, tok.text);
        return;
      }
      case DK::HH24: {
        const int h = readNumber(tok, 2, exactWidth ? 2 : 0);
        if (h > 23) fail(QStringLiteral("hour must be between 0 and 23"));
        set(hour24_, h, tok.text);
        return;
      }
      case DK::MI: {
        const int m = readNumber(tok, 2, exactWidth ? 2 : 0);
        if (m > 59) fail(QStringLiteral("minutes must be between 0 and 59"));
        set(minute_, m, tok.text);
        return;
      }
      case DK::SS: {
        const int s = readNumber(tok, 2, exactWidth ? 2 : 0);
        if (s > 59) fail(QStringLiteral("seconds must be between 0 and 59"));
        set(second_, s, tok.text);
        return;
      }
      case DK::SSSSS: {
        const int s = readNumber(tok, 5, exactWidth ? 5 : 0);
        if (s > 86399) fail(QStringLiteral("seconds in day must be between 0 and 86399"));
        set(secondsOfDay_, s, tok.text);
        return;
      }
      case DK::AM: case DK::AMDots: {
        for (const char* w : {"A.M.", "P.M.", "AM", "PM"}) {
          if (readWord(w)) {
            set(meridian_, w[0] == 'P' ? 1 : 0, tok.text);
            return;
          }
        }
        fail(QStringLiteral("AM/A.M. or PM/P.M. required at '%1'").arg(text_.mid(pos_)));
      }
      case DK::AD: case DK::ADDots:
        if (readWord("A.D.") || readWord("AD")) return;
        if (readWord("B.C.") || readWord("BC")) fail(QStringLiteral("years before Christ are not supported"));
        fail(QStringLiteral("AD/A.D. or BC/B.C. required at '%1'").arg(text_.mid(pos_)));
      default:
        fail(QStringLiteral("format code %1 cannot be used to read a date").arg(tok.text));
    }
  }

  void readLiteral(const DTok& tok, bool fx) {
    if (tok.quoted) {
      if (text_.mid(pos_, tok.text.size()).compare(tok.text, fx ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("literal does not match format string at '%1'").arg(text_.mid(pos_)));
      pos_ += tok.text.size();
      return;
    }
    if (fx) {
      if (text_.mid(pos_, tok.text.size()) != tok.text)
        fail(QStringLiteral("'%1' expected at '%2'").arg(tok.text, text_.mid(pos_)));
      pos_ += tok.text.size();
      return;
    }
    // Punctuation in the format matches any run of punctuation (or none) in the text.
    while (pos_ < text_.size() && !text_[pos_].isLetterOrNumber()) ++pos_;
  }

  // Two-digit RR years: the century that puts the year closest to the current one.
  int rrYear(int yy) const {
    const int current = today_.year();
    const int cy = current % 100;
    const int century = current - cy;
    if (yy < 50) return cy < 50 ? century + yy : century + 100 + yy;
    return cy < 50 ? century - 100 + yy : century + yy;
  }

  OraDate assemble() const {
    QDate date;
    if (julian_ >= 0) {
      date = QDate::fromJulianDay(julian_);
      if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        fail(QStringLiteral("Julian day out of the supported range"));
    } else {
      const int year = year_ >= 0 ? year_ : today_.year();
      if (year < 1 || year > 9999) fail(QStringLiteral("year must be between 1 and 9999"));
      if (dayOfYear_ >= 0) {
        if (month_ >= 0 || day_ >= 0) fail(QStringLiteral("day of year conflicts with month or day"));
        if (dayOfYear_ > QDate(year, 1, 1).daysInYear())
          fail(QStringLiteral("day of year must be between 1 and 365 (366 for leap year)"));
        date = QDate(year, 1, 1).addDays(dayOfYear_ - 1);
      } else {
        const int month = month_ >= 0 ? month_ : today_.month();
        const int day = day_ >= 0 ? day_ : 1;
        date = QDate(year, month, day);
        if (!date.isValid()) fail(QStringLiteral("date not valid for month specified"));
      }
    }
    int seconds = 0;
    if (secondsOfDay_ >= 0) {
      if (hour24_ >= 0 || hour12_ >= 0 || minute_ >= 0 || second_ >= 0)
        fail(QStringLiteral("seconds in day conflicts with hours, minutes or seconds"));
      seconds = secondsOfDay_;
    } else {
      int hour = 0;
      if (hour24_ >= 0) {
        if (meridian_ >= 0) fail(QStringLiteral("HH24 precludes the use of a meridian indicator"));
        if (hour12_ >= 0) fail(QStringLiteral("the format sets the hour twice"));
        hour = hour24_;
      } else if (hour12_ >= 0) {
        hour = meridian_ < 0 ? hour12_ : hour12_ % 12 + (meridian_ == 1 ? 12 : 0);
      }
      seconds = hour * 3600 + std::max(minute_, 0) * 60 + std::max(second_, 0);
    }
    return OraDate(date, seconds);
  }

  const QString& text_;
  const QString& fmt_;
  QDate today_;
  qsizetype pos_ = 0;
  int lastDigits_ = 0;
  bool consumedAny_ = false;
  int year_ = -1, month_ = -1, day_ = -1, dayOfYear_ = -1, julian_ = -1;
  int hour12_ = -1, hour24_ = -1, minute_ = -1, second_ = -1, secondsOfDay_ = -1, meridian_ = -1;
};

bool digitsAt(QStringView s, qsizetype from, qsizetype count, int& value) {
  value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    if (i >= s.size() || s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9')) return false;
    value = value * 10 + (s[i].unicode() - '0');
  }
  return true;
}

}  // namespace

OraDate OraDate::fromDateTime(const QDateTime& dt) {
  return OraDate(dt.date(), dt.time().isValid() ? dt.time().msecsSinceStartOfDay() / 1000 : 0);
}

QDateTime OraDate::toDateTime() const { return QDateTime(date, time()); }

std::optional<OraDate> oraDateFromStorage(QStringView s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  if (s.size() < 10 || !digitsAt(s, 0, 4, y) || s[4] != QLatin1Char('-') || !digitsAt(s, 5, 2, mo) ||
      s[7] != QLatin1Char('-') || !digitsAt(s, 8, 2, d))
    return std::nullopt;
  if (s.size() > 10) {
    if ((s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')) || s.size() < 16 || !digitsAt(s, 11, 2, h) ||
        s[13] != QLatin1Char(':') || !digitsAt(s, 14, 2, mi))
      return std::nullopt;
    if (s.size() > 16) {
      if (s.size() < 19 || s[16] != QLatin1Char(':') || !digitsAt(s, 17, 2, sec)) return std::nullopt;
      if (s.size() > 19) {
        int ignored = 0;
        if (s[19] != QLatin1Char('.') || s.size() == 20 || !digitsAt(s, 20, s.size() - 20, ignored)) return std::nullopt;
      }
    }
  }
  const QDate date(y, mo, d);
  if (y < 1 || !date.isValid() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return OraDate(date, h * 3600 + mi * 60 + sec);
}

QString oraDateToStorage(const OraDate& d) {
  const int s = d.seconds;
  return QStringLiteral("%1-%2-%3 %4:%5:%6")
      .arg(d.date.year(), 4, 10, QLatin1Char('0'))
      .arg(d.date.month(), 2, 10, QLatin1Char('0'))
      .arg(d.date.day(), 2, 10, QLatin1Char('0'))
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString oracleToCharDate(const OraDate& value, const QString& fmt, const QString& nls) {
  checkDateLanguage(nls, "TO_CHAR");
  if (!value.isValid()) throw Error(Error::BadValue, QStringLiteral("TO_CHAR: invalid date"));
  if (fmt.isEmpty()) return oraDateToStorage(value);
  const std::vector<DTok> toks = tokenizeDate(fmt, "TO_CHAR");
  QString out;
  bool fm = false;
  const int year = value.date.year();
  const int hour = value.seconds / 3600;
  for (const DTok& t : toks) {
    if (isNumericKind(t.kind)) {
      int width = 0;
      const qint64 v = numericValue(t.kind, value, width);
      QString s = fm ? QString::number(v) : QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
      if (t.kind == DK::SYYYY || t.kind == DK::SCC) s = (fm ? QString() : QStringLiteral(" ")) + s;   // years AD only
      out += s;
      if (t.th) out += ordinalSuffix(v, t.thCase);
      continue;
    }
    switch (t.kind) {
      case DK::Literal: out += t.text; break;
      case DK::FM: fm = !fm; break;
      case DK::FX: break;
      case DK::YCommaYYY:
        out += QStringLiteral("%1,%2").arg(year / 1000).arg(year % 1000, 3, 10, QLatin1Char('0'));
        break;
      case DK::MONTH: {
        const QString name = applyCase(QLatin1String(kMonths[value.date.month() - 1]), t.cs);
        out += fm ? name : padRight(name, kLongestMonth);
        break;
      }
      case DK::MON: out += applyCase(QLatin1String(kMonths[value.date.month() - 1]).left(3), t.cs); break;
      case DK::DAY: {
        const QString name = applyCase(QLatin1String(kDays[weekdaySunday1(value.date) - 1]), t.cs);
        out += fm ? name : padRight(name, kLongestDay);
        break;
      }
      case DK::DY: out += applyCase(QLatin1String(kDays[weekdaySunday1(value.date) - 1]).left(3), t.cs); break;
      case DK::RM: {
        const QString rm = applyCase(QLatin1String(kRomanMonths[value.date.month() - 1]), t.cs == Case::Lower ? Case::Lower : Case::Upper);
        out += fm ? rm : padRight(rm, 4);
        break;
      }
      case DK::AM: out += applyCase(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), t.cs); break;
      case DK::AMDots: out += applyCase(hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), t.cs); break;
      case DK::AD: out += applyCase(QStringLiteral("AD"), t.cs); break;
      case DK::ADDots: out += applyCase(QStringLiteral("A.D."), t.cs); break;
      default: break;
    }
  }
  return out;
}

QString oracleToCharDate(const QDateTime& value, const QString& fmt, const QString& nls) {
  if (!value.isValid()) throw Error(Error::BadValue, QStringLiteral("TO_CHAR: invalid date"));
  return oracleToCharDate(OraDate::fromDateTime(value), fmt, nls);
}

std::optional<OraDate> oracleToDate(const QString& text, const QString& fmt, const QDate& today, const QString& nls) {
  if (text.isEmpty()) return std::nullopt;
  checkDateLanguage(nls, "TO_DATE");
  if (fmt.isEmpty()) {
    if (auto d = oraDateFromStorage(QStringView(text).trimmed())) return d;
    static const QString storageFormat = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    return DateReader(text, storageFormat, today).read();
  }
  return DateReader(text, fmt, today).read();
}

}  // namespace db
