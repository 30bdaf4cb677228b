#include "labels/emissao_etiqueta.h"

#include "labels/leituras_guardadas.h"
#include "platform/db/query.h"

namespace labels {

namespace {

void parametroNumero(db::Query& q, const QString& nome, const QVariant& valor) {
  if (db::isNull(valor) || db::toText(valor).trimmed().isEmpty())
    q.paramByName(nome).setNull(db::FieldType::Float);
  else
    q.paramByName(nome).setFloat(db::toFloat(valor));
}

bool igualUm(const db::Field& f) { return !f.isNull() && f.asFloat() == 1; }

QString textoChave(const QVariant& v) { return db::isNull(v) ? QStringLiteral("-") : db::toText(v).trimmed(); }

bool leImprimirEtiqueta(db::Database& database, const QString& codigoProduto, bool painelProcessoVisivel,
                        const QVariant& idProcesso, const QVariant& idLinhaProducao) {
  db::Query produto(database);
  produto.setSql(QStringLiteral("SELECT /*PRG# 4902*/ IMPRIMIR_ETIQUETA_PRODUCAO FROM ZENTA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto"));
  produto.paramByName(QStringLiteral("codigo_produto")).setText(codigoProduto.trimmed());
  produto.open();
  if (produto.isEmpty() || !igualUm(produto.fieldByName(QStringLiteral("IMPRIMIR_ETIQUETA_PRODUCAO")))) return false;
  if (!painelProcessoVisivel) return true;

  db::Query processo(database);
  processo.setSql(QStringList{
      QStringLiteral("SELECT /*PRG# 4902*/ IMPRIMIR_ETIQUETA FROM ZENTA_PCP.LINHA_PRODUCAO_PROCESSO"),
      QStringLiteral(" WHERE ID_PROCESSO = :id_processo AND ID_LINHA_PRODUCAO = :id_linha_producao")});
  parametroNumero(processo, QStringLiteral("id_processo"), idProcesso);
  parametroNumero(processo, QStringLiteral("id_linha_producao"), idLinhaProducao);
  processo.open();
  if (processo.isEmpty()) return true;
  return igualUm(processo.fieldByName(QStringLiteral("IMPRIMIR_ETIQUETA")));
}

double leLayoutSecundario(db::Database& database, const QVariant& codigoProduto, const QVariant& idTabelaPcp) {
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG# 4902*/ I.ID_LAYOUT_EXP_SECUNDARIO, L.ATIVO"),
      QStringLiteral("  FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
      QStringLiteral("  LEFT JOIN ZENTA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_SECUNDARIO"),
      QStringLiteral(" WHERE P.CODIGO_PRODUTO = :codigo_produto AND I.ID_TABELA_PCP = :id_tabela_pcp"),
      QStringLiteral(" ORDER BY I.ID_ITEM_TABELA_PCP")});
  if (db::isNull(codigoProduto) || db::toText(codigoProduto).trimmed().isEmpty())
    q.paramByName(QStringLiteral("codigo_produto")).setNull(db::FieldType::Text);
  else
    q.paramByName(QStringLiteral("codigo_produto")).setText(db::toText(codigoProduto).trimmed());
  parametroNumero(q, QStringLiteral("id_tabela_pcp"), idTabelaPcp);
  q.open();
  if (q.isEmpty() || !igualUm(q.fieldByName(QStringLiteral("ATIVO")))) return 0;
  const db::Field chave = q.fieldByName(QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO"));
  return chave.isNull() ? 0 : chave.asFloat();
}

}  // namespace

bool ImprimirEtiqueta(db::Database& database, const QString& codigoProduto, bool painelProcessoVisivel,
                      const QVariant& idProcesso, const QVariant& idLinhaProducao) {
  const QString chave = QStringLiteral("ImprimirEtiqueta|%1|%2|%3|%4")
                            .arg(codigoProduto.trimmed(), painelProcessoVisivel ? QStringLiteral("1") : QStringLiteral("0"),
                                 textoChave(idProcesso), textoChave(idLinhaProducao));
  return LeiturasGuardadas::instancia().lembra<bool>(database, chave, [&] {
    return leImprimirEtiqueta(database, codigoProduto, painelProcessoVisivel, idProcesso, idLinhaProducao);
  });
}

double buscaLayoutImpressaoSecundario(db::Database& database, const QVariant& codigoProduto, const QVariant& idTabelaPcp) {
  const QString chave = QStringLiteral("LayoutSecundario|%1|%2").arg(textoChave(codigoProduto), textoChave(idTabelaPcp));
  return LeiturasGuardadas::instancia().lembra<double>(database, chave,
                                                        [&] { return leLayoutSecundario(database, codigoProduto, idTabelaPcp); });
}

}  // namespace labels
