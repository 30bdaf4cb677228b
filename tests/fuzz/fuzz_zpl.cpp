// The ZPL renderer of label pictures: any byte stream draws labels or is refused with
// RenderError, never anything else; every label drawn has the size of its format and a warning
// names a command or a line.
#include "fuzz_input.h"
#include "labels/render/zpl_render.h"

#include <QGuiApplication>

// fontconfig keeps memory it never frees behind Qt's font database: not this code's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Text is drawn with Qt's fonts, which need a GUI application (no display).
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  static const int kDpis[] = {203, 300, 600};
  const int dpi = kDpis[in.small(0, 2)];
  const QByteArray zpl(reinterpret_cast<const char*>(data) + 1, size ? static_cast<qsizetype>(size - 1) : 0);
  zpl::GraphicStore memoria;
  try {
    const zpl::Rendering r = zpl::render(zpl, {.dpi = dpi, .graphics = &memoria});
    qint64 pixels = 0;
    for (const zpl::LabelPicture& l : r.labels) {
      fuzz::check(!l.image.isNull() && l.quantity >= 1);
      fuzz::check(static_cast<qint64>(l.image.width()) * l.image.height() <= zpl::kMaxLabelPixels);
      pixels += static_cast<qint64>(l.image.width()) * l.image.height();
    }
    fuzz::check(pixels <= zpl::kMaxStreamPixels + zpl::kMaxLabelPixels);
    for (const QString& w : r.warnings) fuzz::check(w.startsWith(QLatin1Char('^')) || w.startsWith(QLatin1Char('~')) ||
                                                    w.startsWith(QStringLiteral("line ")) || w.contains(QStringLiteral("more labels")));
  } catch (const zpl::RenderError& e) {
    fuzz::check(!e.message().isEmpty());
  }
  return 0;
}
