#pragma once
// Pallets and shelves of the station: the pallet of the order item with its programmed quantity,
// closing and reopening, the pallet label, and the shelf slot each box of a product takes.
#include "labels/etiqueta.h"
#include "platform/db/query.h"

#include <QString>
#include <QVariant>

namespace station {

class TF_ImpressaoEtiquetas;
class PainelPallet;

class PalletsPrateleiras {
 public:
  // Builds the pallet panel; the screen places it (and owns it from then on, its controls taking
  // their place in the tab order where it is placed).
  explicit PalletsPrateleiras(TF_ImpressaoEtiquetas& tela);

  PainelPallet& painel() { return *painel_; }

  // After the order dataset opens or the order box picks another order: pallet mode for the
  // item of the order's current row (the pallet panel, the "Etq. Pallet" button).
  void regraPallet();
  // The order item the pallet rule last looked at (0 when none).
  double itemDaRegra() const { return itemDaRegra_; }
  void VerificaPrateleira();
  // Before a single box: closes a full pallet, prints its label and opens the next.
  void palletAntesDaCaixa();
  void b_palletClick();
  void b_reabrirpalletClick();
  // The function keys of the panel's buttons: F4 closes the pallet, F6 reopens the previous one
  // (each only while its button is shown and enabled).
  void teclaEncerrar();
  void teclaReabrir();
  // "Etq. Pallet": a second copy of the current pallet's label.
  void btnEtqPalletClick();
  // The pallet of the box in the label record, when the item prints pallets.
  void palletEtiqueta(labels::TEtiqueta& etiqueta);

  // Named operations for the other workflows (the reversal reopens pallets and reprints them).
  // The current item prints pallet labels (pallet mode).
  bool modoPallet() const { return modo_; }
  // Reopens the current pallet (Q_BuscaPallet) with its after-open rules; during a reversal an
  // emptied current pallet gives way to the previous one while that one is below its programme.
  void atualizaPallet();
  // Reopens Q_BuscaPallet only (counters, reopen offer, automatic close of a full pallet): the
  // refresh after a reversal of any box, which never reopens a previous pallet.
  void atualizaBuscaPallet();
  // Prints the pallet label of the given pallet through the label job.
  void ImprimeEtiquetaPallet(const QVariant& idPallet);

  // Shows or hides pallet mode and refreshes (or opens) the current pallet.
  void habilitarPallet(bool ativo);
  // Opens a pallet for the item and returns its id.
  double CriaPallet(const QString& codigoProduto, double codigoAlmoxarifado, double idItemTabelaPcp);
  // Addressing and closing. True when this station closed it (false: it was closed already).
  bool ConcluirPallet(double idPallet);
  // The after-open of Q_BuscaPallet: counters, reopen offer, automatic close.
  void Q_BuscaPalletAfterOpen();

  double nId_PalletAnterior() const { return anterior_; }

  db::Query Q_BuscaPallet;
  db::Query Q_BuscaPalletAnterior;
  db::Query Q_LayoutPallet;

 private:
  // The pallet settings of the order item in force, taken when pallet mode was switched on.
  struct Item {
    double idItemTabelaPcp = 0;
    QString unidade;              // "Cx" or "Kg"
    double programado = 0;
    bool distinto = false;
    bool enderecar = false;
    QVariant idEndereco;
    double codigoAlmoxarifado = 0;
  };
  void abrirBuscaPallet();
  // Looks up the previous pallet of `idPallet`; false when there is none.
  bool buscaAnterior(double idPallet, double* id, double* produzido);
  void oferecerAnterior(double id);
  void esconderReabrir();
  QString formatar(double valor) const;
  double almoxarifadoNovoPallet();
  bool produtoInformado() const;

  TF_ImpressaoEtiquetas& tela_;
  PainelPallet* painel_;        // placed on the screen, which owns it
  bool modo_ = false;
  Item item_;
  double anterior_ = 0;         // nId_PalletAnterior
  double itemDaRegra_ = 0;
  int geracao_ = 0;             // refreshes started; a nested one supersedes the outer
};

}  // namespace station
