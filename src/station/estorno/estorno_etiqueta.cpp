#include "station/estorno/estorno_etiqueta.h"

#include "station/controles.h"

namespace station {

EstornoEtiqueta::EstornoEtiqueta(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void EstornoEtiqueta::B_EstornoClick() {}

void EstornoEtiqueta::b_EstornaUltimaEtiquetaClick() {}

bool EstornoEtiqueta::estornarCaixa(const QString& numeroCaixa) {
  (void)numeroCaixa;
  return false;
}

}  // namespace station
