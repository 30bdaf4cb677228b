/*
 * Holds the pallet queries and the statements that move a pallet between 'I' (open), 'C' (closed)
 * and 'E' (discarded). Opening, closing and discarding run through transacao, which joins the
 * caller's transaction or makes its own. Steps that change which pallet of an item is open lock
 * the item's row first, while closing relies on the state condition in its UPDATE. Reopening by
 * reabrir differs from the rest, as its block commits by itself.
 */
#include "station/pallets/pallet_banco.h"

#include "labels/pallet_caixa.h"
#include "platform/db/connection.h"

namespace station::pallet {

namespace {

// Runs `corpo` in a write transaction of its own (or in the caller's when one is open).
template <class F>
auto transacao(db::Connection& c, F corpo) {
  // With a transaction already open, commit and rollback are left to the caller, who learns of a
  // failure through the exception thrown on.
  const bool propria = !c.inTransaction();
  if (propria) c.begin();
  try {
    // The body must return a value. A false result is no failure: the transaction is still
    // committed, so a body has to return false before it changes anything.
    auto r = corpo();
    if (propria) c.commit();
    return r;
  } catch (...) {
    if (propria) c.rollback();
    throw;
  }
}

// The row of the pallet's order item, locked until the transaction ends: changing which pallet of
// an item is open waits for, and is waited on by, a station choosing the item's pallet
// (labels::InserePallet, labels::PalletDaCaixa lock the same row first).
void travaItemDoPallet(db::Connection& c, double idPallet) {
  const QVariant item = c.selectValue(QStringLiteral("SELECT /*PRG# 4902*/ ID_ITEM_TABELA_PCP FROM ZENTA_PCP.PALLET"
                                                     " WHERE ID_PALLET = :ID_PALLET"),
                                      {{QStringLiteral("ID_PALLET"), idPallet}});
  // Without an item there is no row to lock, and the caller goes on unlocked.
  if (!db::isNull(item)) labels::TravaItem(c, db::toFloat(item), "/*PRG# 4902*/");
}

}  // namespace

// The balance is programme minus production, counted in boxes for unit 'C' and in weight
// otherwise: 40 programmed and 38 boxes give 2, 41 boxes give -1. NVL turns the empty sum of a new
// pallet into 0, so its balance is the whole programme.
QString sqlBuscaPallet() {
  return QStringLiteral(
      "SELECT /*PRG# 4902*/ X.ID_PALLET, X.SITUACAO, X.QUANTIDADE_PROGRAMADA, X.UNIDADE_PRODUZIDA_PALLET,"
      " X.QUANTIDADE_PRODUZIDA, X.QUANTIDADE_PROGRAMADA - X.QUANTIDADE_PRODUZIDA SALDO"
      " FROM (SELECT P.ID_PALLET, P.SITUACAO, NVL(I.QUANTIDADE_PRODUZIDA_PALLET, 0) QUANTIDADE_PROGRAMADA,"
      "   I.UNIDADE_PRODUZIDA_PALLET,"
      "   NVL((SELECT CASE WHEN I.UNIDADE_PRODUZIDA_PALLET = 'C' THEN COUNT(1) ELSE SUM(LE.PESO) END"
      "     FROM ZENTA_PCP.LOTE_ENTRADA LE WHERE LE.ID_PALLET = P.ID_PALLET"
      "     AND LE.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP), 0) QUANTIDADE_PRODUZIDA"
      "   FROM ZENTA_PCP.PALLET P JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP"
      "   WHERE P.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND P.SITUACAO = 'I' AND P.ORIGEM = 'P'"
      "   AND (NVL(I.PALLET_DISTINTO, 0) <> 1 OR P.NOME_TERMINAL = :NOME_TERMINAL)) X"
      " ORDER BY X.ID_PALLET");
}

// Closed pallets qualify as well as open ones; just 'E' is left out. When no pallet matches, the
// inner select is null and the query returns no row.
QString sqlBuscaPalletAnterior() {
  return QStringLiteral(
      "SELECT /*PRG# 4902*/ P.ID_PALLET,"
      " NVL((SELECT CASE WHEN :UNIDADE = 'Cx' THEN COUNT(1) ELSE SUM(LE.PESO) END"
      "   FROM ZENTA_PCP.LOTE_ENTRADA LE WHERE LE.ID_PALLET = P.ID_PALLET), 0) QUANTIDADE_PRODUZIDA"
      " FROM ZENTA_PCP.PALLET P"
      " WHERE P.ID_PALLET = (SELECT A.ID_PALLET FROM ZENTA_PCP.PALLET A"
      "   WHERE A.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND A.ID_PALLET < :ID_PALLET AND A.ORIGEM = 'P'"
      "   AND A.SITUACAO <> 'E' AND (:PALLET_DISTINTO <> 1 OR A.NOME_TERMINAL = :NOME_TERMINAL)"
      "   ORDER BY A.ID_PALLET DESC FETCH FIRST 1 ROWS ONLY)");
}

// The LEFT JOIN keeps the company's row when no layout is set, so the caller can tell a missing
// layout from an inactive one.
QString sqlLayoutPallet() {
  return QStringLiteral(
      "SELECT /*PRG# 4902*/ PR.LAYOUT_PALLET_HOMOGENEO, L.ATIVO FROM ZENTA_PCP.PARAMETROS PR"
      " LEFT JOIN ZENTA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = PR.LAYOUT_PALLET_HOMOGENEO"
      " WHERE PR.CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

double abrir(db::Connection& c, double idPallet, const NovoPallet& n) {
  // The row goes in only while the item (or this station) has no open pallet, looked at with the
  // item's row locked: two stations that open at the same moment open one pallet.
  labels::TPalletItem item;
  item.idItemTabelaPcp = n.idItemTabelaPcp;
  item.distinto = n.palletDistinto;
  item.nomeTerminal = n.nomeTerminal;
  item.sequencialProduto = n.sequencialProduto;
  item.codigoAlmoxarifado = n.codigoAlmoxarifado;
  item.desmontarAutomatico = n.desmontarAutomatico;
  // The result is not used; the select below tells which pallet is open, whether this call
  // inserted it or not.
  transacao(c, [&] { return labels::InserePallet(c, idPallet, item, true); });
  const db::Rows r = c.select(
      QStringLiteral("SELECT /*PRG# 4902*/ MIN(A.ID_PALLET) FROM ZENTA_PCP.PALLET A"
                     " WHERE A.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND A.SITUACAO = 'I' AND A.ORIGEM = 'P'"
                     " AND (:PALLET_DISTINTO <> 1 OR A.NOME_TERMINAL = :NOME_TERMINAL)"),
      {{QStringLiteral("ID_ITEM_TABELA_PCP"), n.idItemTabelaPcp},
       {QStringLiteral("NOME_TERMINAL"), n.nomeTerminal},
       {QStringLiteral("PALLET_DISTINTO"), n.palletDistinto ? 1 : 0}});
  // MIN gives one row even with no match, hence the null test. If stations bring the numbers 501
  // and 502 and 501 goes in first, both read 501 here.
  if (r.empty() || db::isNull(r.rows[0][0])) return idPallet;
  return db::toFloat(r.rows[0][0]);
}

bool concluir(db::Connection& c, double idPallet, const QVariant& idEndereco, const QVariant& idCamara) {
  return transacao(c, [&] {
    // The state test inside the UPDATE decides between stations: the second one waits for the row,
    // finds it no longer 'I' and changes 0 rows.
    const int n = c.execute(QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.PALLET SET SITUACAO = 'C'"
                                           " WHERE ID_PALLET = :ID_PALLET AND SITUACAO = 'I'"),
                            {{QStringLiteral("ID_PALLET"), idPallet}});
    if (n != 1) return false;
    // isValid and not isNull: a typed null address is valid and still reaches the allocation
    // procedure, while a default QVariant skips it. If the procedure fails, the exception undoes
    // the closing too when the transaction is this call's own.
    if (idEndereco.isValid())
      c.execute(QStringLiteral("BEGIN zenta_pcp.pkg_pallet.alocar_pallet(:id_pallet, :id_endereco, :id_camara); END;"),
                {{QStringLiteral("id_pallet"), idPallet},
                 {QStringLiteral("id_endereco"), idEndereco},
                 {QStringLiteral("id_camara"), idCamara}});
    return true;
  });
}

bool reabrirAnterior(db::Connection& c, double idAtual, double idAnterior) {
  return transacao(c, [&] {
    // Locked before the first UPDATE, so no station can choose or open a pallet of the item
    // between the discard and the reopening.
    travaItemDoPallet(c, idAtual);
    // Emptiness is tested in the same statement that discards, and the discard comes first: when
    // it changes 0 rows, the previous pallet has not been touched.
    const int n = c.execute(
        QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.PALLET SET SITUACAO = 'E' WHERE ID_PALLET = :ID_PALLET"
                       " AND SITUACAO = 'I' AND NOT EXISTS (SELECT 1 FROM ZENTA_PCP.LOTE_ENTRADA LE"
                       "   WHERE LE.ID_PALLET = :ID_PALLET)"),
        {{QStringLiteral("ID_PALLET"), idAtual}});
    if (n != 1) return false;
    c.execute(QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.PALLET SET SITUACAO = 'I' WHERE ID_PALLET = :ID_PALLET"),
              {{QStringLiteral("ID_PALLET"), idAnterior}});
    return true;
  });
}

void reabrir(db::Connection& c, double idPallet) {
  // Committed at once, also a transaction the caller has open (the block commits it), with the
  // item locked until then.
  const bool propria = !c.inTransaction();
  if (propria) c.begin();
  try {
    travaItemDoPallet(c, idPallet);
    c.execute(QStringLiteral("BEGIN UPDATE /*PRG# 4902*/ ZENTA_PCP.PALLET SET SITUACAO = 'I' WHERE ID_PALLET = :ID_PALLET;"
                             " COMMIT; END;"),
              {{QStringLiteral("ID_PALLET"), idPallet}});
    if (propria) c.commit();
  } catch (...) {
    // The COMMIT in the block may already have ended the transaction, so it is rolled back only if
    // still open.
    if (propria && c.inTransaction()) c.rollback();
    throw;
  }
}

}  // namespace station::pallet
