#pragma once
// Pallets as boxes are recorded: opening a pallet row for an order item, and the pallet a box goes
// on, decided inside the transaction that records the box so that stations packing one item at
// the same time never put more boxes on a pallet than it is programmed for.
#include "labels/etiqueta.h"

namespace db {
class Connection;
}

namespace labels {

inline const QString SequenciaPallet = QStringLiteral("ZENTA_PCP.SQ_PALLET");

// Locks the order item's row until the transaction ends (SELECT ... FOR UPDATE). Whatever decides
// or changes which pallet of an item is open waits here first and reads the pallets only once it
// holds the item, so stations choose one after another and each sees the pallet the one before
// it opened; a program of the ERP that holds the item's row holds the stations as well. The item
// is always locked before any of its pallets, so two stations never wait on each other. (On a
// plant file the write transaction already lets one connection through at a time.)
void TravaItem(db::Connection& c, double idItem, const char* programa = "/*PRG# 4902*/");

// Inserts the open pallet `idPallet` ('I', origin 'P') of `item` with the values the station
// writes. With `soSeNenhumAberto` the row goes in only while the item (this workstation, for
// distinct pallets) has no open pallet: the item's row is locked first (as PalletDaCaixa does),
// so two stations opening at once open one pallet. Returns the rows inserted (0 or 1). Runs in
// the caller's transaction, or in one of its own; `programa` is the statement's program tag.
int InserePallet(db::Connection& c, double idPallet, const TPalletItem& item, bool soSeNenhumAberto,
                 const char* programa = "/*PRG# 4902*/");

// The pallet the box of `etiqueta` goes on, in the caller's open transaction: the record's pallet
// while it is open, of the item (and workstation, for distinct pallets) and below its programmed
// quantity; else the item's next such open pallet, oldest first; else a pallet opened for the item
// (its key drawn from SequenciaPallet). The item's row is locked before any pallet is read, and
// every pallet looked at is locked too, until the transaction ends: a second station recording a
// box for the item waits, then counts this box and finds the pallet this one opened.
double PalletDaCaixa(db::Connection& c, const TEtiqueta& etiqueta);

}  // namespace labels
