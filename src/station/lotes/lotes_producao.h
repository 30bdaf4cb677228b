#pragma once
// Production lots and slaughter lots of the station: the lot in force for the user and its
// parameters, the operator's lot change, the piece-quantity range, and the slaughter-lot panel
// whose rows go with each box.
#include "labels/etiqueta.h"

namespace station {

class TF_ImpressaoEtiquetas;

class LotesProducao {
 public:
  explicit LotesProducao(TF_ImpressaoEtiquetas& tela);

  // The lot in force: by the order item when the order has no programming date, else by the
  // station's operation; colours and the lot's parameters follow.
  void BuscaLote();
  // Shows or hides the slaughter-lot panel and the lot summary for the product and order.
  void regraPainelLoteAbate();
  // F3 inside the slaughter-lot panel.
  void entradaLoteAbateF3();
  void b_confirmaLoteClick();
  void B_LoteClick();
  // Arrow keys that move through the slaughter-lot grid.
  void navegarGradeLote(int tecla);
  // The slaughter lots of the box are ready (false refuses the box; the message is shown here).
  bool lotesAbateProntos();
  // Leaving "Peças (F3)": the piece range of the lot; ends with weighing active again.
  void AdrockSpinEdit1Exit();
  // The slaughter lots of the box into the label record (with the panel shown).
  void lotesAbateEtiqueta(labels::TEtiqueta& etiqueta);

 private:
  void CarregaParametroLote();
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
