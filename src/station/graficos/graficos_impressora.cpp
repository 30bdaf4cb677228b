#include "station/graficos/graficos_impressora.h"

#include "station/controles.h"

namespace station {

GraficosImpressora::GraficosImpressora(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void GraficosImpressora::reabrirGRF() {}

void GraficosImpressora::btnCarregarGRFClick() {}

}  // namespace station
