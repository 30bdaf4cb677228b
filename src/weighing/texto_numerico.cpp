#include "weighing/texto_numerico.h"

#include <array>
#include <charconv>
#include <cmath>

namespace weighing {

QStringView copiar(QStringView text, qsizetype index, qsizetype count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > text.size()) return {};
  const qsizetype available = text.size() - (index - 1);
  return text.mid(index - 1, std::min(count, available));
}

qsizetype posicao(QStringView what, QStringView text) {
  if (what.isEmpty()) return 0;
  return text.indexOf(what) + 1;
}

QStringView aparar(QStringView text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b].unicode() <= 32) ++b;
  while (e > b && text[e - 1].unicode() <= 32) --e;
  return text.mid(b, e - b);
}

QString SomenteDigitos(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (c.unicode() >= '0' && c.unicode() <= '9') out.append(c);
  return out;
}

std::optional<double> converterNumero(QStringView text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  // Longer numbers than this are not weights; refusing them keeps the buffer on the stack.
  constexpr qsizetype kMax = 64;
  if (e == b || e - b > kMax) return std::nullopt;

  std::array<char, kMax + 1> buf{};
  qsizetype n = 0;
  qsizetype i = b;
  auto at = [&](qsizetype k) { return text[k].unicode(); };
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') {
    negative = at(i) == '-';
    ++i;
  }
  int digits = 0;
  bool point = false;
  for (; i < e; ++i) {
    const char16_t c = at(i);
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    buf[n++] = static_cast<char>(c);
  }
  if (digits == 0) return std::nullopt;
  if (i < e && (at(i) == 'e' || at(i) == 'E')) {
    buf[n++] = 'e';
    ++i;
    if (i < e && (at(i) == '+' || at(i) == '-')) buf[n++] = static_cast<char>(at(i++));
    int expDigits = 0;
    for (; i < e && at(i) >= '0' && at(i) <= '9'; ++i, ++expDigits) buf[n++] = static_cast<char>(at(i));
    if (expDigits == 0) return std::nullopt;
  }
  if (i != e) return std::nullopt;

  double value = 0;
  const auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + n, value);
  if (ec != std::errc() || ptr != buf.data() + n || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

bool TestaReal(QStringView text) { return converterNumero(text).has_value(); }

QString RetornaValor(const QString& inicio, const QString& fim, QStringView source) {
  QStringView result;
  if (inicio.isEmpty() || fim.isEmpty()) return {};
  for (;;) {
    const qsizetype a = source.indexOf(inicio);
    const qsizetype b = source.indexOf(fim);
    if (a < 0 || b < 0) break;
    if (b > a) {
      const qsizetype from = a + inicio.size();
      result = from <= b ? source.mid(from, b - from) : QStringView();
    }
    source = source.mid(b + fim.size());
  }
  return result.toString();
}

QString caractere(qint32 code) { return QString(QChar(static_cast<char16_t>(code))); }

}  // namespace weighing

namespace weighing {

bool SoDigitosEBrancos(QStringView text) {
  const QStringView t = text.trimmed();
  qsizetype i = 0;
  if (i < t.size() && t[i] == QLatin1Char('-')) ++i;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i].unicode() < '0' || t[i].unicode() > '9') return false;
  // Blanks only around the digits: the trimmed text holds none, and no control characters.
  for (QChar c : text)
    if (c.unicode() < ' ' ) return false;
  return true;
}

}  // namespace weighing
