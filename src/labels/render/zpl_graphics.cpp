/*
 * Decodes printer graphics into one-bit images and keeps them under normalised names.
 * decodeGraphic checks the sizes, undoes one of the encodings (raw bytes, base 64 with or without
 * zlib, or compressed hexadecimal) and brings the result to exactly the declared size before
 * copying it into an image row by row. decodeDownload takes a ~DG command apart and relies on it,
 * and GraphicStore::load does this for each ~DG of a stream. The store's map is shared between
 * threads under a mutex. Errors are GraphicErrors without a stream position.
 */
#include "labels/render/zpl_graphics.h"

#include "labels/render/zpl_reader.h"

#include <QList>
#include <QtEndian>
#include <cstring>

namespace zpl {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ":B64:data:crc" or ":Z64:data:crc" -> the bitmap bytes.
QByteArray decodeBase64(const QByteArray& data) {
  const bool zipped = data.startsWith(":Z64:");
  QByteArray body = data.mid(5);
  // Base 64 has no colon, so the last one starts the checksum. It is cut off because the strict
  // decoding below would fail on it.
  const int crc = body.lastIndexOf(':');
  if (crc >= 0) body.truncate(crc);
  const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw GraphicError(QStringLiteral("graphic data is not valid base 64"));
  const QByteArray bytes = decoded.decoded;
  if (!zipped) return bytes;
  // qUncompress wants the expected size in front; the bitmap size is not known here, so give the
  // largest one taken and let zlib stop at the end of the stream.
  QByteArray framed(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(kMaxGraphicBytes), framed.data());
  framed += bytes;
  const QByteArray out = qUncompress(framed);
  if (out.isEmpty() && !bytes.isEmpty()) throw GraphicError(QStringLiteral("graphic data is not valid zlib (Z64)"));
  return out;
}

// Expands the printer's hexadecimal compression into bitmap bytes.
QByteArray decodeHex(const QByteArray& data, qsizetype totalBytes, qsizetype bytesPerRow) {
  // Works in nibbles, since repeat counts and row fills may start or stop in the middle of a byte.
  const qsizetype nibblesPerRow = bytesPerRow * 2;
  QByteArray nibbles;  // one nibble value per byte
  nibbles.reserve(totalBytes * 2);
  QByteArray previousRow;
  qsizetype rowStart = 0;
  int repeat = 0;
  // Must run after each append: it tests for an exactly full row, so a row overshot in one step
  // would never be closed.
  const auto finishRowIfFull = [&] {
    if (nibbles.size() - rowStart == nibblesPerRow) {
      previousRow = nibbles.mid(rowStart);
      rowStart = nibbles.size();
    }
  };
  for (qsizetype i = 0; i < data.size() && nibbles.size() < totalBytes * 2; ++i) {
    const char c = data.at(i);
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c >= 'G' && c <= 'Y') {
      // Counts add up until a digit uses them: in "hKF" h gives 40 and K gives 5, so 45 nibbles of
      // F follow.
      repeat += c - 'G' + 1;
      continue;
    }
    if (c >= 'g' && c <= 'z') {
      repeat += (c - 'g' + 1) * 20;
      continue;
    }
    if (c == ',' || c == '!') {
      const char fill = c == ',' ? 0 : 15;
      // An empty row filled: a whole row.
      const qsizetype left = nibblesPerRow - (nibbles.size() - rowStart);
      nibbles.append(QByteArray(left, fill));
      finishRowIfFull();
      repeat = 0;
      continue;
    }
    if (c == ':') {
      if (nibbles.size() != rowStart) {
        // Rest of a started row: zeros, then the row is repeated.
        nibbles.append(QByteArray(nibblesPerRow - (nibbles.size() - rowStart), 0));
        finishRowIfFull();
      }
      // A repeat before any full row gives a blank row.
      nibbles.append(previousRow.isEmpty() ? QByteArray(nibblesPerRow, 0) : previousRow);
      finishRowIfFull();
      repeat = 0;
      continue;
    }
    const int v = hexValue(c);
    if (v < 0) throw GraphicError(QStringLiteral("graphic data holds '%1', not a hexadecimal digit").arg(QChar::fromLatin1(c)));
    const qsizetype count = repeat ? repeat : 1;
    repeat = 0;
    // The limit also stops a repeat count that runs past the declared size.
    for (qsizetype n = 0; n < count && nibbles.size() < totalBytes * 2; ++n) {
      nibbles.append(static_cast<char>(v));
      finishRowIfFull();
    }
  }
  // Starts as zeros, so data that ends early leaves the rest white.
  QByteArray bytes(totalBytes, '\0');
  // Pairs go high nibble first: A and 5 make 0xA5. Fills may run past the declared size, and the
  // second condition drops that excess.
  for (qsizetype i = 0; i + 1 < nibbles.size() && i / 2 < totalBytes; i += 2)
    bytes[i / 2] = static_cast<char>((nibbles.at(i) << 4) | nibbles.at(i + 1));
  return bytes;
}

}  // namespace

QImage decodeGraphic(const QByteArray& data, qsizetype totalBytes, qsizetype bytesPerRow, bool binary) {
  // These checks come before any buffer is made and protect the division by the row width below.
  if (bytesPerRow <= 0) throw GraphicError(QStringLiteral("graphic row width %1 is not positive").arg(bytesPerRow));
  if (totalBytes <= 0) throw GraphicError(QStringLiteral("graphic size %1 is not positive").arg(totalBytes));
  if (totalBytes > kMaxGraphicBytes)
    throw GraphicError(QStringLiteral("graphic of %1 bytes is larger than a printer holds (%2)").arg(totalBytes).arg(kMaxGraphicBytes));
  if (bytesPerRow > totalBytes)
    throw GraphicError(QStringLiteral("graphic row width %1 is larger than its size %2").arg(bytesPerRow).arg(totalBytes));
  QByteArray bytes;
  if (binary) {
    bytes = data.left(totalBytes);
    // Short data is padded with zeros, because the row copy reads up to the declared size whatever
    // arrived.
    bytes.append(QByteArray(totalBytes - bytes.size(), '\0'));
  } else if (data.startsWith(":B64:") || data.startsWith(":Z64:")) {
    bytes = decodeBase64(data).left(totalBytes);
    bytes.append(QByteArray(totalBytes - bytes.size(), '\0'));
  } else {
    bytes = decodeHex(data, totalBytes, bytesPerRow);
  }
  // An incomplete last row is dropped: 10 bytes at 4 per row give 2 rows.
  const int rows = static_cast<int>(totalBytes / bytesPerRow);
  const int width = static_cast<int>(bytesPerRow * 8);
  QImage image(width, rows, QImage::Format_Mono);
  // A set bit is a black dot.
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Copied row by row because QImage pads each scan line to a multiple of four bytes.
  for (int y = 0; y < rows; ++y) std::memcpy(image.scanLine(y), bytes.constData() + y * bytesPerRow, static_cast<size_t>(bytesPerRow));
  return image;
}

// "logo" becomes "R:LOGO.GRF". A name already in full form stays the same, so applying this twice
// does no harm.
QString graphicName(const QString& name) {
  QString n = name.trimmed().toUpper();
  if (n.size() < 2 || n.at(1) != QLatin1Char(':')) n.prepend(QStringLiteral("R:"));
  if (!n.mid(2).contains(QLatin1Char('.'))) n += QStringLiteral(".GRF");
  return n;
}

void GraphicStore::store(const QString& name, const QImage& image) {
  std::lock_guard lock(mutex_);
  // An image already stored under the name is replaced.
  images_.insert(graphicName(name), image);
}

QImage GraphicStore::find(const QString& name) const {
  std::lock_guard lock(mutex_);
  // An unknown name gives a null image, which callers must test for.
  return images_.value(graphicName(name));
}

QStringList GraphicStore::names() const {
  std::lock_guard lock(mutex_);
  QStringList out = images_.keys();
  out.sort();
  return out;
}

std::pair<QString, QImage> decodeDownload(const QByteArray& params) {
  const QList<QByteArray> p = params.split(',');
  if (p.size() < 4) throw GraphicError(QStringLiteral("~DG wants a name, a size, a row width and data"));
  bool okTotal = false;
  bool okRow = false;
  const qsizetype total = p.at(1).trimmed().toLongLong(&okTotal);
  const qsizetype row = p.at(2).trimmed().toLongLong(&okRow);
  if (!okTotal || !okRow)
    throw GraphicError(QStringLiteral("~DG sizes \"%1\", \"%2\" are not numbers").arg(QString::fromLatin1(p.at(1)), QString::fromLatin1(p.at(2))));
  // The data may contain commas, so it is cut by length instead of taken from the split: for
  // "R:A.GRF,8,1,FF" it starts at 7 + 1 + 1 + 3 = 12.
  const QByteArray data = params.mid(p.at(0).size() + p.at(1).size() + p.at(2).size() + 3);
  return {graphicName(QString::fromLatin1(p.at(0))), decodeGraphic(data, total, row)};
}

QStringList GraphicStore::load(const QByteArray& zpl) {
  QStringList stored;
  Reader reader(zpl);
  while (auto c = reader.next()) {
    if (c->name != "~DG") continue;
    // A bad graphic throws from here; those stored before it stay in the store.
    const auto [name, image] = decodeDownload(c->params);
    store(name, image);
    stored << name;
  }
  return stored;
}

}  // namespace zpl
