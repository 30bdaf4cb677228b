/*
 * Turns the formats that interpret() reads from a ZPL stream into pictures, one per format drawn.
 * A format takes two passes: each element is first measured and given a transform from its own
 * frame into the label, which also yields the lowest edge, used as the label's length when the
 * format sets none. The elements are then drawn in stream order on a white image, and that order
 * counts, because a reversed field inverts whatever is already there. Lesser problems are added to
 * the result's warnings, while a label that is too large throws and ends the whole stream.
 */
#include "labels/render/zpl_render.h"

#include "labels/render/zpl_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace zpl {

namespace {

constexpr int kMaxTextHeight = 1500;   // dots (2.5 inches at 600 dpi); taller text is not drawn
constexpr int kMaxTextLength = 4000;   // characters drawn of one field

// Where an element lands: its own frame (size, and the point ^FT places) and the transform into
// the label.
struct Placed {
  // Points into the Format being painted, so a Placed must not outlive that paint() call.
  const Element* element = nullptr;
  // Measured before rotation; only the transform turns it.
  QSizeF size;
  QTransform transform;
  TextLayout text;        // Text
  FontMetrics barFont;    // Barcode with an interpretation line
  // Stays 0 when there is no line to print, which is how barsTop() and drawBarcode() know to leave
  // it out.
  double textHeight = 0;  // of the interpretation line
  bool skip = false;
};

// Without ^FT the turned frame keeps its top left corner at (e.x, e.y), so the origin is shifted
// first. A 100 x 30 frame at (50, 20) turned by 90 degrees has its origin moved to (80, 20) and
// covers x 50..80, y 20..120.
QTransform placement(const Element& e, const QSizeF& size, const QPointF& anchor) {
  const double w = size.width();
  const double h = size.height();
  QTransform t;
  const int angle = e.orientation == Orientation::Rotated ? 90 : e.orientation == Orientation::Inverted ? 180
                                                          : e.orientation == Orientation::Bottom   ? 270
                                                                                                    : 0;
  // The anchor is moved to the origin before the rotation, so it lands on (e.x, e.y) at every
  // angle.
  if (e.typeset) {
    t.translate(e.x, e.y);
    t.rotate(angle);
    t.translate(-anchor.x(), -anchor.y());
    return t;
  }
  switch (angle) {
    case 90: t.translate(e.x + h, e.y); break;
    case 180: t.translate(e.x + w, e.y + h); break;
    case 270: t.translate(e.x, e.y + w); break;
    default: t.translate(e.x, e.y); break;
  }
  t.rotate(angle);
  return t;
}

class Painter {
 public:
  Painter(const RenderOptions& options, QStringList& warnings, const QByteArray& zpl)
      : options_(options), warnings_(warnings), zpl_(zpl) {}

  LabelPicture paint(const Format& format) {
    std::vector<Placed> placed;
    placed.reserve(format.elements.size());
    double bottom = 0;
    // Measuring comes first because the image's length may depend on the lowest edge. Skipped
    // elements do not count towards it.
    for (const Element& e : format.elements) {
      placed.push_back(place(e));
      if (!placed.back().skip) bottom = std::max(bottom, placed.back().transform.mapRect(QRectF(QPointF(), placed.back().size)).bottom());
    }
    // With neither a format width nor a default, 203 dpi gives 812 dots. A missing length is at
    // least one inch: a lowest edge at 350.2 gives 351 dots, one at 120 gives 203.
    const int width = format.width ? format.width : (options_.defaultWidth ? options_.defaultWidth : 4 * options_.dpi);
    const int length = format.length ? format.length : std::max<int>(options_.dpi, static_cast<int>(std::ceil(bottom)));
    // Tested before the image is allocated, and in 64 bits, because 50000 x 50000 would already
    // overflow an int.
    if (static_cast<qint64>(width) * length > kMaxLabelPixels)
      throw RenderError(commandAt(zpl_, "^XA", format.offset) +
                        QStringLiteral(": a label of %1 x %2 dots is too large to draw").arg(width).arg(length));

    LabelPicture out;
    out.quantity = format.quantity;
    out.image = QImage(width, length, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, and nothing can be painted on a null
    // image.
    if (out.image.isNull()) throw RenderError(QStringLiteral("no memory for a label of %1 x %2 dots").arg(width).arg(length));
    out.image.fill(Qt::white);
    QPainter painter(&out.image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::NoPen);
    const QRectF label(0, 0, width, length);
    for (const Placed& p : placed) {
      if (p.skip) continue;
      const QRectF where = p.transform.mapRect(QRectF(QPointF(), p.size));
      // Half a dot of tolerance absorbs fractional sizes, such as a stretched text width: on an
      // 812-dot label a right edge at 812.4 passes and one at 813 is warned about.
      if (where.left() < -0.5 || where.top() < -0.5 || where.right() > width + 0.5 || where.bottom() > length + 0.5)
        warn(*p.element, QStringLiteral("%1reaches past the label's edge: drawn over %2..%3 x %4..%5, the label is %6 x %7 dots")
                             .arg(describe(*p.element))
                             .arg(std::lround(where.left()))
                             .arg(std::lround(where.right()))
                             .arg(std::lround(where.top()))
                             .arg(std::lround(where.bottom()))
                             .arg(width)
                             .arg(length));
      if (!where.intersects(label)) continue;
      // Reverse wins over white: a reversed field inverts what is below it, whatever its own
      // colour.
      if (p.element->reverse) paintReversed(painter, p, out.image.size());
      else draw(painter, p, p.element->white ? Qt::white : Qt::black);
    }
    return out;
  }

 private:
  void warn(const Element& e, const QString& text) { warnings_ << commandAt(zpl_, e.command, e.offset) + QStringLiteral(": ") + text; }

  // The trailing space lets the result stand directly before the rest of a sentence; other kinds
  // of element give an empty string.
  static QString describe(const Element& e) {
    if (e.kind != Element::Kind::Text) return {};
    const QString t = e.text.size() > 40 ? e.text.left(40) + QStringLiteral("...") : e.text;
    return QStringLiteral("\"%1\" ").arg(t);
  }

  Placed place(const Element& e) {
    Placed p;
    p.element = &e;
    switch (e.kind) {
      case Element::Kind::Text: {
        // Refused before fonts_ is asked, so no font of that size is ever built.
        if (e.font.height > kMaxTextHeight) {
          warn(e, QStringLiteral("text %1 dots high not drawn").arg(e.font.height));
          p.skip = true;
          return p;
        }
        QString text = e.text;
        if (text.size() > kMaxTextLength) {
          warn(e, QStringLiteral("text of %1 characters drawn up to %2").arg(text.size()).arg(kMaxTextLength));
          text.truncate(kMaxTextLength);
        }
        p.text = layoutText(text, fonts_.get(e.font), e.block);
        if (p.text.linesCut) warn(e, QStringLiteral("%1text past the block's %2 lines not drawn").arg(describe(e)).arg(e.block->lines));
        if (p.text.justifiedAsLeft) warn(e, QStringLiteral("justified text drawn left-aligned"));
        p.size = QSizeF(p.text.width, p.text.height);
        p.transform = placement(e, p.size, QPointF(0, p.text.typesetBaseline));
        return p;
      }
      case Element::Kind::Barcode: {
        // Matrix symbols have square modules and return here, so they get no interpretation line
        // and barHeight plays no part.
        if (e.matrix) {
          p.size = QSizeF(e.symbol.columns * e.module, e.symbol.rows * e.module);
          p.transform = placement(e, p.size, QPointF(0, p.size.height()));
          return p;
        }
        double height = e.barHeight;
        // With a module of 3 dots the line is 27 dots high with characters 15 wide, and the gap is
        // 3, so 100-dot bars make an element 130 dots high.
        if (e.interpretation && !e.symbol.text.isEmpty()) {
          p.textHeight = std::max(10, e.module * 9);
          p.barFont = fonts_.get(FontSpec{'D', QString(), static_cast<int>(p.textHeight), static_cast<int>(p.textHeight * 5 / 9)});
          height += p.textHeight + gap(e);
        }
        p.size = QSizeF(e.symbol.columns * e.module, height);
        // The anchor is the foot of the bars, not of the text: with the sizes above it lies at 130
        // when the line is above the bars and at 100 when it is below.
        p.transform = placement(e, p.size, QPointF(0, barsTop(e, p) + e.barHeight));
        return p;
      }
      case Element::Kind::Image:
        p.size = QSizeF(e.image.width() * e.magnifyX, e.image.height() * e.magnifyY);
        break;
      default:
        p.size = QSizeF(e.width, e.height);
        break;
    }
    p.transform = placement(e, p.size, QPointF(0, p.size.height()));
    return p;
  }

  static double gap(const Element& e) { return std::max(2, e.module); }
  // Reads p.textHeight, so place() has to set that before it calls this.
  static double barsTop(const Element& e, const Placed& p) {
    return e.interpretationAbove && p.textHeight > 0 ? p.textHeight + gap(e) : 0;
  }

  void paintReversed(QPainter& painter, const Placed& p, const QSize& size) {
    // The field is drawn white on a clear layer, and the layer inverts what lies under it.
    const QRect where = p.transform.mapRect(QRectF(QPointF(), p.size)).toAlignedRect().intersected(QRect(QPoint(), size));
    if (where.isEmpty()) return;
    QImage layer(where.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
      // This painter is scoped so that it has finished with the layer before the layer is drawn
      // onto the label.
      QPainter lp(&layer);
      lp.setRenderHint(QPainter::Antialiasing, false);
      lp.setRenderHint(QPainter::TextAntialiasing, false);
      lp.setPen(Qt::NoPen);
      // Shifts label coordinates to the layer's own origin; draw() then adds the element's
      // transform on top of this one.
      lp.translate(-where.topLeft());
      draw(lp, p, Qt::white);
    }
    painter.save();
    painter.resetTransform();
    // Difference with white gives 255 minus the value below, so black turns white and white turns
    // black. Clear pixels of the layer change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.drawImage(where.topLeft(), layer);
    painter.restore();
  }

  void draw(QPainter& painter, const Placed& p, const QColor& ink) {
    const Element& e = *p.element;
    painter.save();
    // The second argument combines the transform with the painter's own instead of replacing it;
    // otherwise the layer's shift in paintReversed() would be lost.
    painter.setTransform(p.transform, true);
    switch (e.kind) {
      case Element::Kind::Text: drawText(painter, p.text, ink); break;
      case Element::Kind::Barcode: drawBarcode(painter, p, ink); break;
      case Element::Kind::Box: {
        QPainterPath path;
        // With odd-even filling the inner shape becomes a hole. When the border leaves no inside,
        // as with 20 dots on a 100 x 40 box, no inner shape is added and the box is solid.
        path.setFillRule(Qt::OddEvenFill);
        const QRectF outer(0, 0, e.width, e.height);
        const QRectF inner = outer.adjusted(e.thickness, e.thickness, -e.thickness, -e.thickness);
        // Rounding 8 on a 100 x 40 box gives a radius of 20, half the shorter side. The inner
        // corners use the radius less the thickness, so that the border keeps its width around the
        // bend.
        const double radius = e.rounding * std::min(e.width, e.height) / 16.0;
        if (radius > 0) {
          path.addRoundedRect(outer, radius, radius);
          if (inner.isValid() && !inner.isEmpty())
            path.addRoundedRect(inner, std::max(0.0, radius - e.thickness), std::max(0.0, radius - e.thickness));
        } else {
          path.addRect(outer);
          if (inner.isValid() && !inner.isEmpty()) path.addRect(inner);
        }
        painter.fillPath(path, ink);
        break;
      }
      case Element::Kind::Circle: {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(QRectF(0, 0, e.width, e.width));
        // A thickness of half the diameter or more leaves no hole, which makes a filled disc.
        const double inner = e.width - 2.0 * e.thickness;
        if (inner > 0) path.addEllipse(QRectF(e.thickness, e.thickness, inner, inner));
        painter.fillPath(path, ink);
        break;
      }
      case Element::Kind::Diagonal: {
        QPolygonF line;
        const double w = e.width;
        const double h = e.height;
        const double t = e.thickness;
        // The line is a parallelogram whose thickness is measured horizontally, so both ends stay
        // within the element's width. 'R' rises to the right; any other value falls.
        if (e.lean == 'R') line << QPointF(0, h) << QPointF(t, h) << QPointF(w, 0) << QPointF(w - t, 0);
        else line << QPointF(0, 0) << QPointF(t, 0) << QPointF(w, h) << QPointF(w - t, h);
        QPainterPath path;
        path.addPolygon(line);
        painter.fillPath(path, ink);
        break;
      }
      case Element::Kind::Image: {
        // Set bits are dots; clear bits leave the label as it is.
        QImage dots = e.image;
        // Recolouring affects this copy only, as QImage detaches on write. Magnification comes
        // from stretching the image to p.size below.
        dots.setColorTable({qRgba(0, 0, 0, 0), ink.rgb()});
        painter.drawImage(QRectF(0, 0, p.size.width(), p.size.height()), dots);
        break;
      }
    }
    painter.restore();
  }

  void drawBarcode(QPainter& painter, const Placed& p, const QColor& ink) {
    const Element& e = *p.element;
    const Symbol& s = e.symbol;
    const double top = barsTop(e, p);
    // Stacked symbols share the bar height between their rows: 100 dots over 4 rows is 25 each.
    const double rowHeight = e.matrix ? e.module : static_cast<double>(e.barHeight) / std::max(1, s.rows);
    for (int r = 0; r < s.rows; ++r) {
      for (int c = 0; c < s.columns;) {
        if (!s.isDark(r, c)) {
          ++c;
          continue;
        }
        // Neighbouring dark modules are merged into one rectangle, so no seam can appear inside a
        // wide bar.
        int run = 1;
        while (c + run < s.columns && s.isDark(r, c + run)) ++run;
        painter.fillRect(QRectF(c * e.module, top + r * rowHeight, run * e.module, rowHeight), ink);
        c += run;
      }
    }
    if (p.textHeight <= 0) return;
    const double textTop = e.interpretationAbove ? 0 : e.barHeight + gap(e);
    TextLayout line = layoutLine(s.text, p.barFont);
    // Centres the line under or over the bars; one wider than the symbol starts at its left edge
    // and runs past the right.
    line.lineX[0] = std::max(0.0, (p.size.width() - line.width) / 2);
    // Not undone here: draw() saved the painter's state and restores it afterwards.
    painter.translate(0, textTop);
    drawText(painter, line, ink);
  }

  const RenderOptions& options_;
  QStringList& warnings_;
  const QByteArray& zpl_;
  Fonts fonts_;
};

}  // namespace

Rendering render(const QByteArray& zpl, const RenderOptions& options) {
  GraphicStore local;
  GraphicStore& graphics = options.graphics ? *options.graphics : local;
  Interpretation interpretation = interpret(zpl, options.dpi, graphics);
  Rendering out;
  // Moved before the painter is built, because the painter keeps a reference to this list and
  // appends to it.
  out.warnings = std::move(interpretation.warnings);
  Painter painter(options, out.warnings, zpl);
  qint64 pixels = 0;
  int notDrawn = interpretation.formatsNotKept;
  for (const Format& f : interpretation.formats) {
    // Tested before drawing, so the label that crosses the limit is still drawn: of four labels of
    // 30 million dots, three are drawn and the fourth is counted.
    if (pixels >= kMaxStreamPixels) {
      ++notDrawn;
      continue;
    }
    out.labels.push_back(painter.paint(f));
    pixels += static_cast<qint64>(out.labels.back().image.width()) * out.labels.back().image.height();
  }
  if (notDrawn)
    out.warnings << QStringLiteral("%1 more labels not drawn (a stream draws at most %2 labels, %3 million dots)")
                        .arg(notDrawn)
                        .arg(kMaxFormats)
                        .arg(kMaxStreamPixels / 1000000);
  return out;
}

int dpiOfResolution(const QString& resolution) {
  const QString r = resolution.trimmed();
  if (r == QLatin1String("1")) return 203;
  if (r == QLatin1String("2")) return 300;
  if (r == QLatin1String("3")) return 600;
  return 0;
}

QImage monochrome(const QImage& picture) {
  // Thresholding sends each pixel to black or white on its own, without scattering dots to imitate
  // grey.
  return picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
}

}  // namespace zpl
