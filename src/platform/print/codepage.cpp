#include "platform/print/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <stdexcept>

#include "platform/config/settings.h"

namespace print {

namespace {

// 0x80..0x9F of Windows-1252; the undefined positions keep their C1 control.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isWindows1252(const QString& name) {
  const QString n = name.trimmed().toLower().remove('-').remove('_');
  return n.isEmpty() || n == QLatin1String("windows1252") || n == QLatin1String("cp1252") ||
         n == QLatin1String("1252");
}

[[noreturn]] void unknownPage(const QString& name) {
  throw std::invalid_argument(
      QStringLiteral("Unknown ANSI code page \"%1\" (setting %2)").arg(name, config::keys::AnsiCodePage).toStdString());
}

}  // namespace

QString ansiCodePage() {
  const QString name = config::text(config::keys::AnsiCodePage).trimmed();
  return name.isEmpty() ? QStringLiteral("Windows-1252") : name;
}

QByteArray toWindows1252(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.append(static_cast<char>(u));
      continue;
    }
    char b = '?';
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
      if (kHigh[i] == u) {
        b = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.append(b);
  }
  return out;
}

QString fromWindows1252(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out.append(b >= 0x80 && b < 0xA0 ? QChar(kHigh[b - 0x80]) : QChar(b));
  }
  return out;
}

QByteArray toAnsi(const QString& text) {
  const QString page = ansiCodePage();
  if (isWindows1252(page)) return toWindows1252(text);
  QStringEncoder encoder(page.toLatin1().constData(), QStringConverter::Flag::Stateless);
  if (!encoder.isValid()) unknownPage(page);
  return encoder.encode(text);
}

QString fromAnsi(const QByteArray& bytes) {
  const QString page = ansiCodePage();
  if (isWindows1252(page)) return fromWindows1252(bytes);
  QStringDecoder decoder(page.toLatin1().constData(), QStringConverter::Flag::Stateless);
  if (!decoder.isValid()) unknownPage(page);
  return decoder.decode(bytes);
}

}  // namespace print
