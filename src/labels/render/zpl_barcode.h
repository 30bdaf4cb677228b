#pragma once
// The bar codes of ZPL fields, encoded by libzint into modules.
//
// Each function takes the field data as bytes (after ^FH hexadecimal escapes) and the options
// of its command, and returns the modules to draw: the renderer gives each module the size the
// label asks for (^BY module width, ^BQ magnification, ^BX element height). Details libzint
// cannot draw as the printer would are added to `notes` (each note reads as the end of a sentence
// that starts with the command's name); data the symbology cannot carry throws BarcodeError.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zpl {

class BarcodeError : public std::runtime_error {
 public:
  explicit BarcodeError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

struct Symbol {
  int columns = 0;                 // modules across
  int rows = 0;                    // module rows (1 for a linear code)
  std::vector<std::uint8_t> dark;  // rows * columns, row-major: 1 = bar / dark module
  QString text;                    // the interpretation line of a linear code
  bool isDark(int row, int column) const { return dark[static_cast<size_t>(row) * columns + column] != 0; }
};

// Code 128 (^BC) in mode 'N' (invocation codes: >9 >: >; start subsets A, B, C; >5 >6 >7 switch
// to C, B, A; >8 FNC1; >0 '>', >< '^', >= '~'), 'A' (automatic subsets, the same codes), 'U'
// (UCC case mode: 19 digits and a check digit after FNC1) or 'D' (GS1: application identifiers,
// in parentheses or not). Data that starts with FNC1 is GS1-128.
Symbol code128(const QByteArray& data, char mode, QStringList* notes);
// EAN-13 (^BE): 12 digits (shorter data is padded with zeros on the left); the check digit is
// computed (a 13th digit given is replaced by it).
Symbol ean13(const QByteArray& data, QStringList* notes);
// Interleaved 2 of 5 (^B2; ITF-14 with 14 digits), with a mod-10 check digit when asked.
Symbol interleaved2of5(const QByteArray& data, bool checkDigit);
// Industrial 2 of 5 (^BI).
Symbol industrial2of5(const QByteArray& data);
// QR Code (^BQ) with the field data's own header: error correction (H, Q, M, L), input mode
// (A automatic, M manual: N, A or B0000 before the data), a comma, the data.
Symbol qrCode(const QByteArray& fieldData, char defaultCorrection, QStringList* notes);
// Data Matrix ECC 200 (^BX) with the escape character `escape` (_1 FNC1, _dNNN a character by
// its decimal code, __ the escape itself). Data that starts with FNC1 is GS1 Data Matrix.
// `columns` x `rows` asks for a symbol size (0: the smallest that fits); `rectangular` lets
// rectangular sizes be chosen.
Symbol dataMatrix(const QByteArray& data, char escape, int columns, int rows, bool rectangular, QStringList* notes);

// GS1 element strings separated by FNC1 (the first one after the leading FNC1) as libzint's
// bracketed form "[01]07891234567895[10]ABC". Throws BarcodeError.
QByteArray gs1Bracketed(const std::vector<QByteArray>& segments);

}  // namespace zpl
