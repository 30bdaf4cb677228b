#pragma once
// Reads the bar codes of a picture back with decoder libraries (zbar, zxing-cpp), so that a test can
// prove what a printed label's bar codes carry.
#include <QImage>
#include <QString>
#include <vector>

namespace test_support {

struct CodigoLido {
  QString formato;      // "Code128", "EAN-13", "ITF", "QRCode", "DataMatrix", ...
  QString texto;        // the content; GS1 element strings as "(01)07891234567895(10)ABC"
  bool gs1 = false;     // the symbol says GS1 (FNC1 in first position)
};

// Every bar code found in `imagem`, in the order the decoder reports them.
std::vector<CodigoLido> lerCodigos(const QImage& imagem);

// GS1 element strings as decoders give them ("0107891...10A2401<GS>21...") in the human-readable
// form "(01)07891...(10)A2401(21)...".
QString gs1EmParenteses(const QString& bruto);

// The codes of `formato` among `codigos`.
std::vector<QString> textosDoFormato(const std::vector<CodigoLido>& codigos, const QString& formato);

}  // namespace test_support
