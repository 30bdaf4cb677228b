#include "station/paradas/controle_paradas.h"

#include "station/controles.h"

namespace station {

ControleParadas::ControleParadas(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void ControleParadas::gerenciarParada(const QString& origem, const QVariant& idLinha) { (void)origem, (void)idLinha; }

void ControleParadas::atualizaLinhaProducao(const QVariant& idLinha) { (void)idLinha; }

void ControleParadas::setIdTabelaPCP(const QVariant& idTabelaPcp) { (void)idTabelaPcp; }

void ControleParadas::atividadeOperador() {}

void ControleParadas::b_pararClick() {}

}  // namespace station
