#pragma once
// Pallets and shelves of the station: the pallet of the order item with its programmed quantity,
// closing and reopening, the pallet label, and the shelf slot each box of a product takes.
#include "labels/etiqueta.h"

#include <QVariant>

namespace station {

class TF_ImpressaoEtiquetas;

class PalletsPrateleiras {
 public:
  explicit PalletsPrateleiras(TF_ImpressaoEtiquetas& tela);

  // After the order dataset opens: pallet panel and button for the item.
  void regraPallet();
  void VerificaPrateleira();
  // Before a single box: closes a full pallet, prints its label and opens the next.
  void palletAntesDaCaixa();
  void b_palletClick();          // F4
  void b_reabrirpalletClick();   // F6
  void btnEtqPalletClick();
  // The pallet of the box in the label record, when the item prints pallets.
  void palletEtiqueta(labels::TEtiqueta& etiqueta);

  // Named operations for the other workflows (the reversal reopens pallets and reprints them).
  // The current item prints pallet labels (pallet mode).
  bool modoPallet() const;
  // Reopens the current pallet (Q_BuscaPallet) with its after-open rules.
  void atualizaPallet();
  // Prints the pallet label of the given pallet through the label job.
  void ImprimeEtiquetaPallet(const QVariant& idPallet);

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
