#include "station/quantidade/etiquetas_quantidade.h"

#include "station/controles.h"

namespace station {

EtiquetasQuantidade::EtiquetasQuantidade(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

bool EtiquetasQuantidade::etiquetasQuantidade() { return false; }

void EtiquetasQuantidade::fecharEtiquetasQuantidade() {}

void EtiquetasQuantidade::B_SaldoProducaoClick() {}

void EtiquetasQuantidade::progressoEtiqueta(labels::TEtiqueta& etiqueta) { (void)etiqueta; }

}  // namespace station
