#include "station/pallets/pallets_prateleiras.h"

#include "station/controles.h"

namespace station {

PalletsPrateleiras::PalletsPrateleiras(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void PalletsPrateleiras::regraPallet() {
  tela_.PnlPallet->setVisible(false);
  tela_.btnEtqPallet->setVisible(false);
}

void PalletsPrateleiras::VerificaPrateleira() {}

void PalletsPrateleiras::palletAntesDaCaixa() {}

void PalletsPrateleiras::b_palletClick() {}

void PalletsPrateleiras::b_reabrirpalletClick() {}

void PalletsPrateleiras::btnEtqPalletClick() {}

void PalletsPrateleiras::palletEtiqueta(labels::TEtiqueta& etiqueta) { (void)etiqueta; }

bool PalletsPrateleiras::modoPallet() const { return false; }

void PalletsPrateleiras::atualizaPallet() {}

void PalletsPrateleiras::ImprimeEtiquetaPallet(const QVariant& idPallet) { (void)idPallet; }

}  // namespace station
