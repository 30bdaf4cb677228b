/*
 * Fits one scalable font to a printer font's cell and lays out and draws field text with it.
 * fontMetrics() chooses the pixel size from the cell's height and a horizontal stretch from its
 * width; the layout functions measure with that same stretch, and drawText() applies it again, so
 * measured and drawn widths agree. A TextLayout carries its own copy of the metrics and can be
 * drawn at any later time.
 */
#include "labels/render/zpl_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zpl {

namespace {

const QString kSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

bool isBitmapFont(char name) { return name >= 'A' && name <= 'H'; }

}  // namespace

double FontMetrics::advance(const QString& text) const { return QFontMetricsF(font).horizontalAdvance(text) * scaleX; }

FontMetrics fontMetrics(const FontSpec& spec) {
  FontMetrics m;
  m.height = std::max(1, spec.height);
  m.font = QFont(QStringLiteral("DejaVu Sans"));
  m.font.setStyleStrategy(QFont::NoAntialias);
  m.font.setHintingPreference(QFont::PreferFullHinting);
  m.font.setBold(spec.name == '0');
  m.font.setPixelSize(100);
  const QFontMetricsF reference(m.font);
  // The cell is measured at 100 pixels and scaled from there: if it came to 120, a height of 30
  // would give a pixel size of 25.
  const double cellPer100 = reference.ascent() + reference.descent();
  m.font.setPixelSize(std::max(1, static_cast<int>(std::lround(m.height * 100.0 / cellPer100))));
  const QFontMetricsF sized(m.font);
  m.ascent = sized.ascent();
  const double average = sized.horizontalAdvance(kSample) / kSample.size();
  // Width 20 in font 0 aims at an average character of 10.4 dots; if the face averages 13, the
  // stretch is 0.8.
  const double target = std::max(1, spec.width) * (isBitmapFont(spec.name) ? 1.0 : 0.52);
  m.scaleX = average > 0 ? target / average : 1.0;
  return m;
}

// The reference holds only until a later call inserts another font, since QHash may move its
// values; copy the metrics to keep them.
const FontMetrics& Fonts::get(const FontSpec& spec) {
  const QString key = QStringLiteral("%1/%2/%3").arg(QChar::fromLatin1(spec.name)).arg(spec.height).arg(spec.width);
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.insert(key, fontMetrics(spec));
  return *it;
}

TextLayout layoutLine(const QString& text, const FontMetrics& font) {
  TextLayout l;
  l.font = font;
  l.lines = QStringList{text};
  l.lineX = {0};
  l.lineHeight = font.height;
  l.width = font.advance(text);
  l.height = font.height;
  l.typesetBaseline = font.ascent;
  return l;
}

TextLayout layoutText(const QString& text, const FontMetrics& font, const std::optional<BlockSpec>& block) {
  if (!block) return layoutLine(text, font);
  TextLayout l;
  l.font = font;
  l.lineHeight = font.height + block->spacing;
  const QFontMetricsF metrics(font.font);
  const double available = block->width > 0 ? block->width : 1e12;
  const double space = metrics.horizontalAdvance(QLatin1Char(' ')) * font.scaleX;
  QVector<double> widths;
  for (const QString& paragraph : text.split(QStringLiteral("\\&"))) {
    QString line;
    double lineWidth = 0;
    const auto push = [&] {
      l.lines << line;
      widths << lineWidth;
      line.clear();
      lineWidth = 0;
    };
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const double indent = l.lines.isEmpty() ? 0 : block->hanging;
      const double w = metrics.horizontalAdvance(word) * font.scaleX;
      // A word that does not fit starts a new line, but one wider than the whole block stays
      // unbroken on a line of its own. With 100 dots available, a line of 60, a space of 5 and a
      // word of 40 make 105 and wrap.
      if (!line.isEmpty() && indent + lineWidth + space + w > available) push();
      if (!line.isEmpty() || lineWidth > 0) {
        line += QLatin1Char(' ');
        lineWidth += space;
      }
      line += word;
      lineWidth += w;
    }
    push();
  }
  if (l.lines.size() > block->lines) {
    l.linesCut = true;
    l.lines = l.lines.mid(0, block->lines);
    widths.resize(block->lines);
  }
  l.width = block->width;
  // Without a block width the widest line that was kept sets the width.
  if (block->width <= 0)
    for (const double w : widths) l.width = std::max(l.width, w);
  for (int i = 0; i < l.lines.size(); ++i) {
    const double indent = i ? block->hanging : 0;
    double x = indent;
    if (block->justify == 'C') x = (l.width - widths[i]) / 2;
    else if (block->justify == 'R') x = l.width - widths[i];
    l.lineX << std::max(0.0, x);
  }
  // A single line is not reported, as justifying would have nothing to spread.
  l.justifiedAsLeft = block->justify == 'J' && l.lines.size() > 1;
  const int n = std::max<int>(1, l.lines.size());
  // Three lines of 30 dots with a spacing of 5 are 100 high, and the last baseline lies at 70 plus
  // the ascent.
  l.height = n * font.height + (n - 1) * block->spacing;
  l.typesetBaseline = (n - 1) * l.lineHeight + font.ascent;
  return l;
}

void drawText(QPainter& painter, const TextLayout& layout, const QColor& ink) {
  painter.save();
  painter.setFont(layout.font.font);
  painter.setPen(ink);
  for (int i = 0; i < layout.lines.size(); ++i) {
    painter.save();
    painter.translate(layout.lineX.value(i), i * layout.lineHeight + layout.font.ascent);
    // Scaled after moving to the baseline, so the stretch affects the glyphs and not the line's
    // position.
    painter.scale(layout.font.scaleX, 1);
    painter.drawText(QPointF(0, 0), layout.lines.at(i));
    painter.restore();
  }
  painter.restore();
}

}  // namespace zpl
