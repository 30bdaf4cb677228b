#include "station/leituras/leituras_etiqueta.h"

#include "station/controles.h"

namespace station {

LeiturasEtiqueta::LeiturasEtiqueta(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void LeiturasEtiqueta::btnLerPreEtiquetaClick() {}

bool LeiturasEtiqueta::leituraEtiquetasInternasF3() { return false; }

void LeiturasEtiqueta::iniciarLeituraEtiquetasInternas() {}

void LeiturasEtiqueta::esquecerEtiquetasInternas() {
  tela_.estado.etiquetasInternasLidas.clear();
  tela_.estado.produtoPrimeiraEtiquetaInterna.clear();
}

}  // namespace station
