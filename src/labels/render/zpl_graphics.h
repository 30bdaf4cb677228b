#pragma once
// Printer graphics: the bitmaps a ZPL printer keeps in its memory (downloaded with ~DG, recalled
// with ^XG) and the bitmaps of graphic fields (^GF).
//
// The data of ~DG and ^GFA is ASCII hexadecimal, one bit per dot, rows of `bytesPerRow` bytes,
// with the printer's compression: G..Y repeat the next digit 1..19 times, g..z 20..400 times
// (counts add up: "hK0" is 40 + 5 zeros), ',' fills the rest of the row with 0, '!' with 1, ':'
// repeats the previous row. ":B64:" and ":Z64:" data (base 64, zlib) are taken as well.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace zpl {

class GraphicError : public std::runtime_error {
 public:
  explicit GraphicError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// The largest bitmap taken (bytes of bitmap data): a label printer's memory is a few megabytes.
inline constexpr qsizetype kMaxGraphicBytes = 8 * 1024 * 1024;

// Decodes graphic data of `totalBytes` bytes in rows of `bytesPerRow` into a 1-bit image (set
// bits are dots: black). Throws GraphicError on bad sizes or data that is not hexadecimal.
QImage decodeGraphic(const QByteArray& data, qsizetype totalBytes, qsizetype bytesPerRow, bool binary = false);

// The name and bitmap of a ~DG command's parameters ("R:NAME.GRF,total,bytesPerRow,data").
// Throws GraphicError.
std::pair<QString, QImage> decodeDownload(const QByteArray& params);

// A stored object's name as the printer files it: device "R:" when none is given, upper case,
// extension ".GRF" when none is given ("zentalogo" -> "R:ZENTALOGO.GRF").
QString graphicName(const QString& name);

// The graphics a printer holds. Safe to share between threads.
class GraphicStore {
 public:
  void store(const QString& name, const QImage& image);
  // The graphic, or a null image.
  QImage find(const QString& name) const;
  QStringList names() const;
  // Runs the ~DG commands of `zpl` (a GRF file as the station uploads it) into the store;
  // returns the names stored. Throws GraphicError.
  QStringList load(const QByteArray& zpl);

 private:
  mutable std::mutex mutex_;
  QHash<QString, QImage> images_;
};

}  // namespace zpl
