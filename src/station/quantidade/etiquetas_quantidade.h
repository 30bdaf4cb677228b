#pragma once
// Quantity labels ("Múltiplas Etiquetas") and the production balance window.
#include "labels/etiqueta.h"

namespace station {

class TF_ImpressaoEtiquetas;

class EtiquetasQuantidade {
 public:
  explicit EtiquetasQuantidade(TF_ImpressaoEtiquetas& tela);

  // Shows the quantity-label dialog modally (it prints the requested labels through
  // ImprimeEtiqueta). False when no dialog was shown: the screen then issues one box.
  bool etiquetasQuantidade();
  void fecharEtiquetasQuantidade();
  void B_SaldoProducaoClick();
  // The quantity dialog's gauge and status bar in the label record (quantity-label mode).
  void progressoEtiqueta(labels::TEtiqueta& etiqueta);

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
