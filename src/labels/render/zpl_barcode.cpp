#include "labels/render/zpl_barcode.h"

#include <zint.h>

#include <memory>

namespace zpl {

namespace {

using SymbolPtr = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

struct Encoding {
  int symbology = 0;
  int inputMode = DATA_MODE;
  int option1 = -1;
  int option2 = 0;
  int option3 = 0;
};

Symbol encode(const Encoding& e, const QByteArray& data, const char* what, QStringList* notes) {
  if (data.isEmpty()) throw BarcodeError(QStringLiteral("%1 without data").arg(QLatin1String(what)));
  if (data.size() > ZINT_MAX_DATA_LEN) throw BarcodeError(QStringLiteral("%1 data of %2 bytes is too long").arg(QLatin1String(what)).arg(data.size()));
  SymbolPtr s(ZBarcode_Create(), &ZBarcode_Delete);
  if (!s) throw BarcodeError(QStringLiteral("no memory for a bar code"));
  s->symbology = e.symbology;
  s->input_mode = e.inputMode;
  s->option_1 = e.option1;
  s->option_2 = e.option2;
  s->option_3 = e.option3;
  const int r = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()));
  if (r >= ZINT_ERROR)
    throw BarcodeError(QStringLiteral("%1 cannot carry \"%2\": %3").arg(QLatin1String(what), QString::fromLatin1(data), QString::fromUtf8(s->errtxt)));
  if (r != 0 && notes) *notes << QString::fromUtf8(s->errtxt);
  Symbol out;
  out.columns = s->width;
  out.rows = s->rows;
  out.dark.resize(static_cast<size_t>(out.rows) * out.columns);
  for (int y = 0; y < out.rows; ++y)
    for (int x = 0; x < out.columns; ++x)
      out.dark[static_cast<size_t>(y) * out.columns + x] = (s->encoded_data[y][x >> 3] >> (x & 7)) & 1;
  out.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
  return out;
}

bool allDigits(const QByteArray& s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return !s.isEmpty();
}

// The length of the application identifier at the start of `s` (2, 3 or 4 digits), or 0.
int aiLength(const QByteArray& s) {
  if (s.size() < 2 || !allDigits(s.left(2))) return 0;
  const int two = s.left(2).toInt();
  if (two <= 22 || two == 30 || two == 37 || two >= 90) return 2;
  if (two <= 29) return 3;
  if ((two >= 31 && two <= 36) || two == 39 || two == 43) return 4;
  if (two >= 40 && two <= 42) return 3;
  if (two == 71) return 3;
  if (two >= 70 && two <= 89) return 4;
  return 0;
}

// The value length of an identifier whose data has a fixed length, or -1.
int fixedLength(const QByteArray& ai) {
  const int two = ai.left(2).toInt();
  switch (two) {
    case 0: return 18;
    case 1:
    case 2:
    case 3: return 14;
    case 4: return 16;
    case 20: return 2;
    case 41: return 13;
    default: break;
  }
  if (two >= 11 && two <= 19) return 6;
  if (two >= 31 && two <= 36) return 6;
  return -1;
}

// Field data of ^BC cut into its parts: the characters and where FNC1 stands.
struct Code128Data {
  std::vector<QByteArray> segments;  // text between FNC1s
  bool leadingFnc1 = false;
  bool fnc1Inside = false;           // an FNC1 that is not at the start
  char start = 'B';                  // the start subset asked for
  bool subsetChanges = false;
};

Code128Data invocationCodes(const QByteArray& data, bool automatic, QStringList* notes) {
  Code128Data out;
  out.segments.emplace_back();
  qsizetype i = 0;
  if (data.size() >= 2 && data.at(0) == '>' && (data.at(1) == '9' || data.at(1) == ':' || data.at(1) == ';')) {
    out.start = data.at(1) == '9' ? 'A' : data.at(1) == ':' ? 'B' : 'C';
    i = 2;
  }
  if (automatic) out.start = 0;
  bool anything = false;
  for (; i < data.size(); ++i) {
    const char c = data.at(i);
    if (c != '>' || i + 1 >= data.size()) {
      out.segments.back().append(c);
      anything = true;
      continue;
    }
    const char code = data.at(++i);
    switch (code) {
      case '0': out.segments.back().append('>'); anything = true; break;
      case '<': out.segments.back().append('^'); anything = true; break;
      case '=': out.segments.back().append('~'); anything = true; break;
      case '1': out.segments.back().append('\x7f'); anything = true; break;
      case '8':
        if (!anything && out.segments.size() == 1) {
          out.leadingFnc1 = true;
        } else {
          out.fnc1Inside = true;
          out.segments.emplace_back();
        }
        break;
      case '5':
      case '6':
      case '7':
      case '9':
      case ':':
      case ';': out.subsetChanges = true; break;
      case '2':
      case '3':
      case '4':
        if (notes) *notes << QStringLiteral("function code >%1 (FNC3, FNC2, SHIFT) not drawn").arg(QChar::fromLatin1(code));
        break;
      default:
        out.segments.back().append('>');
        out.segments.back().append(code);
        anything = true;
        break;
    }
  }
  return out;
}

// Mode D data: identifiers in parentheses "(01)0789...(10)ABC", or the element strings run
// together, with >8 where a variable-length value ends.
std::vector<QByteArray> gs1Segments(const QByteArray& data) {
  QByteArray clean = data;
  clean.replace(">8", "\x1d");
  if (clean.startsWith('\x1d')) clean.remove(0, 1);
  std::vector<QByteArray> segments;
  if (clean.contains('(')) {
    // Every "(AI)" starts a segment; the bracketed form is made right here.
    QByteArray bracketed;
    for (const char c : clean) {
      if (c == '(') bracketed.append('[');
      else if (c == ')') bracketed.append(']');
      else if (c != ' ' && c != '\x1d') bracketed.append(c);
    }
    segments.push_back(QByteArray("\x01") + bracketed);  // marked as bracketed already
    return segments;
  }
  clean.replace(' ', "");
  for (const QByteArray& part : clean.split('\x1d'))
    if (!part.isEmpty()) segments.push_back(part);
  return segments;
}

Symbol gs1Code128(const std::vector<QByteArray>& segments, QStringList* notes) {
  Encoding e;
  e.symbology = BARCODE_GS1_128;
  e.inputMode = GS1_MODE;
  QByteArray bracketed;
  if (segments.size() == 1 && segments.front().startsWith('\x01')) bracketed = segments.front().mid(1);
  else bracketed = gs1Bracketed(segments);
  return encode(e, bracketed, "GS1-128", notes);
}

int mod10(const QByteArray& digits) {
  // Weights 3 and 1 from the rightmost digit.
  int sum = 0;
  bool three = true;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    sum += (digits.at(i) - '0') * (three ? 3 : 1);
    three = !three;
  }
  return (10 - sum % 10) % 10;
}

}  // namespace

QByteArray gs1Bracketed(const std::vector<QByteArray>& segments) {
  QByteArray out;
  for (const QByteArray& segment : segments) {
    qsizetype at = 0;
    while (at < segment.size()) {
      const QByteArray rest = segment.mid(at);
      const int aiLen = aiLength(rest);
      if (!aiLen || rest.size() < aiLen || !allDigits(rest.left(aiLen)))
        throw BarcodeError(QStringLiteral("GS1 data \"%1\" does not start with an application identifier").arg(QString::fromLatin1(rest)));
      const QByteArray ai = rest.left(aiLen);
      const int fixed = fixedLength(ai);
      qsizetype valueLength = rest.size() - aiLen;
      if (fixed >= 0) {
        if (valueLength < fixed)
          throw BarcodeError(QStringLiteral("GS1 identifier (%1) wants %2 characters, has %3").arg(QString::fromLatin1(ai)).arg(fixed).arg(valueLength));
        valueLength = fixed;
      }
      out += '[' + ai + ']' + rest.mid(aiLen, valueLength);
      at += aiLen + valueLength;
    }
  }
  if (out.isEmpty()) throw BarcodeError(QStringLiteral("GS1 data is empty"));
  return out;
}

Symbol code128(const QByteArray& data, char mode, QStringList* notes) {
  if (mode == 'D') return gs1Code128(gs1Segments(data), notes);
  if (mode == 'U') {
    QByteArray digits;
    for (const char c : data)
      if (c >= '0' && c <= '9') digits.append(c);
    if (digits.size() != data.size() && notes) *notes << QStringLiteral("UCC case mode keeps only the digits");
    digits = digits.left(19);
    digits.append(QByteArray(19 - digits.size(), '0'));
    digits.append(static_cast<char>('0' + mod10(digits)));
    return gs1Code128({digits}, notes);
  }
  const Code128Data parts = invocationCodes(data, mode == 'A', notes);
  if (parts.leadingFnc1) return gs1Code128(parts.segments, notes);
  if (parts.fnc1Inside && notes) *notes << QStringLiteral("FNC1 after the start of the data not drawn");
  QByteArray text;
  for (const QByteArray& s : parts.segments) text += s;
  Encoding e;
  // Subset B throughout, as the printer does without other invocation codes; otherwise the
  // subsets libzint finds shortest (the content is the same, the width may differ).
  e.symbology = parts.start == 'B' && !parts.subsetChanges ? BARCODE_CODE128B : BARCODE_CODE128;
  if (e.symbology == BARCODE_CODE128 && parts.start == 'A' && notes)
    *notes << QStringLiteral("subset A drawn with the subsets libzint chooses");
  return encode(e, text, "Code 128", notes);
}

Symbol ean13(const QByteArray& data, QStringList* notes) {
  QByteArray digits = data.trimmed();
  if (!allDigits(digits)) throw BarcodeError(QStringLiteral("EAN-13 wants digits, got \"%1\"").arg(QString::fromLatin1(data)));
  if (digits.size() > 13) throw BarcodeError(QStringLiteral("EAN-13 wants 12 digits, got %1").arg(digits.size()));
  if (digits.size() == 13) {
    const QByteArray given = digits.right(1);
    digits.truncate(12);
    const char check = static_cast<char>('0' + mod10(digits));
    if (given.at(0) != check && notes) *notes << QStringLiteral("check digit %1 replaced by %2").arg(QChar::fromLatin1(given.at(0))).arg(QChar::fromLatin1(check));
  }
  digits = QByteArray(12 - digits.size(), '0') + digits;
  Encoding e;
  e.symbology = BARCODE_EANX;
  return encode(e, digits, "EAN-13", notes);
}

Symbol interleaved2of5(const QByteArray& data, bool checkDigit) {
  if (!allDigits(data)) throw BarcodeError(QStringLiteral("Interleaved 2 of 5 wants digits, got \"%1\"").arg(QString::fromLatin1(data)));
  Encoding e;
  e.symbology = BARCODE_C25INTER;
  e.option2 = checkDigit ? 1 : 0;
  return encode(e, data, "Interleaved 2 of 5", nullptr);
}

Symbol industrial2of5(const QByteArray& data) {
  if (!allDigits(data)) throw BarcodeError(QStringLiteral("Industrial 2 of 5 wants digits, got \"%1\"").arg(QString::fromLatin1(data)));
  Encoding e;
  e.symbology = BARCODE_C25IND;
  return encode(e, data, "Industrial 2 of 5", nullptr);
}

Symbol qrCode(const QByteArray& fieldData, char defaultCorrection, QStringList* notes) {
  char correction = defaultCorrection;
  QByteArray data = fieldData;
  const int comma = fieldData.indexOf(',');
  if (comma == 2 && QByteArray("HQML").contains(fieldData.at(0)) && (fieldData.at(1) == 'A' || fieldData.at(1) == 'M')) {
    correction = fieldData.at(0);
    data = fieldData.mid(3);
    if (fieldData.at(1) == 'M' && !data.isEmpty()) {
      const char kind = data.at(0);
      if (kind == 'N' || kind == 'A') {
        data.remove(0, 1);
      } else if (kind == 'B' && data.size() >= 5 && allDigits(data.mid(1, 4))) {
        data = data.mid(5, data.mid(1, 4).toInt());
      } else if (notes) {
        *notes << QStringLiteral("manual input mode '%1' taken as data").arg(QChar::fromLatin1(kind));
      }
    }
  } else if (notes) {
    *notes << QStringLiteral("field data without the \"QA,\" header: the whole field encoded");
  }
  Encoding e;
  e.symbology = BARCODE_QRCODE;
  e.option1 = correction == 'L' ? 1 : correction == 'M' ? 2 : correction == 'H' ? 4 : 3;
  return encode(e, data, "QR Code", notes);
}

Symbol dataMatrix(const QByteArray& data, char escape, int columns, int rows, bool rectangular, QStringList* notes) {
  // Escapes resolved; FNC1 cuts the data into segments.
  std::vector<QByteArray> segments(1);
  bool leadingFnc1 = false;
  for (qsizetype i = 0; i < data.size(); ++i) {
    const char c = data.at(i);
    if (c != escape || i + 1 >= data.size()) {
      segments.back().append(c);
      continue;
    }
    const char code = data.at(++i);
    if (code == '1') {
      if (i == 1) leadingFnc1 = true;
      else segments.emplace_back();
    } else if (code == escape) {
      segments.back().append(escape);
    } else if (code == 'd' && i + 3 < data.size() && allDigits(data.mid(i + 1, 3)) && data.mid(i + 1, 3).toInt() < 256) {
      segments.back().append(static_cast<char>(data.mid(i + 1, 3).toInt()));
      i += 3;
    } else if (code >= '@' && code <= '_') {
      segments.back().append(static_cast<char>(code - '@'));
    } else if (notes) {
      *notes << QStringLiteral("escape sequence %1%2 not drawn").arg(QChar::fromLatin1(escape)).arg(QChar::fromLatin1(code));
    }
  }
  Encoding e;
  e.symbology = BARCODE_DATAMATRIX;
  e.option3 = rectangular ? 0 : DM_SQUARE;
  if (columns > 0 || rows > 0) {
    static const int kSquare[] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
    static const int kRect[][2] = {{8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48}};
    int size = 0;
    for (int k = 0; k < 24; ++k)
      if (kSquare[k] == columns && kSquare[k] == rows) size = k + 1;
    for (int k = 0; k < 6; ++k)
      if (kRect[k][0] == rows && kRect[k][1] == columns) size = 25 + k;
    if (size) e.option2 = size;
    else if (notes) *notes << QStringLiteral("size %1 x %2 is no ECC 200 size: the smallest that fits drawn").arg(columns).arg(rows);
  }
  if (leadingFnc1) {
    e.inputMode = GS1_MODE;
    return encode(e, gs1Bracketed(segments), "GS1 Data Matrix", notes);
  }
  QByteArray text;
  for (size_t k = 0; k < segments.size(); ++k) {
    if (k) text.append('\x1d');  // an FNC1 inside the data reads as the group separator
    text += segments[k];
  }
  return encode(e, text, "Data Matrix", notes);
}

}  // namespace zpl
