#pragma once
// Label pictures: ZPL drawn the way the label printer prints it, to see a label without paper.
//
//   zpl::GraphicStore printerMemory;           // graphics uploaded with ~DG, kept between jobs
//   const zpl::Rendering r = zpl::render(bytes, {.dpi = 203, .graphics = &printerMemory});
//   r.labels.front().image.save("label.png");  // one picture per format (^XA ... ^XZ)
//   r.warnings                                  // what was not drawn, each naming its command
//
// Bar codes are drawn by libzint module by module at the sizes the label asks for, text by Qt
// with one scalable font for every printer font, so that a picture shows where each field lands,
// whether it fits the label and what each bar code carries. It is not a pixel copy of a printer:
// printer fonts differ in shape and width. Runs on any thread (QImage and QPainter only, no
// widget); the picture is white with black dots, one pixel per printer dot.
//
// See zpl_format.h for the commands drawn and for what makes a stream malformed (RenderError).
#include "labels/render/zpl_format.h"
#include "labels/render/zpl_graphics.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace zpl {

struct RenderOptions {
  int dpi = 203;                        // 203, 300 or 600: the print head
  GraphicStore* graphics = nullptr;     // the printer's memory; null: an empty one for this call
  int defaultWidth = 0;                 // a format without ^PW; 0: 4 inches
};

struct LabelPicture {
  QImage image;
  int quantity = 1;                     // ^PQ
};

struct Rendering {
  std::vector<LabelPicture> labels;
  QStringList warnings;
};

// Larger labels are refused (RenderError): width x length in dots.
inline constexpr qint64 kMaxLabelPixels = 40'000'000;
// Labels of one stream past this many dots in all are counted in a warning, not drawn.
inline constexpr qint64 kMaxStreamPixels = 80'000'000;

// Throws RenderError for a malformed stream or a label too large to draw.
Rendering render(const QByteArray& zpl, const RenderOptions& options = {});

// The dots per inch of a station's printer resolution ("1" 203, "2" 300, "3" 600); 0 otherwise.
int dpiOfResolution(const QString& resolution);

// The picture at one bit per dot, as it is saved (small PNG files).
QImage monochrome(const QImage& picture);

}  // namespace zpl
