/*
 * Chooses or opens the pallet for a box by locking in a fixed order: first the order item's row,
 * then each pallet looked at. PalletDaCaixa tries the record's pallet, then the item's other open
 * ones, and inserts a new one when none has room. InserePallet shares the same insert but can make
 * it depend on no pallet being open. The locks last until the transaction ends, so the caller must
 * record the box in that same transaction.
 */
#include "labels/pallet_caixa.h"

#include "platform/db/connection.h"

namespace labels {

namespace {

// These values decide which pallets count as the item's own. With PALLET_DISTINTO at 0 the
// terminal test in the statements is true for every pallet; at 1 only this terminal's pallets
// match.
db::Params doItem(const TPalletItem& item) {
  return {{QStringLiteral("ID_ITEM_TABELA_PCP"), item.idItemTabelaPcp},
          {QStringLiteral("NOME_TERMINAL"), item.nomeTerminal},
          {QStringLiteral("PALLET_DISTINTO"), item.distinto ? 1 : 0}};
}

}  // namespace

void TravaItem(db::Connection& c, double idItem, const char* programa) {
  // The select is run for its lock alone; the returned key is not used.
  c.select(QStringLiteral("SELECT %1 ID_ITEM_TABELA_PCP FROM ZENTA_PCP.ITEM_TABELA_PCP"
                          " WHERE ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP FOR UPDATE")
               .arg(QString::fromLatin1(programa)),
           {{QStringLiteral("ID_ITEM_TABELA_PCP"), idItem}});
}

namespace {

int insere(db::Connection& c, double idPallet, const TPalletItem& item, bool soSeNenhumAberto, const char* programa) {
  db::Params p = doItem(item);
  p[QStringLiteral("ID_PALLET")] = idPallet;
  p[QStringLiteral("SEQUENCIAL_PRODUTO")] = item.sequencialProduto;
  p[QStringLiteral("CODIGO_ALMOXARIFADO")] = item.codigoAlmoxarifado;
  p[QStringLiteral("DESMONTAR_AUTOMATICO")] = item.desmontarAutomatico;
  p[QStringLiteral("SO_SE_NENHUM_ABERTO")] = soSeNenhumAberto ? 1 : 0;
  // The row comes from a SELECT on DUAL, so the condition and the insert are one statement. With
  // SO_SE_NENHUM_ABERTO at 0 the row always goes in; at 1 an open pallet makes the SELECT empty
  // and the count returned is 0.
  return c.execute(
      QStringLiteral("INSERT %1 INTO ZENTA_PCP.PALLET (ID_PALLET, SEQUENCIAL_PRODUTO, DATA_ABERTURA,"
          "  USUARIO_ABERTURA, SITUACAO, CODIGO_ALMOXARIFADO, CODIGO_CLIENTE, ID_CAMARA, ID_ORDEM_VENDA,"
          "  ID_DESTINO_ABATE, DESMONTAR_AUTOMATICO, TIPO, TARA_PALLET, TARA_RACK, TARA_STRECH,"
          "  TARA_CANTONEIRA, ID_ITEM_TABELA_PCP, ORIGEM, NOME_TERMINAL)"
          " SELECT :ID_PALLET, :SEQUENCIAL_PRODUTO, SYSDATE, TRIM(USER), 'I', :CODIGO_ALMOXARIFADO, NULL, NULL,"
          "  NULL, NULL, :DESMONTAR_AUTOMATICO, 'N', 0, 0, 0, 0, :ID_ITEM_TABELA_PCP, 'P', :NOME_TERMINAL"
          "  FROM DUAL WHERE :SO_SE_NENHUM_ABERTO = 0 OR NOT EXISTS (SELECT 1 FROM ZENTA_PCP.PALLET A"
          "   WHERE A.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND A.SITUACAO = 'I' AND A.ORIGEM = 'P'"
          "   AND (:PALLET_DISTINTO <> 1 OR A.NOME_TERMINAL = :NOME_TERMINAL))")
          .arg(QString::fromLatin1(programa)),
      p);
}

// Locks the pallet while it is an open pallet of the item (of this workstation for distinct
// pallets) and tells whether a box still fits: produced below programmed.
bool temLugar(db::Connection& c, double idPallet, const TPalletItem& item) {
  db::Params p = doItem(item);
  p[QStringLiteral("ID_PALLET")] = idPallet;
  // Setting SITUACAO to itself changes no data but locks the row and tests its state in one step.
  // A count other than 1 means the pallet was closed or belongs to another item or terminal.
  const int aberto = c.execute(
      QStringLiteral("UPDATE /*PRG #8214*/ ZENTA_PCP.PALLET SET SITUACAO = SITUACAO WHERE ID_PALLET = :ID_PALLET"
                     " AND SITUACAO = 'I' AND ORIGEM = 'P' AND ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"
                     " AND (:PALLET_DISTINTO <> 1 OR NOME_TERMINAL = :NOME_TERMINAL)"),
      p);
  if (aberto != 1) return false;
  // Without a programmed quantity the station closes the pallet at its next count: nothing to
  // check here.
  if (item.programado <= 0) return true;
  const double produzido = db::toFloat(c.selectValue(
      item.porCaixa ? QStringLiteral("SELECT /*PRG #8214*/ COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA"
                                     " WHERE ID_PALLET = :ID_PALLET AND ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP")
                    : QStringLiteral("SELECT /*PRG #8214*/ NVL(SUM(PESO), 0) FROM ZENTA_PCP.LOTE_ENTRADA"
                                     " WHERE ID_PALLET = :ID_PALLET AND ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
      {{QStringLiteral("ID_PALLET"), idPallet}, {QStringLiteral("ID_ITEM_TABELA_PCP"), item.idItemTabelaPcp}}));
  // With 40 boxes programmed, 39 recorded leaves room and 40 does not. By weight, 990 of 1000
  // still has room, whatever the next box weighs.
  return produzido < item.programado;
}

}  // namespace

int InserePallet(db::Connection& c, double idPallet, const TPalletItem& item, bool soSeNenhumAberto, const char* programa) {
  if (!soSeNenhumAberto) return insere(c, idPallet, item, false, programa);
  // "Only while none is open" holds only with the item locked from the look to the commit.
  const bool propria = !c.inTransaction();
  // Only a transaction begun here is committed or rolled back here; a caller's own stays open,
  // also on an error.
  if (propria) c.begin();
  try {
    TravaItem(c, item.idItemTabelaPcp, programa);
    const int n = insere(c, idPallet, item, true, programa);
    if (propria) c.commit();
    return n;
  } catch (...) {
    if (propria && c.inTransaction()) c.rollback();
    throw;
  }
}

double PalletDaCaixa(db::Connection& c, const TEtiqueta& e) {
  const TPalletItem& item = e.palletItem;
  TravaItem(c, item.idItemTabelaPcp, "/*PRG #8214*/");
  const double daCaixa = db::isNull(e.idPallet) ? 0 : db::toFloat(e.idPallet);
  if (daCaixa > 0 && temLugar(c, daCaixa, item)) return daCaixa;
  db::Params p = doItem(item);
  // The record's pallet was already refused above, so it is left out of the search; 0 stands for a
  // box without one.
  p[QStringLiteral("ID_PALLET")] = daCaixa;
  const db::Rows abertos = c.select(
      QStringLiteral("SELECT /*PRG #8214*/ ID_PALLET FROM ZENTA_PCP.PALLET WHERE ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"
                     " AND SITUACAO = 'I' AND ORIGEM = 'P' AND ID_PALLET <> :ID_PALLET"
                     " AND (:PALLET_DISTINTO <> 1 OR NOME_TERMINAL = :NOME_TERMINAL) ORDER BY ID_PALLET"),
      p);
  for (const auto& linha : abertos.rows) {
    const double id = db::toFloat(linha[0]);
    // The list was read without locking the pallets, so each one is locked and tested again before
    // it is chosen.
    if (temLugar(c, id, item)) return id;
  }
  const double novo = db::toFloat(c.selectValue(QStringLiteral("SELECT ") + SequenciaPallet + QStringLiteral(".NEXTVAL FROM DUAL")));
  // The insert is unconditional because full pallets may still be open, and the "none open"
  // condition would then refuse the new one. The item's lock already keeps other stations from
  // opening one at the same time.
  insere(c, novo, item, false, "/*PRG #8214*/");
  return novo;
}

}  // namespace labels
