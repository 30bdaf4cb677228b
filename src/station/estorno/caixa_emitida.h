#pragma once
// An issued box as the reversal and the reprints read it (`Q_Produto`: the entry with its
// product, order item, programme, production lot and layouts), and the statements that reverse
// it. Plain database code, no widgets: the station's workflows and the benchmarks use it.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
}

namespace station {

struct CaixaEmitida {
  bool encontrada = false;
  QString numeroCaixa;
  QVariant idLoteEntrada;
  QVariant idLoteAnterior;
  QVariant idTabelaPcp;
  QVariant idItemTabelaPcp;
  QVariant idItemPedidoLote;
  QVariant idPallet;
  QVariant idLinhaProducao;
  QVariant idLayoutExp;             // the item's layout, else the material's
  QVariant idLayoutExpSecundario;
  QVariant idIdioma;
  QVariant ativo;                   // of the item's layout, else of the material's
  QString origem;                   // the programme's origin, else the production lot's
  QString codigoProduto;
  QVariant qtdeMinPecas;
  QVariant qtdeMaxPecas;
  int segundaVia = 0;
  int estorno = 0;
  int reprocessamento = 0;
  int expedido = 0;
  bool possuiPreEtiqueta = false;   // an automatic-production row points at the box
  bool utilizaPrePesagem = false;

  // The layout of the box is switched off (a box without any layout is not).
  bool layoutInativo() const;
};

QStringList sqlProdutoCaixa();
// The box by its number; with `idLoteEntrada` (the entry a form looked up and showed) only that
// entry of the number.
CaixaEmitida lerCaixaEmitida(db::Database& database, const QString& numeroCaixa, const QVariant& idLoteEntrada = {});

// The steps of a reversal.
struct PassosEstorno {
  QVariant idLoteEntrada;
  QVariant idMotivoEstorno;                 // null when none
  bool desvincularProducaoAutomatica = false;
  QString descricaoMotivo;                  // for the automatic-production row's message
};

// Reverses the box, each step its own statement, in this order: the shelf slot is freed, the
// production-process records are deleted, the automatic-production row is unlinked (when asked),
// the internal labels are unlinked, and the database package reverses the entry. The package
// decides last: a box reversed or shipped meanwhile (by another station, or by shipping) makes
// it raise its error, and the unlinking statements change nothing for such a box, so a box is
// reversed at most once and a shipped box keeps its links.
void executarEstorno(db::Database& database, const PassosEstorno& passos);

// The pallet of a box for the pallet question: its state and number of boxes.
struct PalletCaixa {
  bool existe = false;
  QVariant idPallet;
  QString situacao;
  qint64 caixas = 0;
};
PalletCaixa lerPalletCaixa(db::Database& database, const QVariant& idLoteEntrada);

}  // namespace station
