#pragma once
// The codes the station reads, cut into their parts. Plain functions without widgets or
// database: the pre-label text, the 22-digit internal-label code, the order label and the packets
// of the barcode readers. A text that does not have the shape of its code gives nothing, so that
// a cut or garbled reading never names a product or a box by accident.
#include <QString>
#include <optional>

namespace station::leituras {

// A pre-label: characters 1-9 the product code, 10-19 the pre-label id (or, on lines with
// alphanumeric ids, the alphanumeric id in characters 3-9 of that second part, trimmed).
struct PreEtiquetaLida {
  QString produto;       // FProduto, as read
  QString numeroCaixa;   // FNumeroCaixa, as read (10 characters)
  QString idAlfa;        // alphanumeric id (only with alfanumerico)
};
inline constexpr int TamanhoPreEtiqueta = 19;
// Numeric pre-labels have exactly 19 characters; alphanumeric ones 12 to 19 (the id may lose its
// trailing blanks). Anything else, or an empty part, gives nothing.
std::optional<PreEtiquetaLida> separarPreEtiqueta(const QString& texto, bool alfanumerico);
// A part converted to a number, 0 when it is not a whole number of digits.
qint64 numeroOuZero(const QString& parte);

// The 22-digit internal-label code: digits 1-10 the order item, 11-18 the product, 19-22 the
// serial number.
struct CodigoEtiquetaInterna {
  qint64 idItemTabelaPcp = 0;
  qint64 codigoProduto = 0;
  int serie = 0;
};
inline constexpr int TamanhoEtiquetaInterna = 22;
std::optional<CodigoEtiquetaInterna> lerEtiquetaInterna(const QString& codigo);

// An order label read in the station's order-label field: "OP" + programme (characters 3-11) +
// product code (from 12 on), or a production label whose whole text is the programme number.
struct EtiquetaOrdem {
  QString tipo;          // the first two characters ("OP" for an order label)
  qint64 programa = 0;
  QString produto;       // characters from 12 on (order labels)
  bool ordem = false;    // an order label
};
// Nothing when the programme is not a number above 0.
std::optional<EtiquetaOrdem> cortarEtiquetaOrdem(const QString& texto);

// The conference reader's packet: the value after "=" (or the whole packet when there is none),
// NUL characters discarded, trimmed.
QString valorPacoteConferencia(const QString& pacote);

// A packet of the station's barcode reader, trimmed and without NUL characters. Nothing for an
// empty packet, a packet longer than TamanhoMaximoPacote, one with control characters or one that
// still holds the start string (a reading restarted in the middle).
inline constexpr int TamanhoMaximoPacote = 128;
std::optional<QString> limparPacoteLeitor(const QString& pacote, const QString& stringInicio);

// A GTIN-13 as the lookup takes it: exactly 13 digits.
bool pareceGtin13(const QString& codigo);

}  // namespace station::leituras
