#pragma once
// The ZPL interpreter: a byte stream of label formats (^XA ... ^XZ) turned into what each label
// draws, with a warning for every command or detail it does not draw.
//
// Drawn: ^XA ^XZ ^LH ^FO ^FT ^A (^A0 and the bitmap fonts, drawn with one scalable font) ^A@ ^CF
// ^FD ^FV ^FS ^FH ^FB ^FR ^FW ^GB ^GC ^GD ^GF ^BY ^BC ^BE ^B2 ^BI ^BQ ^BX ^XG ~DG ^PW ^LL ^CI ^PQ,
// and the prefix changes ^CC ~CC ^CT ~CT ^CD ~CD. Taken without a warning because they draw
// nothing: ^FX comments, ~HS status requests and the printer settings ^PR ^MD ~SD ^MN ^MT ^MM ^JU.
// Anything else is a warning that names the command.
//
// A malformed stream throws RenderError with the line and column: a format without ^XZ, a format
// inside a format, a parameter that is not a number where one is expected or an option letter
// the command does not know, sizes out of the printer's range.
#include "labels/render/zpl_barcode.h"
#include "labels/render/zpl_graphics.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zpl {

class RenderError : public std::runtime_error {
 public:
  explicit RenderError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

enum class Orientation { Normal, Rotated, Inverted, Bottom };  // N, R (90°), I (180°), B (270°)

struct FontSpec {
  char name = 'A';     // '0'..'9', 'A'..'Z'; '@' for a font called by its file name
  QString file;        // ^A@: the printer's font file ("E:ARI000.TTF")
  int height = 9;      // dots
  int width = 5;       // dots
};

struct BlockSpec {     // ^FB
  int width = 0;
  int lines = 1;
  int spacing = 0;
  char justify = 'L';  // L, C, R, J
  int hanging = 0;
};

struct Element {
  enum class Kind { Text, Barcode, Box, Circle, Diagonal, Image };
  Kind kind = Kind::Text;
  QByteArray command;    // the command that made it ("^FD", "^BC", "^GB", "^XG", ...)
  qsizetype offset = 0;  // where that command stands in the stream
  int x = 0;             // origin, label home included
  int y = 0;
  bool typeset = false;  // ^FT: (x, y) is the baseline of text, the bottom left of anything else
  Orientation orientation = Orientation::Normal;
  bool reverse = false;  // ^FR

  // Text
  QString text;
  FontSpec font;
  std::optional<BlockSpec> block;

  // Bar code
  Symbol symbol;
  bool matrix = false;        // a 2D code: square modules of `module` dots
  int module = 2;             // module width (linear) or module size (2D), dots
  int barHeight = 10;         // dots (linear)
  bool interpretation = false;
  bool interpretationAbove = false;

  // Box, circle, diagonal: ^GB w,h,t,c,r ^GC d,t,c ^GD w,h,t,c,o
  int width = 0;
  int height = 0;
  int thickness = 1;
  bool white = false;
  int rounding = 0;
  char lean = 'R';

  // Image (^XG, ^GF)
  QImage image;
  int magnifyX = 1;
  int magnifyY = 1;
};

struct Format {
  qsizetype offset = 0;  // of its ^XA
  int width = 0;         // ^PW (0: not given)
  int length = 0;        // ^LL (0: not given)
  int quantity = 1;      // ^PQ
  std::vector<Element> elements;
};

struct Interpretation {
  std::vector<Format> formats;
  QStringList warnings;      // "^XY (line 3): not drawn"
  int formatsNotKept = 0;    // formats past kMaxFormats
};

// More formats than this in one stream are counted, not kept.
inline constexpr int kMaxFormats = 50;

// `dpi` gives the defaults that depend on the print head (the QR magnification). ~DG commands
// store into `graphics`; ^XG reads from it. Throws RenderError.
Interpretation interpret(const QByteArray& zpl, int dpi, GraphicStore& graphics);

// "^FO (line 4)": how warnings and errors name a command.
QString commandAt(const QByteArray& zpl, const QByteArray& command, qsizetype offset);

}  // namespace zpl
