#pragma once
// The pallet statements of the station, on a plant connection: the current and previous pallet
// queries, opening, closing (once, whichever station gets there first), discarding an empty
// pallet for the previous one, and the automatic reopening of the previous pallet.
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace station::pallet {

// Q_BuscaPallet: the open pallets of an item (of this station when the item keeps distinct
// pallets), oldest first, with programmed and produced quantity and the balance.
QString sqlBuscaPallet();
// Q_BuscaPalletAnterior: the newest pallet of the item below the current one that was not
// discarded, with its produced quantity.
QString sqlBuscaPalletAnterior();
// Q_LayoutPallet: the company's default pallet layout and whether it is active.
QString sqlLayoutPallet();

struct NovoPallet {
  double sequencialProduto = 0;
  double codigoAlmoxarifado = 0;
  double desmontarAutomatico = 0;
  double idItemTabelaPcp = 0;
  QString nomeTerminal;
  bool palletDistinto = false;
};

// Opens a pallet for the item unless one is open already (for this station when distinct) and
// returns the pallet now open. Two stations that open at the same moment get the same pallet.
double abrir(db::Connection& c, double idPallet, const NovoPallet& novo);

// Closes the pallet when it is still open, and allocates it to the storage address in the same
// transaction when `idEndereco` is given. True when this call closed it; false when it was not
// open any more (another station closed it first).
bool concluir(db::Connection& c, double idPallet, const QVariant& idEndereco, const QVariant& idCamara);

// Discards the empty current pallet ('E') and reopens the previous one ('I') in one
// transaction. False (nothing changed) when the current pallet is no longer open or already
// holds boxes.
bool reabrirAnterior(db::Connection& c, double idAtual, double idAnterior);

// Reopens a pallet ('I').
void reabrir(db::Connection& c, double idPallet);

}  // namespace station::pallet
