#include "station/graficos/graficos_impressora.h"

#include "labels/grf_pacotes.h"
#include "station/controles.h"

namespace station {

GraficosImpressora::GraficosImpressora(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void GraficosImpressora::reabrirGRF() {
  QVariant ordem = tela_.ordemSelecionada();
  if (db::toFloat(ordem) <= 0 && tela_.Q_OrdemProducao.active() && !tela_.Q_OrdemProducao.isEmpty())
    ordem = tela_.Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
  if (db::toFloat(ordem) <= 0) return;
  if (Q_GRF_.Abre(ordem, tela_.codigoEmpresa())) tela_.btnCarregarGRF->setVisible(true);
}

void GraficosImpressora::btnCarregarGRFClick() { labels::CarregarGRF(Q_GRF_, &tela_, mostraPacotes); }

}  // namespace station
