#include "platform/print/zpl_status.h"

#include "platform/config/settings.h"

#include <QList>

namespace print {

namespace {

// The framed lines of an answer, without STX and ETX.
QList<QByteArray> frames(const QByteArray& answer) {
  QList<QByteArray> out;
  qsizetype from = 0;
  for (;;) {
    const qsizetype stx = answer.indexOf('\x02', from);
    if (stx < 0) break;
    const qsizetype etx = answer.indexOf('\x03', stx + 1);
    if (etx < 0) break;
    out << answer.mid(stx + 1, etx - stx - 1);
    from = etx + 1;
  }
  return out;
}

std::optional<bool> flag(const QList<QByteArray>& fields, int index) {
  if (index >= fields.size()) return std::nullopt;
  const QByteArray f = fields.at(index).trimmed();
  if (f == "0") return false;
  if (f == "1") return true;
  return std::nullopt;
}

}  // namespace

QStringList ZplHostStatus::faults() const {
  QStringList out;
  if (paperOut) out << QStringLiteral("sem papel");
  if (headOpen) out << QStringLiteral("cabeça de impressão aberta");
  if (paused) out << QStringLiteral("em pausa");
  return out;
}

bool hostStatusComplete(const QByteArray& answer) { return frames(answer).size() >= 3; }

std::optional<ZplHostStatus> parseHostStatus(const QByteArray& answer) {
  const QList<QByteArray> lines = frames(answer);
  if (lines.size() < 3) return std::nullopt;
  const QList<QByteArray> first = lines.at(0).split(',');
  const QList<QByteArray> second = lines.at(1).split(',');
  if (first.size() < 12 || second.size() < 11) return std::nullopt;
  const auto paperOut = flag(first, 1);
  const auto paused = flag(first, 2);
  const auto headOpen = flag(second, 2);
  const auto ribbonOut = flag(second, 3);
  if (!paperOut || !paused || !headOpen || !ribbonOut) return std::nullopt;
  ZplHostStatus s;
  s.paperOut = *paperOut;
  s.paused = *paused;
  s.headOpen = *headOpen;
  s.ribbonOut = *ribbonOut;
  return s;
}

bool looksLikeZpl(const QByteArray& data) { return data.contains("^XA"); }

bool hostStatusWanted() {
  const QString v = config::text(QString::fromLatin1(HostStatusKey)).trimmed().toLower();
  return !(v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("off"));
}

}  // namespace print
