/*
 * Copies a grayscale picture into a packed buffer, lets zbar scan it, and appends one CodigoLido
 * per symbol to the caller's list, leaving earlier entries in place. GS1 content goes through
 * gs1EmParenteses so that it reads the same as the Data Matrix results.
 */
#include "leitor_zbar.h"

#include <zbar.h>

#include <memory>

namespace test_support {

// The linear codes and QR Code: zbar, which reads EAN-13 reliably (the zxing-cpp of the
// distribution aborts on some EAN-13 pictures).
void lerComZbar(const QImage& cinza, std::vector<CodigoLido>& out) {
  // QImage pads its rows to four bytes while zbar expects none: a picture 10 wide has rows of 12
  // bytes. Copying row by row drops the padding.
  QByteArray y800;
  y800.reserve(static_cast<qsizetype>(cinza.width()) * cinza.height());
  for (int y = 0; y < cinza.height(); ++y) y800.append(reinterpret_cast<const char*>(cinza.constScanLine(y)), cinza.width());
  std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> leitor(
      zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
  zbar::zbar_image_scanner_set_config(leitor.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
  std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> imagem(zbar::zbar_image_create(), &zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(imagem.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(imagem.get(), static_cast<unsigned>(cinza.width()), static_cast<unsigned>(cinza.height()));
  // With no cleanup handler zbar does not free the data, so y800 must outlive the image; being
  // declared earlier, it is destroyed later.
  zbar::zbar_image_set_data(imagem.get(), y800.constData(), static_cast<unsigned long>(y800.size()), nullptr);
  zbar::zbar_scan_image(leitor.get(), imagem.get());
  for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(imagem.get()); s; s = zbar::zbar_symbol_next(s)) {
    CodigoLido c;
    switch (zbar::zbar_symbol_get_type(s)) {
      case zbar::ZBAR_CODE128: c.formato = QStringLiteral("Code128"); break;
      case zbar::ZBAR_EAN13: c.formato = QStringLiteral("EAN-13"); break;
      case zbar::ZBAR_I25: c.formato = QStringLiteral("ITF"); break;
      case zbar::ZBAR_QRCODE: c.formato = QStringLiteral("QRCode"); break;
      default: c.formato = QString::fromLatin1(zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(s))); break;
    }
    const QString texto = QString::fromUtf8(zbar::zbar_symbol_get_data(s), static_cast<int>(zbar::zbar_symbol_get_data_length(s)));
    c.gs1 = (zbar::zbar_symbol_get_modifiers(s) & (1u << zbar::ZBAR_MOD_GS1)) != 0;
    c.texto = c.gs1 ? gs1EmParenteses(texto) : texto;
    out.push_back(c);
  }
}

}  // namespace test_support
