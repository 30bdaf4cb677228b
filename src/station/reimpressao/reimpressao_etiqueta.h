#pragma once
// Second copy of a label (F10) and the reprint of the station's last label (F8).
#include <QString>

namespace station {

class TF_ImpressaoEtiquetas;

class ReimpressaoEtiqueta {
 public:
  explicit ReimpressaoEtiqueta(TF_ImpressaoEtiquetas& tela);

  void B_SegundaViaClick();
  void B_UltimaEtiquetaClick();

  // Named operation for the other workflows: prints the label of an existing box again from its
  // recorded entry, as the last-label reprint does (no new entry, weights unchanged). True when
  // the label job was started.
  bool reimprimirCaixa(const QString& numeroCaixa);

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
