#pragma once
// The places where the station screen hands over to the workflows that live beside it: production
// lots and slaughter lots, pallets and shelves, reversal, second copy and last-label reprint,
// pre-labels and internal labels, production stops, quantity labels and the production balance,
// printer graphics. The screen calls these at the moments its own flows name; a workflow class
// overrides the operations it owns and the station installs it with setGanchos().
//
// The defaults are the behaviour of a station where the workflow has nothing to do: panels stay
// hidden, nothing is read, and a check that belongs to the workflow lets the box pass.
#include "labels/etiqueta.h"

#include <QString>
#include <QVariant>

namespace station {

class TF_ImpressaoEtiquetas;

class GanchosEstacao {
 public:
  virtual ~GanchosEstacao() = default;

  // Production lots and slaughter lots.
  virtual void BuscaLote(TF_ImpressaoEtiquetas& tela);                // lot in force for the user
  virtual void regraPainelLoteAbate(TF_ImpressaoEtiquetas& tela);     // panel rule and grid reset
  virtual void entradaLoteAbateF3(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void b_confirmaLoteClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void B_LoteClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void navegarGradeLote(TF_ImpressaoEtiquetas& tela, int tecla) { (void)tela, (void)tecla; }
  // The slaughter lots of the box are ready (false refuses the box; the hook shows the message).
  virtual bool lotesAbateProntos(TF_ImpressaoEtiquetas& tela) { (void)tela; return true; }
  virtual void AdrockSpinEdit1Exit(TF_ImpressaoEtiquetas& tela) { (void)tela; }   // piece range
  // The slaughter lots of the box into the label record (with the panel shown).
  virtual void lotesAbateEtiqueta(TF_ImpressaoEtiquetas& tela, labels::TEtiqueta& etiqueta) { (void)tela, (void)etiqueta; }

  // Pallets and shelves.
  virtual void regraPallet(TF_ImpressaoEtiquetas& tela);              // after the order dataset opens
  virtual void VerificaPrateleira(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  // Before a single box: closes a full pallet, prints its label and opens the next.
  virtual void palletAntesDaCaixa(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void b_palletClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void b_reabrirpalletClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void btnEtqPalletClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  // The pallet of the box in the label record (pallet query and id), when the item prints pallets.
  virtual void palletEtiqueta(TF_ImpressaoEtiquetas& tela, labels::TEtiqueta& etiqueta) { (void)tela, (void)etiqueta; }

  // Reversal, second copy, last label.
  virtual void B_EstornoClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void b_EstornaUltimaEtiquetaClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void B_SegundaViaClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void B_UltimaEtiquetaClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }

  // Pre-labels and internal labels.
  virtual void btnLerPreEtiquetaClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  // F3 outside the slaughter-lot panel: true when the internal-label reading took over.
  virtual bool leituraEtiquetasInternasF3(TF_ImpressaoEtiquetas& tela) { (void)tela; return false; }
  virtual void iniciarLeituraEtiquetasInternas(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void esquecerEtiquetasInternas(TF_ImpressaoEtiquetas& tela);

  // Production stops.
  virtual void gerenciarParada(TF_ImpressaoEtiquetas& tela, const QString& origem, const QVariant& idLinha) {
    (void)tela, (void)origem, (void)idLinha;
  }
  virtual void atualizaLinhaProducao(TF_ImpressaoEtiquetas& tela, const QVariant& idLinha) { (void)tela, (void)idLinha; }
  virtual void setIdTabelaPCP(TF_ImpressaoEtiquetas& tela, const QVariant& idTabelaPcp) { (void)tela, (void)idTabelaPcp; }
  virtual void atividadeOperador(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void b_pararClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }

  // Quantity labels and production balance.
  // Shows the quantity-label dialog modally (it prints the requested labels through
  // ImprimeEtiqueta). False when the workflow is not present: the screen then issues one box.
  virtual bool etiquetasQuantidade(TF_ImpressaoEtiquetas& tela) { (void)tela; return false; }
  virtual void fecharEtiquetasQuantidade(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void B_SaldoProducaoClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  // The quantity dialog's gauge and status bar in the label record (quantity-label mode).
  virtual void progressoEtiqueta(TF_ImpressaoEtiquetas& tela, labels::TEtiqueta& etiqueta) { (void)tela, (void)etiqueta; }

  // Printer graphics.
  virtual void reabrirGRF(TF_ImpressaoEtiquetas& tela) { (void)tela; }
  virtual void btnCarregarGRFClick(TF_ImpressaoEtiquetas& tela) { (void)tela; }
};

}  // namespace station
