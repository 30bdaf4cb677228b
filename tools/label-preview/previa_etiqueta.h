#pragma once
// Label previews for the plant's label designers: a layout of the plant database drawn for a box
// or a pallet, as the label job would print it, without printing and without writing anything.
//
//   previa::Pedido pedido;
//   pedido.numeroCaixa = "000000001007";                  // or pedido.idPallet = 12
//   zpl::GraphicStore graficos;
//   for (const previa::Previa& p : previa::desenha(pedido, graficos)) ... p.desenho.labels ...
//
// The label record is rebuilt from the box's production entry (or from the pallet), and the
// layout's data query runs with the label job's own code (the parameter list of template layouts,
// the formatting SELECT of field-table layouts), on the library's database component
// (host::dataBase()). Nothing is sent, no layout use is stamped, no sequence is drawn.
//
// Values the station holds only while it issues a box (the badge, the factory code of the bar
// code, the customer, the hook, the carcass side, the traceability text) are not kept with the
// box: layouts that use them are drawn with them empty.
#include "labels/etiqueta.h"
#include "labels/render/zpl_render.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <vector>

namespace previa {

class ErroPrevia : public std::runtime_error {
 public:
  explicit ErroPrevia(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

struct Pedido {
  QString numeroCaixa;                 // a box (ZENTA_PCP.LOTE_ENTRADA.NUMERO_CAIXA)
  QVariant idPallet;                   // or a pallet (ZENTA_PCP.PALLET.ID_PALLET)
  std::optional<double> idLayout;      // empty: the box's layout (its item's, else its material's)
                                       // or the pallet's (its item's, else the company's default)
  QStringList resolucoes;              // "1", "2", "3"; empty: each one the layout has a template for
  int dpiLayoutCampos = 203;           // field-table layouts hold no resolution of their own
};

struct Previa {
  double idLayout = 0;
  QString resolucao;                   // "1", "2", "3"; empty for a field-table layout
  int dpi = 203;
  QByteArray zpl;                      // the bytes the label job would send
  zpl::Rendering desenho;
  QStringList avisos;                  // about the layout itself (inactive, ...)
};

// The label record of an issued box, as a reprint of it would print it.
labels::TEtiqueta registroDaCaixa(const QString& numeroCaixa);
// The label record of a pallet label.
labels::TEtiqueta registroDoPallet(const QVariant& idPallet);

// The layout of the request: the one given, else the box's or the pallet's.
double layoutDoPedido(const Pedido& pedido, const labels::TEtiqueta& registro);

// Draws the request. Graphics of the packages linked to the layout are put in `graficos` first,
// as the station's "Carregar GRF" sends them to the printer. Throws ErroPrevia (no such box,
// pallet or layout; the layout's own errors with the label job's texts) and zpl::RenderError.
std::vector<Previa> desenha(const Pedido& pedido, zpl::GraphicStore& graficos);

// Puts the GRF files of the packages linked to layout `idLayout` into `graficos`; returns their
// names.
QStringList carregaGraficosDoLayout(double idLayout, zpl::GraphicStore& graficos);

// "layout2-caixa000000001007-203dpi.png": a picture's file name for a preview.
QString nomeArquivo(const Pedido& pedido, const Previa& previa, int etiqueta);

}  // namespace previa
