#pragma once
// Second copy of a label (F10) and the reprint of the station's last label (F8).
#include "labels/etiqueta.h"

#include <QString>
#include <QVariant>

namespace station {

class TF_ImpressaoEtiquetas;
struct CaixaEmitida;

class ReimpressaoEtiqueta {
 public:
  explicit ReimpressaoEtiqueta(TF_ImpressaoEtiquetas& tela);

  void B_SegundaViaClick();
  void B_UltimaEtiquetaClick();

  // Named operation for the other workflows: prints the label of an existing box that never got
  // its label from its recorded entry, as the last-label reprint does (no new entry, weights
  // unchanged), but as the box's first label: no second copy is recorded. True when the label
  // job was started.
  bool reimprimirCaixa(const QString& numeroCaixa);
  // The release of a reprint, as for the last-label reprint: the password dialog with the
  // station's user offered, and the person who confirms needs PERMITE_REIMPRESSAO_ETIQUETAS.
  // False (after the permission message) when not released.
  bool liberarReimpressao();

  // The label record that prints an existing box again: nothing recorded, nothing validated,
  // the box marked as copied. `motivoSegundaVia` is the second-copy reason (null for a reprint).
  labels::TEtiqueta registroReimpressao(const CaixaEmitida& caixa, const QVariant& motivoSegundaVia, bool segundaVia);
  // The box of the last label of this workstation (`Q_UltimaEtiqueta`); empty when none.
  QString ultimaEtiqueta();
  // The employee permission of the person who confirmed the password (1 = allowed).
  static bool permissaoFuncionario(const QString& usuario, const QString& coluna);
  // PERMITE_REIMPRESSAO_ETIQUETAS of `usuario`; without it the permission message is shown.
  static bool permissaoReimpressao(const QString& usuario);

 private:
  void restaurarPosEmissao();   // action buttons back, product entry disabled, print-confirm rule
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
