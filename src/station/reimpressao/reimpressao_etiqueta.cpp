#include "station/reimpressao/reimpressao_etiqueta.h"

#include "station/controles.h"

namespace station {

ReimpressaoEtiqueta::ReimpressaoEtiqueta(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void ReimpressaoEtiqueta::B_SegundaViaClick() {}

void ReimpressaoEtiqueta::B_UltimaEtiquetaClick() {}

bool ReimpressaoEtiqueta::reimprimirCaixa(const QString& numeroCaixa) {
  (void)numeroCaixa;
  return false;
}

}  // namespace station
