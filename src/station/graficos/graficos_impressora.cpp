/*
 * Offers the upload of printer graphics for the order in use. The button starts hidden and appears
 * once the graphics query opens for that order; a click passes the same query to the upload
 * routine. A refresh that finds no order returns early and leaves the button as it was, so hiding
 * it takes a separate call.
 */
#include "station/graficos/graficos_impressora.h"

#include "labels/grf_pacotes.h"
#include "platform/db/database.h"
#include "host/error_form.h"
#include "station/tela/impressao_etiquetas.h"

#include <QToolButton>

namespace station {

GraficosImpressora::GraficosImpressora(TF_ImpressaoEtiquetas& tela) : tela_(tela) {
  btnCarregarGRF = new QToolButton(&tela);
  btnCarregarGRF->setObjectName(QStringLiteral("btnCarregarGRF"));
  btnCarregarGRF->setText(QStringLiteral("&Carregar GRF"));
  btnCarregarGRF->setVisible(false);
  QObject::connect(btnCarregarGRF, &QToolButton::clicked, &tela,
                   [this] { host::guarded([this] { btnCarregarGRFClick(); }); });
}

void GraficosImpressora::esconderBotao() { btnCarregarGRF->setVisible(false); }

void GraficosImpressora::reabrirGRF() {
  QVariant ordem = tela_.ordemSelecionada();
  // A selection that reads as zero or less falls back to the current row of the open order query.
  if (db::toFloat(ordem) <= 0 && tela_.Q_OrdemProducao.active() && !tela_.Q_OrdemProducao.isEmpty())
    ordem = tela_.Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
  if (db::toFloat(ordem) <= 0) return;
  if (Q_GRF_.Abre(ordem, tela_.codigoEmpresa())) btnCarregarGRF->setVisible(true);
}

void GraficosImpressora::btnCarregarGRFClick() { labels::CarregarGRF(Q_GRF_, &tela_, mostraPacotes); }

}  // namespace station
