// Numbers: TO_CHAR with number format models, TO_NUMBER, ROUND/TRUNC/MOD on decimal values.
// Dates are in oracle_format_date.cpp.
#include "platform/db/oracle_format.h"

#include "platform/db/error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace db {

namespace {

// ---------------------------------------------------------------------------------------------
// Decimal values: sign, significant digits and the position of the decimal point.

struct Dec {
  bool neg = false;
  std::string digits;   // no leading or trailing zeros; empty means zero
  int point = 0;        // value = 0.<digits> x 10^point

  bool isZero() const { return digits.empty(); }
  int length() const { return static_cast<int>(digits.size()); }
};

void normalize(Dec& d) {
  size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  d.digits.erase(0, lead);
  d.point -= static_cast<int>(lead);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) {
    d.neg = false;
    d.point = 0;
  }
}

Dec decFromUnsigned(std::uint64_t v, bool neg) {
  Dec d;
  d.digits = std::to_string(v);
  d.point = d.length();
  d.neg = neg;
  normalize(d);
  return d;
}

Dec decFromInteger(qint64 v) {
  const bool neg = v < 0;
  const std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return decFromUnsigned(mag, neg);
}

// Parses "d.ddde+XX" as written by std::to_chars in scientific form.
Dec decFromScientific(const char* begin, const char* end, bool neg) {
  Dec d;
  d.neg = neg;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p)
    if (*p != '.') d.digits.push_back(*p);
  int exp = 0;
  if (p != end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
  d.point = exp + 1;
  normalize(d);
  return d;
}

// The decimal value of a double: its shortest round-trip text, limited to 15 significant digits
// (the precision a decimal survives a trip through a double with). Exact integers keep all digits.
Dec decFromDouble(double v) {
  if (v == 0.0 || !std::isfinite(v)) return Dec{};
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  if (a < 9007199254740992.0 && a == std::floor(a)) return decFromUnsigned(static_cast<std::uint64_t>(a), neg);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  int significant = 0;
  for (const char* p = buf; p != r.ptr && *p != 'e'; ++p)
    if (*p != '.') ++significant;
  if (significant > 15) r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
  return decFromScientific(buf, r.ptr, neg);
}

double decToDouble(const Dec& d) {
  if (d.isZero()) return 0.0;
  std::string s = d.digits + "e" + std::to_string(d.point - d.length());
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::scientific);
  if (r.ec == std::errc::result_out_of_range) v = d.point > 0 ? HUGE_VAL : 0.0;   // overflow or underflow
  return d.neg ? -v : v;
}

bool decIsInteger(const Dec& d) { return d.point >= d.length(); }

// The value as a 64-bit integer when it is one and fits.
std::optional<qint64> decToInteger(const Dec& d) {
  if (d.isZero()) return qint64{0};
  if (!decIsInteger(d) || d.point > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (int i = 0; i < d.point; ++i) {
    const unsigned digit = i < d.length() ? static_cast<unsigned>(d.digits[i] - '0') : 0u;
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  if (d.neg) {
    if (v > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<qint64>(0 - v);
  }
  if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<qint64>(v);
}

// Keeps `frac` digits after the decimal point (frac may be negative), rounding half away from
// zero when `round` is set, truncating otherwise.
void decRound(Dec& d, int frac, bool round = true) {
  const int keep = d.point + frac;
  if (keep >= d.length()) return;
  if (keep < 0) {
    d = Dec{};
    return;
  }
  const bool up = round && d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
    if (d.digits.empty()) {
      // every kept digit was a 9 (or none was kept): the value becomes 10^point
      d.digits = "1";
      d.point += 1;
    } else {
      d.digits.back() = static_cast<char>(d.digits.back() + 1);
    }
  }
  normalize(d);
}

// Digits of the integer part, without leading zeros ("" for a zero integer part).
std::string intDigits(const Dec& d) {
  if (d.point <= 0) return {};
  std::string s = d.digits.substr(0, std::min(d.length(), d.point));
  s.append(static_cast<size_t>(std::max(0, d.point - d.length())), '0');
  return s;
}

// The first n digits after the decimal point.
std::string fracDigits(const Dec& d, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const int idx = d.point + i;
    s.push_back(idx >= 0 && idx < d.length() ? d.digits[idx] : '0');
  }
  return s;
}

QString exponentText(int exp) {
  QString s = exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
  return s + QStringLiteral("%1").arg(std::abs(exp), 2, 10, QLatin1Char('0'));
}

// Shortest text: "12.5", ".5", "-.25", "100"; scientific beyond 64 characters.
QString decText(const Dec& d, QChar decimal) {
  if (d.isZero()) return QStringLiteral("0");
  std::string s;
  const int len = d.length();
  if (d.point <= 0) {
    s = "." + std::string(static_cast<size_t>(-d.point), '0') + d.digits;
  } else if (d.point >= len) {
    s = d.digits + std::string(static_cast<size_t>(d.point - len), '0');
  } else {
    s = d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
  }
  if (s.size() + (d.neg ? 1 : 0) > 64) {
    s = d.digits.substr(0, 1);
    if (len > 1) s += "." + d.digits.substr(1);
    QString t = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())) + exponentText(d.point - 1);
    t.replace(QLatin1Char('.'), decimal);
    return d.neg ? QLatin1Char('-') + t : t;
  }
  QString t = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
  t.replace(QLatin1Char('.'), decimal);
  return d.neg ? QLatin1Char('-') + t : t;
}

QString sciText(const Dec& d, QChar decimal) {
  if (d.isZero()) return QStringLiteral("0") + exponentText(0);
  QString t = QString(QLatin1Char(d.digits[0]));
  if (d.length() > 1) t += decimal + QString::fromLatin1(d.digits.data() + 1, d.length() - 1);
  t += exponentText(d.point - 1);
  return d.neg ? QLatin1Char('-') + t : t;
}

// ---------------------------------------------------------------------------------------------
// Number format models.

struct NumMask {
  enum class Kind { Fixed, Sci, Hex, Roman, TextMin, TextMinSci };
  enum class Sign { Default, Leading, Trailing, Minus, Brackets };

  Kind kind = Kind::Fixed;
  Sign sign = Sign::Default;
  bool fm = false;
  std::vector<char> intElems;    // '9', '0', 'G' (NLS group character), ',' (comma)
  std::vector<char> fracElems;   // '9', '0'
  bool hasDecimal = false;
  bool decimalIsD = false;
  bool hasV = false;
  int vDigits = 0;
  bool dollar = false;
  bool lower = false;            // 'x' and 'rn' give lower-case output
  int hexDigits = 0;
  int length = 0;                // characters of the model without FM

  int intPositions() const {
    int n = 0;
    for (char e : intElems)
      if (e == '9' || e == '0') ++n;
    return n;
  }
  bool hasGroups() const {
    for (char e : intElems)
      if (e == 'G' || e == ',') return true;
    return false;
  }
  int width() const {
    switch (kind) {
      case Kind::Roman: return 15;
      case Kind::Hex: return static_cast<int>(intElems.size()) + hexDigits + 1;
      default: break;
    }
    int n = static_cast<int>(intElems.size() + fracElems.size()) + (hasDecimal ? 1 : 0) + (dollar ? 1 : 0);
    if (kind == Kind::Sci) n += 4;
    n += sign == Sign::Brackets ? 2 : 1;
    return n;
  }
};

Error maskError(const char* fn, const QString& fmt, const QString& why) {
  return Error(Error::BadValue,
               QStringLiteral("%1: invalid number format model '%2' (%3)").arg(QLatin1String(fn), fmt, why));
}

NumMask parseNumMask(const QString& fmt, const char* fn) {
  NumMask m;
  const int n = static_cast<int>(fmt.size());
  int i = 0;
  if (n >= 2 && fmt.left(2).compare(QLatin1String("FM"), Qt::CaseInsensitive) == 0) {
    m.fm = true;
    i = 2;
  }
  const int start = i;
  const QString rest = fmt.mid(start).toUpper();
  m.length = static_cast<int>(rest.size());
  if (rest.isEmpty()) throw maskError(fn, fmt, QStringLiteral("no digits"));
  if (rest == QLatin1String("TM") || rest == QLatin1String("TM9")) {
    m.kind = NumMask::Kind::TextMin;
    return m;
  }
  if (rest == QLatin1String("TME")) {
    m.kind = NumMask::Kind::TextMinSci;
    return m;
  }
  if (rest == QLatin1String("RN")) {
    m.kind = NumMask::Kind::Roman;
    m.lower = fmt[start].isLower();
    return m;
  }

  bool afterDecimal = false, sawX = false, sawE = false, ended = false;
  bool sawNine = false;
  while (i < n) {
    const QChar c = fmt[i].toUpper();
    if (ended) throw maskError(fn, fmt, QStringLiteral("nothing may follow MI, PR or a trailing S"));
    if (sawE && c != QLatin1Char('S') && c != QLatin1Char('M') && c != QLatin1Char('P'))
      throw maskError(fn, fmt, QStringLiteral("only a sign may follow EEEE"));
    const char ch = static_cast<char>(c.toLatin1());
    switch (ch) {
      case '9':
      case '0':
        if (sawX) throw maskError(fn, fmt, QStringLiteral("X takes only leading 0 elements"));
        if (ch == '9') sawNine = true;
        if (m.hasV) {
          m.intElems.push_back(ch);
          ++m.vDigits;
        } else if (afterDecimal) {
          m.fracElems.push_back(ch);
        } else {
          m.intElems.push_back(ch);
        }
        ++i;
        break;
      case ',':
      case 'G':
        if (m.intPositions() == 0) throw maskError(fn, fmt, QStringLiteral("a group separator cannot begin the model"));
        if (afterDecimal || m.hasV)
          throw maskError(fn, fmt, QStringLiteral("a group separator cannot follow the decimal character or V"));
        m.intElems.push_back(ch);
        ++i;
        break;
      case '.':
      case 'D':
        if (afterDecimal) throw maskError(fn, fmt, QStringLiteral("more than one decimal character"));
        if (m.hasV) throw maskError(fn, fmt, QStringLiteral("V cannot be combined with a decimal character"));
        m.hasDecimal = true;
        m.decimalIsD = ch == 'D';
        afterDecimal = true;
        ++i;
        break;
      case '$':
        if (m.dollar) throw maskError(fn, fmt, QStringLiteral("more than one $"));
        m.dollar = true;
        ++i;
        break;
      case 'S':
        if (m.sign != NumMask::Sign::Default) throw maskError(fn, fmt, QStringLiteral("more than one sign element"));
        if (i == start) {
          m.sign = NumMask::Sign::Leading;
        } else if (i == n - 1) {
          m.sign = NumMask::Sign::Trailing;
          ended = true;
        } else {
          throw maskError(fn, fmt, QStringLiteral("S must be first or last"));
        }
        ++i;
        break;
      case 'M':
      case 'P': {
        const bool mi = ch == 'M';
        if (i + 1 >= n || fmt[i + 1].toUpper() != QLatin1Char(mi ? 'I' : 'R'))
          throw maskError(fn, fmt, QStringLiteral("unknown element '%1'").arg(fmt.mid(i, 2)));
        if (m.sign != NumMask::Sign::Default) throw maskError(fn, fmt, QStringLiteral("more than one sign element"));
        if (i + 2 != n) throw maskError(fn, fmt, QStringLiteral("%1 must be last").arg(mi ? "MI" : "PR"));
        m.sign = mi ? NumMask::Sign::Minus : NumMask::Sign::Brackets;
        ended = true;
        i += 2;
        break;
      }
      case 'V':
        if (m.hasV) throw maskError(fn, fmt, QStringLiteral("more than one V"));
        if (afterDecimal) throw maskError(fn, fmt, QStringLiteral("V cannot be combined with a decimal character"));
        m.hasV = true;
        ++i;
        break;
      case 'X':
        if (!sawX) m.lower = fmt[i].isLower();
        sawX = true;
        ++m.hexDigits;
        ++i;
        break;
      case 'E':
        if (fmt.mid(i, 4).compare(QLatin1String("EEEE"), Qt::CaseInsensitive) != 0)
          throw maskError(fn, fmt, QStringLiteral("unknown element '%1'").arg(fmt[i]));
        if (m.intPositions() == 0) throw maskError(fn, fmt, QStringLiteral("EEEE needs a digit before it"));
        if (m.hasGroups() || m.hasV) throw maskError(fn, fmt, QStringLiteral("EEEE cannot be combined with G, ',' or V"));
        sawE = true;
        m.kind = NumMask::Kind::Sci;
        i += 4;
        break;
      case 'B':
      case 'C':
      case 'L':
      case 'U':
        throw maskError(fn, fmt, QStringLiteral("element %1 is not supported").arg(fmt[i]));
      default:
        throw maskError(fn, fmt, QStringLiteral("unknown element '%1'").arg(fmt[i]));
    }
  }
  if (sawX) {
    if (sawNine || m.hasDecimal || m.hasV || m.dollar || m.hasGroups() || m.sign != NumMask::Sign::Default || sawE)
      throw maskError(fn, fmt, QStringLiteral("X can only be combined with leading 0 and FM"));
    m.kind = NumMask::Kind::Hex;
    return m;
  }
  if (m.intPositions() + static_cast<int>(m.fracElems.size()) == 0) throw maskError(fn, fmt, QStringLiteral("no digits"));
  return m;
}

QString overflow(const NumMask& m) {
  return QString(m.kind == NumMask::Kind::Roman ? 15 : m.length + 1, QLatin1Char('#'));
}

QString padLeft(const QString& s, int width) {
  return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

// Wraps a formatted magnitude with its sign as the model asks, then pads to the field width.
QString withSign(const NumMask& m, const QString& body, bool neg) {
  QString prefix, suffix;
  switch (m.sign) {
    case NumMask::Sign::Default: prefix = neg ? QStringLiteral("-") : (m.fm ? QString() : QStringLiteral(" ")); break;
    case NumMask::Sign::Leading: prefix = neg ? QStringLiteral("-") : QStringLiteral("+"); break;
    case NumMask::Sign::Trailing: suffix = neg ? QStringLiteral("-") : QStringLiteral("+"); break;
    case NumMask::Sign::Minus: suffix = neg ? QStringLiteral("-") : (m.fm ? QString() : QStringLiteral(" ")); break;
    case NumMask::Sign::Brackets:
      prefix = neg ? QStringLiteral("<") : (m.fm ? QString() : QStringLiteral(" "));
      suffix = neg ? QStringLiteral(">") : (m.fm ? QString() : QStringLiteral(" "));
      break;
  }
  const QString core = prefix + (m.dollar ? QStringLiteral("$") : QString()) + body + suffix;
  return m.fm ? core : padLeft(core, m.width());
}

QString formatFixed(Dec d, const NumMask& m, const NumericChars& nc) {
  if (m.hasV && !d.isZero()) d.point += m.vDigits;
  decRound(d, static_cast<int>(m.fracElems.size()));
  const bool neg = d.neg && !d.isZero();
  const std::string intd = intDigits(d);
  const int nPos = m.intPositions();
  if (static_cast<int>(intd.size()) > nPos) return overflow(m);

  int firstZero = nPos;
  for (int k = 0, p = 0; k < static_cast<int>(m.intElems.size()); ++k) {
    const char e = m.intElems[k];
    if (e != '9' && e != '0') continue;
    if (e == '0' && firstZero == nPos) firstZero = p;
    ++p;
  }
  QString field;
  bool started = false;
  int p = 0;
  for (char e : m.intElems) {
    if (e == '9' || e == '0') {
      const int fromRight = nPos - 1 - p;
      QChar c = QLatin1Char(' ');
      if (fromRight < static_cast<int>(intd.size()))
        c = QLatin1Char(intd[intd.size() - 1 - static_cast<size_t>(fromRight)]);
      else if (p >= firstZero)
        c = QLatin1Char('0');
      else if (d.isZero() && p == nPos - 1)
        c = QLatin1Char('0');   // a zero value shows a zero integer part
      if (c != QLatin1Char(' ')) started = true;
      field += c;
      ++p;
    } else {
      field += started ? (e == ',' ? QChar(QLatin1Char(',')) : nc.group) : QChar(QLatin1Char(' '));
    }
  }
  qsizetype lead = 0;
  while (lead < field.size() && field[lead] == QLatin1Char(' ')) ++lead;
  QString body = field.mid(lead);
  if (m.hasDecimal) {
    std::string fd = fracDigits(d, static_cast<int>(m.fracElems.size()));
    if (m.fm) {
      size_t keep = fd.size();
      while (keep > 0 && m.fracElems[keep - 1] == '9' && fd[keep - 1] == '0') --keep;
      fd.resize(keep);
    }
    body += (m.decimalIsD ? nc.decimal : QChar(QLatin1Char('.'))) + QString::fromLatin1(fd.data(), static_cast<qsizetype>(fd.size()));
  }
  return withSign(m, body, neg);
}

QString formatSci(const Dec& d, const NumMask& m, const NumericChars& nc) {
  const int fracN = static_cast<int>(m.fracElems.size());
  int exp = 0;
  Dec mant = d;
  if (!d.isZero()) {
    exp = d.point - 1;
    mant.point = 1;
    decRound(mant, fracN);
    if (mant.point > 1) {   // 9.99 rounded up to 10.0
      ++exp;
      mant.point = 1;
    }
  }
  const bool neg = d.neg && !mant.isZero();
  const std::string ip = mant.isZero() ? std::string("0") : intDigits(mant);
  QString body = QString::fromLatin1(ip.data(), static_cast<qsizetype>(ip.size()));
  if (m.hasDecimal) {
    const std::string fd = fracDigits(mant, fracN);
    body += (m.decimalIsD ? nc.decimal : QChar(QLatin1Char('.'))) + QString::fromLatin1(fd.data(), static_cast<qsizetype>(fd.size()));
  }
  body += exponentText(exp);
  return withSign(m, body, neg);
}

QString formatHex(Dec d, const NumMask& m) {
  decRound(d, 0);
  if (d.neg && !d.isZero()) return overflow(m);
  const auto v = decToInteger(d);
  if (!v) return overflow(m);
  QString hex = QString::number(static_cast<qulonglong>(*v), 16);
  hex = m.lower ? hex.toLower() : hex.toUpper();
  const int positions = static_cast<int>(m.intElems.size()) + m.hexDigits;
  if (hex.size() > positions) return overflow(m);
  if (!m.intElems.empty()) hex = QString(positions - hex.size(), QLatin1Char('0')) + hex;
  return m.fm ? hex : padLeft(hex, m.width());
}

QString formatRoman(Dec d, const NumMask& m) {
  decRound(d, 0);
  const auto v = decToInteger(d);
  if (!v || *v < 1 || *v > 3999) return overflow(m);
  static const struct { int value; const char* text; } table[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  QString s;
  qint64 rest = *v;
  for (const auto& t : table)
    while (rest >= t.value) {
      s += QLatin1String(t.text);
      rest -= t.value;
    }
  if (m.lower) s = s.toLower();
  return m.fm ? s : padLeft(s, m.width());
}

QString formatDec(const Dec& d, const QString& fmt, const QString& nls) {
  const NumericChars nc = parseNlsNumericChars(nls, "TO_CHAR");
  if (fmt.isEmpty()) return decText(d, QLatin1Char('.'));
  const NumMask m = parseNumMask(fmt, "TO_CHAR");
  switch (m.kind) {
    case NumMask::Kind::TextMin: return decText(d, nc.decimal);
    case NumMask::Kind::TextMinSci: return sciText(d, nc.decimal);
    case NumMask::Kind::Hex: return formatHex(d, m);
    case NumMask::Kind::Roman: return formatRoman(d, m);
    case NumMask::Kind::Sci: return formatSci(d, m, nc);
    case NumMask::Kind::Fixed: break;
  }
  return formatFixed(d, m, nc);
}

// ---------------------------------------------------------------------------------------------
// Reading numbers.

Error numberError(const QString& text, const QString& fmt, const QString& why) {
  if (fmt.isEmpty())
    return Error(Error::BadValue, QStringLiteral("TO_NUMBER: invalid number '%1' (%2)").arg(text, why));
  return Error(Error::BadValue,
               QStringLiteral("TO_NUMBER: '%1' does not match the format '%2' (%3)").arg(text, fmt, why));
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString trimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

// Reads an exponent "E[+-]digits" starting at i; returns false when there is none.
bool readExponent(const QString& s, qsizetype& i, int& exp) {
  if (i >= s.size() || (s[i] != QLatin1Char('E') && s[i] != QLatin1Char('e'))) return false;
  qsizetype j = i + 1;
  bool negExp = false;
  if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) negExp = s[j++] == QLatin1Char('-');
  const qsizetype digitsStart = j;
  long long v = 0;
  while (j < s.size() && isAsciiDigit(s[j])) {
    v = std::min<long long>(v * 10 + (s[j].unicode() - '0'), 100000);
    ++j;
  }
  if (j == digitsStart) return false;
  exp = static_cast<int>(negExp ? -v : v);
  i = j;
  return true;
}

Dec decFromParts(const std::string& intPart, const std::string& fracPart, int exp, bool neg) {
  Dec d;
  d.digits = intPart + fracPart;
  d.point = static_cast<int>(intPart.size()) + exp;
  d.neg = neg;
  normalize(d);
  return d;
}

// A numeric literal: blanks, optional sign, digits with an optional decimal character, optional
// exponent, blanks.
Dec parseLiteral(const QString& text, QChar decimal, const QString& fmtForErrors) {
  const QString s = trimBlanks(text);
  if (s.isEmpty()) throw numberError(text, fmtForErrors, QStringLiteral("no digits"));
  qsizetype i = 0;
  bool neg = false;
  if (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')) neg = s[i++] == QLatin1Char('-');
  std::string ip, fp;
  while (i < s.size() && isAsciiDigit(s[i])) ip.push_back(static_cast<char>(s[i++].unicode()));
  if (i < s.size() && s[i] == decimal) {
    ++i;
    while (i < s.size() && isAsciiDigit(s[i])) fp.push_back(static_cast<char>(s[i++].unicode()));
  }
  if (ip.empty() && fp.empty()) throw numberError(text, fmtForErrors, QStringLiteral("no digits"));
  int exp = 0;
  if (i < s.size() && !readExponent(s, i, exp)) throw numberError(text, fmtForErrors, QStringLiteral("unexpected '%1'").arg(s[i]));
  if (i != s.size()) throw numberError(text, fmtForErrors, QStringLiteral("unexpected '%1'").arg(s[i]));
  return decFromParts(ip, fp, exp, neg);
}

Dec parseWithMask(const QString& text, const QString& fmt, const NumericChars& nc) {
  const NumMask m = parseNumMask(fmt, "TO_NUMBER");
  switch (m.kind) {
    case NumMask::Kind::Roman: throw maskError("TO_NUMBER", fmt, QStringLiteral("RN cannot be read"));
    case NumMask::Kind::TextMin:
    case NumMask::Kind::TextMinSci: return parseLiteral(text, nc.decimal, fmt);
    case NumMask::Kind::Hex: {
      const QString s = trimBlanks(text);
      const int positions = static_cast<int>(m.intElems.size()) + m.hexDigits;
      if (s.isEmpty()) throw numberError(text, fmt, QStringLiteral("no digits"));
      if (s.size() > positions) throw numberError(text, fmt, QStringLiteral("more digits than the format has"));
      bool ok = false;
      const qulonglong v = s.toULongLong(&ok, 16);
      for (QChar c : s)
        if (!isAsciiDigit(c) && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) ok = false;
      if (!ok) throw numberError(text, fmt, QStringLiteral("not hexadecimal"));
      return decFromUnsigned(v, false);
    }
    default: break;
  }
  QString s = trimBlanks(text);
  bool neg = false;
  auto take = [&](bool front, QChar c) {
    if (s.isEmpty()) return false;
    if (front ? s.front() == c : s.back() == c) {
      s = front ? s.mid(1) : s.chopped(1);
      return true;
    }
    return false;
  };
  switch (m.sign) {
    case NumMask::Sign::Default:
      if (take(true, QLatin1Char('-'))) neg = true;
      else take(true, QLatin1Char('+'));
      break;
    case NumMask::Sign::Leading:
      if (take(true, QLatin1Char('-'))) neg = true;
      else take(true, QLatin1Char('+'));
      break;
    case NumMask::Sign::Trailing:
      if (take(false, QLatin1Char('-'))) neg = true;
      else take(false, QLatin1Char('+'));
      break;
    case NumMask::Sign::Minus:
      if (take(false, QLatin1Char('-'))) neg = true;
      break;
    case NumMask::Sign::Brackets:
      if (s.startsWith(QLatin1Char('<'))) {
        if (!take(false, QLatin1Char('>'))) throw numberError(text, fmt, QStringLiteral("'<' without '>'"));
        s = s.mid(1);
        neg = true;
      }
      break;
  }
  if (m.dollar) take(true, QLatin1Char('$'));

  const QChar decimal = m.decimalIsD ? nc.decimal : QChar(QLatin1Char('.'));
  bool allowComma = false, allowGroup = false;
  for (char e : m.intElems) {
    if (e == ',') allowComma = true;
    if (e == 'G') allowGroup = true;
  }
  std::string ip, fp;
  qsizetype i = 0;
  bool lastWasGroup = false;
  while (i < s.size()) {
    const QChar c = s[i];
    if (isAsciiDigit(c)) {
      ip.push_back(static_cast<char>(c.unicode()));
      lastWasGroup = false;
    } else if (((allowComma && c == QLatin1Char(',')) || (allowGroup && c == nc.group)) && !ip.empty() && !lastWasGroup &&
               !(m.hasDecimal && c == decimal)) {
      lastWasGroup = true;
    } else {
      break;
    }
    ++i;
  }
  if (lastWasGroup) throw numberError(text, fmt, QStringLiteral("misplaced group separator"));
  if (i < s.size() && m.hasDecimal && s[i] == decimal) {
    ++i;
    while (i < s.size() && isAsciiDigit(s[i])) fp.push_back(static_cast<char>(s[i++].unicode()));
  }
  int exp = 0;
  if (m.kind == NumMask::Kind::Sci && !readExponent(s, i, exp))
    throw numberError(text, fmt, QStringLiteral("the exponent is missing"));
  if (i != s.size()) throw numberError(text, fmt, QStringLiteral("unexpected '%1'").arg(s[i]));
  if (ip.empty() && fp.empty()) throw numberError(text, fmt, QStringLiteral("no digits"));
  size_t significantInt = 0;
  while (significantInt < ip.size() && ip[significantInt] == '0') ++significantInt;
  if (m.kind == NumMask::Kind::Fixed && static_cast<int>(ip.size() - significantInt) > m.intPositions())
    throw numberError(text, fmt, QStringLiteral("more integer digits than the format has"));
  if (static_cast<int>(fp.size()) > static_cast<int>(m.fracElems.size()))
    throw numberError(text, fmt, QStringLiteral("more decimal digits than the format has"));
  return decFromParts(ip, fp, exp - m.vDigits, neg);
}

OraNumber toOraNumber(const Dec& d) {
  OraNumber r;
  r.real = decToDouble(d);
  if (!std::isfinite(r.real)) throw Error(Error::BadValue, QStringLiteral("TO_NUMBER: numeric overflow"));
  if (const auto i = decToInteger(d)) {
    r.isInteger = true;
    r.integer = *i;
  }
  return r;
}

void requireFinite(double v, const char* fn) {
  if (!std::isfinite(v))
    throw Error(Error::BadValue, QStringLiteral("%1: the value is not a finite number").arg(QLatin1String(fn)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::vector<std::pair<QString, QString>> parseNlsParameters(const QString& nls, const char* function) {
  std::vector<std::pair<QString, QString>> out;
  const QString s = nls;
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto bad = [&](const QString& why) {
    return Error(Error::BadValue,
                 QStringLiteral("%1: invalid NLS parameter text '%2' (%3)").arg(QLatin1String(function), nls, why));
  };
  auto skipBlanks = [&] {
    while (i < n && s[i].isSpace()) ++i;
  };
  skipBlanks();
  while (i < n) {
    const qsizetype nameStart = i;
    while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_'))) ++i;
    if (i == nameStart) throw bad(QStringLiteral("a parameter name was expected"));
    const QString name = s.mid(nameStart, i - nameStart).toUpper();
    skipBlanks();
    if (i >= n || s[i] != QLatin1Char('=')) throw bad(QStringLiteral("'=' expected after %1").arg(name));
    ++i;
    skipBlanks();
    QString value;
    if (i < n && (s[i] == QLatin1Char('\'') || s[i] == QLatin1Char('"'))) {
      const QChar quote = s[i++];
      const qsizetype close = s.indexOf(quote, i);
      if (close < 0) throw bad(QStringLiteral("unterminated quoted value"));
      value = s.mid(i, close - i);
      i = close + 1;
    } else {
      const qsizetype valueStart = i;
      while (i < n && !s[i].isSpace()) ++i;
      value = s.mid(valueStart, i - valueStart);
      if (value.isEmpty()) throw bad(QStringLiteral("no value for %1").arg(name));
    }
    out.emplace_back(name, value);
    skipBlanks();
  }
  return out;
}

NumericChars parseNlsNumericChars(const QString& nls, const char* function) {
  NumericChars chars;
  for (const auto& [name, value] : parseNlsParameters(nls, function)) {
    if (name == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
      const auto invalid = [](QChar c) {
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('<') ||
               c == QLatin1Char('>');
      };
      if (value.size() != 2 || value[0] == value[1] || invalid(value[0]) || invalid(value[1]))
        throw Error(Error::BadValue,
                    QStringLiteral("%1: NLS_NUMERIC_CHARACTERS needs two different characters, decimal then group, "
                                   "not digits or + - < > (got '%2')")
                        .arg(QLatin1String(function), value));
      chars.decimal = value[0];
      chars.group = value[1];
    } else if (name == QLatin1String("NLS_CURRENCY") || name == QLatin1String("NLS_ISO_CURRENCY") ||
               name == QLatin1String("NLS_DUAL_CURRENCY")) {
      // accepted; the currency elements L, C and U are not supported by the models
    } else {
      throw Error(Error::BadValue,
                  QStringLiteral("%1: unknown NLS parameter %2 for a number").arg(QLatin1String(function), name));
    }
  }
  return chars;
}

QString oracleToCharNumber(double value, const QString& fmt, const QString& nls) {
  requireFinite(value, "TO_CHAR");
  return formatDec(decFromDouble(value), fmt, nls);
}

QString oracleToCharInteger(qint64 value, const QString& fmt, const QString& nls) {
  return formatDec(decFromInteger(value), fmt, nls);
}

QString oracleNumberText(double value) {
  requireFinite(value, "TO_CHAR");
  return decText(decFromDouble(value), QLatin1Char('.'));
}

std::optional<OraNumber> oracleParseNumber(const QString& text, const QString& fmt, const QString& nls) {
  if (text.isEmpty()) return std::nullopt;
  const NumericChars nc = parseNlsNumericChars(nls, "TO_NUMBER");
  const Dec d = fmt.isEmpty() ? parseLiteral(text, QLatin1Char('.'), fmt) : parseWithMask(text, fmt, nc);
  return toOraNumber(d);
}

std::optional<double> oracleToNumber(const QString& text, const QString& fmt, const QString& nls) {
  const auto n = oracleParseNumber(text, fmt, nls);
  if (!n) return std::nullopt;
  return n->real;
}

double oracleRound(double value, int digits) {
  requireFinite(value, "ROUND");
  Dec d = decFromDouble(value);
  decRound(d, digits, true);
  return decToDouble(d);
}

double oracleTrunc(double value, int digits) {
  requireFinite(value, "TRUNC");
  Dec d = decFromDouble(value);
  decRound(d, digits, false);
  return decToDouble(d);
}

double oracleMod(double m, double n) {
  requireFinite(m, "MOD");
  requireFinite(n, "MOD");
  if (n == 0.0) return m;
  // Exact on the decimal values when both scale to 64-bit integers with a common factor.
  const Dec dm = decFromDouble(m), dn = decFromDouble(n);
  const int scale = std::max({0, dm.length() - dm.point, dn.length() - dn.point});
  if (scale <= 15) {
    Dec sm = dm, sn = dn;
    if (!sm.isZero()) sm.point += scale;
    if (!sn.isZero()) sn.point += scale;
    const auto im = decToInteger(sm), in = decToInteger(sn);
    if (im && in && *in != 0 && *im > INT64_MIN / 2 && *in > INT64_MIN / 2) {
      Dec r = decFromInteger(*im % *in);
      if (!r.isZero()) r.point -= scale;
      return decToDouble(r);
    }
  }
  return std::fmod(m, n);
}

}  // namespace db
