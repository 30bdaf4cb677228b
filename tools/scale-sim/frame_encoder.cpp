#include "frame_encoder.h"

#include <cmath>

namespace scalesim {

namespace {

QString codeChar(int code) { return code > 0 ? QString(QChar(static_cast<char16_t>(code))) : QString(); }

// The weight scaled to an integer, as `width` zero-padded characters ("-" first when negative),
// clamped to what fits.
QString digits(double weight, int decimals, int width) {
  if (width <= 0) return {};
  const bool negative = weight < 0;
  const int room = negative ? width - 1 : width;
  double scaled = std::llround(std::fabs(weight) * std::pow(10.0, decimals));
  const double max = std::pow(10.0, room) - 1;
  if (room <= 0) return QString(width, QLatin1Char('-'));
  if (scaled > max) scaled = max;
  QString text = QString::number(static_cast<qint64>(scaled)).rightJustified(room, QLatin1Char('0'));
  return negative ? QLatin1Char('-') + text : text;
}

void put(QString& frame, int position, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const int at = position - 1 + i;
    if (at >= 0 && at < frame.size()) frame[at] = text[i];
  }
}

QChar status(const FrameLayout& l, bool stable) { return stable ? l.stableChar : l.unstableChar; }

QString fixed(double weight, int decimals, int width) {
  return QString::asprintf("%*.*f", width, decimals, weight);
}

}  // namespace

std::optional<Model> modelFromName(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QLatin1String("generic")) return Model::Generic;
  if (n == QLatin1String("lider")) return Model::Lider;
  if (n == QLatin1String("toledo")) return Model::Toledo;
  if (n == QLatin1String("libratek")) return Model::LibraTek;
  if (n == QLatin1String("digitron")) return Model::Digitron;
  return std::nullopt;
}

QString modelName(Model m) {
  switch (m) {
    case Model::Generic: return QStringLiteral("generic");
    case Model::Lider: return QStringLiteral("lider");
    case Model::Toledo: return QStringLiteral("toledo");
    case Model::LibraTek: return QStringLiteral("libratek");
    case Model::Digitron: return QStringLiteral("digitron");
  }
  return {};
}

FrameLayout defaultLayout(Model m) {
  FrameLayout l;
  l.model = m;
  switch (m) {
    case Model::Generic:
    case Model::Lider:
    case Model::LibraTek: l.decimals = 3; break;
    case Model::Toledo:
      l.endCode = 13;
      l.decimals = 2;
      break;
    case Model::Digitron: l.decimals = 2; break;
  }
  return l;
}

QString serialFrame(const FrameLayout& l, double weight, bool stable) {
  const QString start = codeChar(l.startCode);
  const QString end = codeChar(l.endCode);
  switch (l.model) {
    case Model::Generic: {
      int length = l.frameSize > 0 ? l.frameSize : std::max(l.weightPos + l.weightSize - 1, l.stabPos) + (end.isEmpty() ? 0 : 1);
      length = std::max(length, 1);
      QString frame(length, QLatin1Char(' '));
      put(frame, 1, start);
      put(frame, l.weightPos, digits(weight, l.decimals, l.weightSize));
      put(frame, l.stabPos, QString(status(l, stable)));
      if (!end.isEmpty()) put(frame, length, end);
      return frame;
    }
    case Model::Lider: return start + fixed(weight, l.decimals, 8) + status(l, stable) + end;
    case Model::Toledo:
      return start + QLatin1Char('0') + status(l, stable) + QLatin1Char('0') + digits(weight, l.decimals, 6) + end;
    case Model::LibraTek: {
      QString line = QString(status(l, stable)) + QString(17, QLatin1Char(' ')) + fixed(weight, l.decimals, 7).right(7);
      return start + line.left(25) + end;
    }
    case Model::Digitron: {
      const QString magnitude = QString::asprintf("%0*.*f", 6, l.decimals, std::fabs(weight)).right(6);
      return start + status(l, stable) + (weight < 0 ? QLatin1Char('-') : QLatin1Char('+')) + magnitude + end;
    }
  }
  return {};
}

QString tcpFrame(const FrameLayout& l, int tcpStartCode, int tcpFrameSize, double weight, bool stable, QString* error) {
  const int size = tcpFrameSize > 0 ? tcpFrameSize : 25;
  QString body;
  if (l.model == Model::Generic) {
    body = QString(size, QLatin1Char(' '));
    put(body, l.weightPos, digits(weight, l.decimals, l.weightSize));
    put(body, l.stabPos, QString(status(l, stable)));
    if (l.endCode > 0) put(body, size, codeChar(l.endCode));
  } else {
    body = serialFrame(l, weight, stable);
    if (body.size() > size) {
      if (error)
        *error = QStringLiteral("a %1 frame has %2 characters and does not fit a TCP frame of %3 (--tcp-frame-size)")
                     .arg(modelName(l.model))
                     .arg(body.size())
                     .arg(size);
      return {};
    }
    body = body.leftJustified(size, QLatin1Char(' '));
  }
  return QString(QChar(static_cast<char16_t>(tcpStartCode))) + body;
}

QString fileLine(const FrameLayout& l, double weight, QString* error) {
  switch (l.model) {
    case Model::Toledo: return QStringLiteral("   ") + digits(weight, l.decimals, 6);
    case Model::Lider:
    case Model::Digitron: return fixed(weight, l.decimals, 8).right(8);
    default: break;
  }
  if (error) *error = QStringLiteral("file mode is for the toledo, lider and digitron models");
  return {};
}

}  // namespace scalesim
