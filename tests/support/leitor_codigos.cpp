#include "leitor_codigos.h"

#include "leitor_zbar.h"

#define ZX_USE_UTF8 1  // Result::text() in UTF-8
#include <ZXing/ReadBarcode.h>

#include <cstring>
#include <map>

namespace test_support {

// The identifiers' lengths are implicit in the content; the common identifiers of meat labels are
// enough here.
QString gs1EmParenteses(const QString& bruto) {
  struct Ai {
    const char* ai;
    int fixo;   // length of the value, or 0 for a variable value ended by GS or the end
  };
  static const Ai kAis[] = {{"00", 18}, {"01", 14}, {"02", 14}, {"10", 0}, {"11", 6}, {"13", 6}, {"15", 6},
                            {"17", 6}, {"21", 0}, {"37", 0}, {"3102", 6}, {"3103", 6}, {"3302", 6}, {"240", 0}};
  QString out;
  int i = 0;
  while (i < bruto.size()) {
    if (bruto.at(i) == QChar(0x1d)) {
      ++i;
      continue;
    }
    const Ai* achado = nullptr;
    for (const Ai& a : kAis)
      if (bruto.mid(i).startsWith(QLatin1String(a.ai)) && (!achado || qstrlen(a.ai) > qstrlen(achado->ai))) achado = &a;
    if (!achado) return out + QStringLiteral("?") + bruto.mid(i);
    const int n = static_cast<int>(qstrlen(achado->ai));
    out += QLatin1Char('(') + QLatin1String(achado->ai) + QLatin1Char(')');
    i += n;
    int fim = achado->fixo ? i + achado->fixo : static_cast<int>(bruto.indexOf(QChar(0x1d), i));
    if (fim < 0 || fim > bruto.size()) fim = static_cast<int>(bruto.size());
    out += bruto.mid(i, fim - i);
    i = fim;
  }
  return out;
}

namespace {

// The boxes around the connected dark areas of a picture that could be a Data Matrix symbol:
// its finder pattern (the solid left and bottom sides) connects it, so its area spans the whole
// symbol.
std::vector<QRect> candidatosDataMatrix(const QImage& cinza) {
  const int w = cinza.width();
  const int h = cinza.height();
  std::vector<int> pai(static_cast<size_t>(w) * h, -1);
  const auto raiz = [&](int i) {
    while (pai[static_cast<size_t>(i)] != i) i = pai[static_cast<size_t>(i)] = pai[static_cast<size_t>(pai[static_cast<size_t>(i)])];
    return i;
  };
  const auto une = [&](int a, int b) {
    a = raiz(a);
    b = raiz(b);
    if (a != b) pai[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
  };
  for (int y = 0; y < h; ++y) {
    const uchar* linha = cinza.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (linha[x] >= 128) continue;
      const int i = y * w + x;
      pai[static_cast<size_t>(i)] = i;
      if (x > 0 && pai[static_cast<size_t>(i - 1)] >= 0) une(i, i - 1);
      if (y > 0 && pai[static_cast<size_t>(i - w)] >= 0) une(i, i - w);
    }
  }
  std::map<int, QRect> caixas;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pai[static_cast<size_t>(y * w + x)] >= 0) caixas[raiz(y * w + x)] |= QRect(x, y, 1, 1);
  std::vector<QRect> out;
  for (const auto& [r, caixa] : caixas) {
    const double proporcao = static_cast<double>(caixa.width()) / caixa.height();
    if (caixa.width() >= 10 && caixa.height() >= 10 && proporcao > 0.3 && proporcao < 3.5) out.push_back(caixa);
  }
  return out;
}

// Data Matrix: zxing-cpp, on each candidate area with a quiet zone around it (the detector of the
// distribution's zxing-cpp finds a symbol only near the middle of the picture it is given).
void lerDataMatrix(const QImage& cinza, std::vector<CodigoLido>& out) {
  for (const QRect& caixa : candidatosDataMatrix(cinza)) {
    const int margem = std::max(caixa.width(), caixa.height()) / 3 + 4;
    QImage recorte(caixa.width() + 2 * margem, caixa.height() + 2 * margem, QImage::Format_Grayscale8);
    recorte.fill(255);
    for (int y = 0; y < caixa.height(); ++y)
      std::memcpy(recorte.scanLine(y + margem) + margem, cinza.constScanLine(caixa.top() + y) + caixa.left(), static_cast<size_t>(caixa.width()));
    ZXing::ImageView vista(recorte.constBits(), recorte.width(), recorte.height(), ZXing::ImageFormat::Lum,
                           static_cast<int>(recorte.bytesPerLine()));
    ZXing::DecodeHints dicas;
    dicas.setFormats(ZXing::BarcodeFormat::DataMatrix);
    dicas.setTryHarder(true);
    dicas.setTryRotate(true);
    for (const ZXing::Result& r : ZXing::ReadBarcodes(vista, dicas)) {
      if (!r.isValid()) continue;
      CodigoLido c;
      c.formato = QStringLiteral("DataMatrix");
      const QString texto = QString::fromStdString(r.text());
      c.gs1 = r.symbologyIdentifier() == "]d2";
      c.texto = c.gs1 ? gs1EmParenteses(texto) : texto;
      out.push_back(c);
    }
  }
}

}  // namespace

std::vector<CodigoLido> lerCodigos(const QImage& imagem) {
  const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
  std::vector<CodigoLido> out;
  lerComZbar(cinza, out);
  lerDataMatrix(cinza, out);
  return out;
}

std::vector<QString> textosDoFormato(const std::vector<CodigoLido>& codigos, const QString& formato) {
  std::vector<QString> out;
  for (const CodigoLido& c : codigos)
    if (c.formato == formato) out.push_back(c.texto);
  return out;
}

}  // namespace test_support
