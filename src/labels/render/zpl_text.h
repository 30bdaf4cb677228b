#pragma once
// Text of label pictures: one scalable face (DejaVu Sans; bold for the printer's font 0) sized
// to the printer font's cell: the character height is the line's height in dots, the character
// width sets the average width of a character (about half the width parameter for font 0, the
// whole cell for the bitmap fonts A..H).
#include "labels/render/zpl_format.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class QPainter;

namespace zpl {

struct FontMetrics {
  QFont font;
  double scaleX = 1;   // horizontal stretch applied when drawing
  double ascent = 0;   // dots from the top of the cell to the baseline
  double height = 0;   // the cell, dots
  double advance(const QString& text) const;  // dots, stretch included
};

FontMetrics fontMetrics(const FontSpec& spec);

// Font metrics by size, for one picture.
class Fonts {
 public:
  const FontMetrics& get(const FontSpec& spec);

 private:
  QHash<QString, FontMetrics> cache_;
};

struct TextLayout {
  FontMetrics font;
  QStringList lines;
  QVector<double> lineX;
  double lineHeight = 0;     // baseline to baseline
  double width = 0;
  double height = 0;
  double typesetBaseline = 0;  // the point ^FT places: the baseline of the last line
  bool linesCut = false;       // a ^FB block had more lines than it allows
  bool justifiedAsLeft = false;
};

// A field's text, wrapped into its ^FB block when it has one ("\&" starts a new line there).
TextLayout layoutText(const QString& text, const FontMetrics& font, const std::optional<BlockSpec>& block);
TextLayout layoutLine(const QString& text, const FontMetrics& font);
// Draws the lines with the top of the first cell at (0, 0) of the painter.
void drawText(QPainter& painter, const TextLayout& layout, const QColor& ink);

}  // namespace zpl
