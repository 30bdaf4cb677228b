// label-preview: shows a label layout of the plant database without printing it.
//
//   label-preview PLANT --box NUMBER [--layout ID] [--resolution 1|2|3]... [--dpi N] [--out DIR]
//   label-preview PLANT --pallet ID  [--layout ID] [--resolution 1|2|3]... [--dpi N] [--out DIR]
//   label-preview --zpl FILE [--graphics GRF]... [--dpi N] [--out DIR]
//
// Writes one PNG per label and resolution into DIR (default: the current folder), lists them
// with what the picture does not show, and exits with 1 on an error (no such box or layout, a
// layout the label job would refuse, a malformed template). It only reads the plant.
#include "erp/stored_units.h"
#include "host/data_module.h"
#include "labels/render/zpl_render.h"
#include "platform/db/session.h"
#include "previa_etiqueta.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

void say(FILE* stream, const QString& line) {
  std::fputs(line.toLocal8Bit().constData(), stream);
  std::fputc('\n', stream);
}

// Writes the pictures and lists them; false when one could not be written.
bool escreve(const QString& pasta, const QString& nome, const zpl::Rendering& r, int indiceBase, const QStringList& avisos,
             const std::function<QString(int)>& nomeDe) {
  bool ok = true;
  for (size_t i = 0; i < r.labels.size(); ++i) {
    const QString arquivo = QDir(pasta).filePath(nomeDe(static_cast<int>(i) + indiceBase));
    const QImage& img = r.labels[i].image;
    if (!zpl::monochrome(img).save(arquivo, "PNG")) {
      say(stderr, QStringLiteral("label-preview: cannot write %1").arg(arquivo));
      ok = false;
      continue;
    }
    say(stdout, QStringLiteral("%1: %2 x %3 dots%4").arg(arquivo).arg(img.width()).arg(img.height())
                    .arg(r.labels[i].quantity > 1 ? QStringLiteral(", %1 copies").arg(r.labels[i].quantity) : QString()));
  }
  if (r.labels.empty()) say(stdout, QStringLiteral("%1: no label (no ^XA ... ^XZ format)").arg(nome));
  for (const QString& a : avisos) say(stdout, QStringLiteral("  warning: %1").arg(a));
  for (const QString& w : r.warnings) say(stdout, QStringLiteral("  warning: %1").arg(w));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("label-preview"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Draws a label layout of the plant database for a box or a pallet, as the label job prints it, or a ZPL\n"
      "file, to PNG pictures (one per label and resolution), and lists what the pictures do not show. It only\n"
      "reads the plant: no entry is recorded, no sequence drawn, nothing printed."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("plant"), QStringLiteral("The plant database (file or server address)."));
  const QCommandLineOption box(QStringLiteral("box"), QStringLiteral("The box number."), QStringLiteral("NUMBER"));
  const QCommandLineOption pallet(QStringLiteral("pallet"), QStringLiteral("The pallet."), QStringLiteral("ID"));
  const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("The layout (default: the box's or the pallet's)."), QStringLiteral("ID"));
  const QCommandLineOption resolution(QStringLiteral("resolution"),
                                      QStringLiteral("1 (203 dpi), 2 (300 dpi) or 3 (600 dpi); repeatable (default: every template)."),
                                      QStringLiteral("R"));
  const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Print head of field-table layouts and ZPL files (default 203)."),
                               QStringLiteral("DPI"));
  const QCommandLineOption zplFile(QStringLiteral("zpl"), QStringLiteral("Draw this ZPL file instead of a layout."), QStringLiteral("FILE"));
  const QCommandLineOption graphics(QStringLiteral("graphics"), QStringLiteral("With --zpl: a GRF file (~DG) stored first; repeatable."),
                                    QStringLiteral("FILE"));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder of the pictures (default: the current one)."), QStringLiteral("DIR"));
  parser.addOptions({box, pallet, layout, resolution, dpi, zplFile, graphics, out});
  parser.process(app);

  const auto usage = [&](const QString& text) {
    say(stderr, QStringLiteral("label-preview: %1").arg(text));
    say(stderr, parser.helpText());
    return 2;
  };
  int dots = 203;
  if (parser.isSet(dpi)) {
    dots = parser.value(dpi).toInt();
    if (dots != 203 && dots != 300 && dots != 600) return usage(QStringLiteral("--dpi wants 203, 300 or 600"));
  }
  const QString pasta = parser.isSet(out) ? parser.value(out) : QDir::currentPath();
  if (!QDir().mkpath(pasta)) return usage(QStringLiteral("cannot create %1").arg(pasta));

  if (parser.isSet(zplFile)) {
    if (!parser.positionalArguments().isEmpty() || parser.isSet(box) || parser.isSet(pallet))
      return usage(QStringLiteral("--zpl draws a file: no plant, box or pallet"));
    zpl::GraphicStore memoria;
    try {
      for (const QString& grf : parser.values(graphics)) {
        QFile f(grf);
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("cannot read %1").arg(grf).toStdString());
        memoria.load(f.readAll());
      }
      QFile f(parser.value(zplFile));
      if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("cannot read %1").arg(f.fileName()).toStdString());
      const zpl::Rendering r = zpl::render(f.readAll(), {.dpi = dots, .graphics = &memoria});
      const QString base = QFileInfo(f.fileName()).completeBaseName();
      return escreve(pasta, f.fileName(), r, 0, {}, [&](int i) {
               return base + QStringLiteral("-%1dpi").arg(dots) + (i ? QStringLiteral("-%1").arg(i + 1) : QString()) + QStringLiteral(".png");
             }) ? 0 : 1;
    } catch (const std::exception& e) {
      say(stderr, QStringLiteral("label-preview: %1").arg(QString::fromUtf8(e.what())));
      return 1;
    }
  }

  if (parser.positionalArguments().size() != 1) return usage(QStringLiteral("give the plant database (or --zpl FILE)"));
  if (parser.isSet(box) == parser.isSet(pallet)) return usage(QStringLiteral("give --box or --pallet"));
  previa::Pedido pedido;
  pedido.numeroCaixa = parser.value(box).trimmed();
  if (parser.isSet(pallet)) {
    bool ok = false;
    pedido.idPallet = parser.value(pallet).toDouble(&ok);
    if (!ok) return usage(QStringLiteral("--pallet wants a number"));
  }
  if (parser.isSet(layout)) {
    bool ok = false;
    pedido.idLayout = parser.value(layout).toDouble(&ok);
    if (!ok) return usage(QStringLiteral("--layout wants a number"));
  }
  pedido.resolucoes = parser.values(resolution);
  pedido.dpiLayoutCampos = dots;

  try {
    erp::registerStoredUnits();
    const std::unique_ptr<db::Session> sessao = db::Session::trusted(parser.positionalArguments().first(), QStringLiteral("SYSTEM"));
    host::TDataModule_Library modulo;
    host::DataModule_Library = &modulo;
    modulo.Database1.attachHandle(sessao->handle());
    zpl::GraphicStore memoria;
    const std::vector<previa::Previa> previas = previa::desenha(pedido, memoria);
    host::DataModule_Library = nullptr;
    bool ok = true;
    for (const previa::Previa& p : previas)
      ok = escreve(pasta, QStringLiteral("layout"), p.desenho, 0, p.avisos, [&](int i) { return previa::nomeArquivo(pedido, p, i); }) && ok;
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    host::DataModule_Library = nullptr;
    say(stderr, QStringLiteral("label-preview: %1").arg(QString::fromUtf8(e.what())));
    return 1;
  }
}
