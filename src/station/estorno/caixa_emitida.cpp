#include "station/estorno/caixa_emitida.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace station {

namespace {

// The box is still in production: not reversed (nor waiting for approval) and not shipped.
const char* kAindaReversivel =
    " AND EXISTS (SELECT 1 FROM ZENTA_PCP.LOTE_ENTRADA X WHERE X.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"
    " AND NVL(X.ESTORNO, 0) = 0 AND NVL(X.EXPEDIDO, 0) = 0)";

int inteiro(const db::Query& q, const char* campo) {
  const db::Field f = q.fieldByName(QString::fromLatin1(campo));
  return f.isNull() ? 0 : static_cast<int>(f.asInteger());
}

QVariant valor(const db::Query& q, const char* campo) { return q.fieldByName(QString::fromLatin1(campo)).value(); }

void executar(db::Database& database, const QString& sql, const QVariant& id, const QVariantMap& outros = {}) {
  db::Query q(database);
  q.setSql(sql);
  if (db::isNull(id)) q.paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setNull(db::FieldType::Float);
  else q.paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setFloat(db::toFloat(id));
  for (auto it = outros.begin(); it != outros.end(); ++it) q.paramByName(it.key()).setValue(it.value());
  q.execSql();
}

}  // namespace

bool CaixaEmitida::layoutInativo() const { return !db::isNull(ativo) && db::toFloat(ativo) == 0; }

QStringList sqlProdutoCaixa() {
  return {
      QStringLiteral("SELECT /*PRG# 4902*/ LE.NUMERO_CAIXA, LE.ID_LOTE_ENTRADA, LE.ID_LOTE_ANTERIOR, LE.ID_TABELA_PCP,"),
      QStringLiteral("       LE.ID_ITEM_TABELA_PCP, LE.ID_ITEM_PEDIDO_LOTE, LE.ID_PALLET, LE.ID_LINHA_PRODUCAO, NVL(LE.SEGUNDA_VIA, 0) SEGUNDA_VIA,"),
      QStringLiteral("       NVL(LE.ESTORNO, 0) ESTORNO, NVL(LE.REPROCESSAMENTO, 0) REPROCESSAMENTO,"),
      QStringLiteral("       NVL(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, I.ID_LAYOUT_EXP_SECUNDARIO, LE.ID_IDIOMA,"),
      QStringLiteral("       NVL(T.ORIGEM, PL.ORIGEM) ORIGEM, P.CODIGO_PRODUTO, I.QTD_MINIMA_PECAS QTDE_MIN_PECAS,"),
      QStringLiteral("       I.QTD_MAXIMA_PECAS QTDE_MAX_PECAS, NVL(LE.EXPEDIDO, 0) EXPEDIDO,"),
      QStringLiteral("       CASE WHEN I.ID_LAYOUT_EXP IS NOT NULL THEN LI.ATIVO ELSE LM.ATIVO END ATIVO,"),
      QStringLiteral("       CASE WHEN EXISTS (SELECT 1 FROM ZENTA_PCP.PRODUCAO_AUTOMATICA PA"),
      QStringLiteral("                          WHERE PA.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA) THEN 1 ELSE 0 END POSSUI_PRE_ETIQUETA,"),
      QStringLiteral("       NVL(P.UTILIZA_PRE_PESAGEM, 0) UTILIZA_PRE_PESAGEM"),
      QStringLiteral("  FROM ZENTA_PCP.LOTE_ENTRADA LE"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
      QStringLiteral("  LEFT JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = LE.ID_TABELA_PCP"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE"),
      QStringLiteral("  LEFT JOIN ZENTA_VEN.LAYOUT_EXP LI ON LI.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP"),
      QStringLiteral("  LEFT JOIN ZENTA_VEN.LAYOUT_EXP LM ON LM.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP"),
      QStringLiteral(" WHERE LE.NUMERO_CAIXA = :NUMERO_CAIXA"),
  };
}

CaixaEmitida lerCaixaEmitida(db::Database& database, const QString& numeroCaixa, const QVariant& idLoteEntrada) {
  CaixaEmitida c;
  c.numeroCaixa = numeroCaixa;
  db::Query q(database);
  QStringList sql = sqlProdutoCaixa();
  if (!db::isNull(idLoteEntrada)) sql << QStringLiteral("   AND LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA");
  q.setSql(sql);
  q.paramByName(QStringLiteral("NUMERO_CAIXA")).setText(numeroCaixa);
  if (!db::isNull(idLoteEntrada)) q.paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setFloat(db::toFloat(idLoteEntrada));
  q.open();
  if (q.isEmpty()) return c;
  c.encontrada = true;
  c.idLoteEntrada = valor(q, "ID_LOTE_ENTRADA");
  c.idLoteAnterior = valor(q, "ID_LOTE_ANTERIOR");
  c.idTabelaPcp = valor(q, "ID_TABELA_PCP");
  c.idItemTabelaPcp = valor(q, "ID_ITEM_TABELA_PCP");
  c.idItemPedidoLote = valor(q, "ID_ITEM_PEDIDO_LOTE");
  c.idPallet = valor(q, "ID_PALLET");
  c.idLinhaProducao = valor(q, "ID_LINHA_PRODUCAO");
  c.idLayoutExp = valor(q, "ID_LAYOUT_EXP");
  c.idLayoutExpSecundario = valor(q, "ID_LAYOUT_EXP_SECUNDARIO");
  c.idIdioma = valor(q, "ID_IDIOMA");
  c.ativo = valor(q, "ATIVO");
  c.origem = q.fieldByName(QStringLiteral("ORIGEM")).asString().trimmed();
  c.codigoProduto = q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
  c.qtdeMinPecas = valor(q, "QTDE_MIN_PECAS");
  c.qtdeMaxPecas = valor(q, "QTDE_MAX_PECAS");
  c.segundaVia = inteiro(q, "SEGUNDA_VIA");
  c.estorno = inteiro(q, "ESTORNO");
  c.reprocessamento = inteiro(q, "REPROCESSAMENTO");
  c.expedido = inteiro(q, "EXPEDIDO");
  c.possuiPreEtiqueta = inteiro(q, "POSSUI_PRE_ETIQUETA") == 1;
  c.utilizaPrePesagem = inteiro(q, "UTILIZA_PRE_PESAGEM") == 1;
  return c;
}

void executarEstorno(db::Database& database, const PassosEstorno& p) {
  const QVariant id = p.idLoteEntrada;
  // 1. The shelf slot.
  executar(database,
           QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = NULL"
                          " WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA") + QLatin1String(kAindaReversivel),
           id);
  // 2. The production-process records (the package's own unit).
  const bool reversivel = !database.connection()
                               .select(QStringLiteral("SELECT /*PRG# 4902*/ 1 FROM ZENTA_PCP.LOTE_ENTRADA X"
                                                      " WHERE X.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"
                                                      " AND NVL(X.ESTORNO, 0) = 0 AND NVL(X.EXPEDIDO, 0) = 0"),
                                       {{QStringLiteral("ID_LOTE_ENTRADA"), db::toFloat(id)}})
                               .empty();
  if (reversivel)
    executar(database,
             QStringLiteral("BEGIN ZENTA_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO(:ID_LOTE_ENTRADA); END;"), id);
  // 3. The automatic-production row.
  if (p.desvincularProducaoAutomatica)
    executar(database,
             QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.PRODUCAO_AUTOMATICA SET ID_LOTE_ENTRADA = NULL,"
                            " MENSAGEM_ERRO = :MENSAGEM_ERRO WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA") +
                 QLatin1String(kAindaReversivel),
             id,
             {{QStringLiteral("MENSAGEM_ERRO"),
               QStringLiteral("REGISTRO ESTORNADO - < ") + p.descricaoMotivo + QStringLiteral(" > ")}});
  // 4. The internal labels.
  executar(database,
           QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = NULL"
                          " WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA") + QLatin1String(kAindaReversivel),
           id);
  // 5. The entry: the package checks the box again, atomically, and refuses a second reversal.
  db::Query q(database);
  q.setSql(QStringLiteral("BEGIN zenta_pcp.pkg_lote_entrada.estorna_lote_entrada(:id_lote_entrada, :id_motivo_estorno); END;"));
  q.paramByName(QStringLiteral("id_lote_entrada")).setFloat(db::toFloat(id));
  if (db::isNull(p.idMotivoEstorno)) q.paramByName(QStringLiteral("id_motivo_estorno")).setNull(db::FieldType::Float);
  else q.paramByName(QStringLiteral("id_motivo_estorno")).setFloat(db::toFloat(p.idMotivoEstorno));
  q.execSql();
}

PalletCaixa lerPalletCaixa(db::Database& database, const QVariant& idLoteEntrada) {
  PalletCaixa r;
  const db::Rows rows = database.connection().select(
      QStringLiteral("SELECT /*PRG# 4902*/ PA.ID_PALLET, PA.SITUACAO,"
                     " (SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA X WHERE X.ID_PALLET = PA.ID_PALLET) CAIXAS"
                     " FROM ZENTA_PCP.LOTE_ENTRADA LE JOIN ZENTA_PCP.PALLET PA ON PA.ID_PALLET = LE.ID_PALLET"
                     " WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"),
      {{QStringLiteral("ID_LOTE_ENTRADA"), db::toFloat(idLoteEntrada)}});
  if (rows.empty()) return r;
  r.existe = true;
  r.idPallet = rows.rows[0][0];
  r.situacao = db::toText(rows.rows[0][1]).trimmed();
  r.caixas = db::toInteger(rows.rows[0][2]);
  return r;
}

}  // namespace station
