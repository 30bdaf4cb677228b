#pragma once
// Label issue helpers of the station (run on the station's thread): whether a product's labels
// are printed at the line process, and the secondary layout of the order item. The station
// passes what it holds in its screen state (product details, login's line and process).
#include <QString>
#include <QVariant>

namespace db {
class Database;
}

namespace labels {

// ImprimirEtiqueta: IMPRIMIR_ETIQUETA_PRODUCAO of the product (ZENTA_VEN.PRODUTO by
// CODIGO_PRODUTO) not 1 (or no product): false. Otherwise, with the process panel hidden: true;
// with it visible the line-process row (ZENTA_PCP.LINHA_PRODUCAO_PROCESSO of `idProcesso` and
// `idLinhaProducao`) decides: IMPRIMIR_ETIQUETA = 1 true, another value false, no row true.
bool ImprimirEtiqueta(db::Database& database, const QString& codigoProduto, bool painelProcessoVisivel,
                      const QVariant& idProcesso, const QVariant& idLinhaProducao);

// buscaLayoutImpressaoSecundario: ID_LAYOUT_EXP_SECUNDARIO of the order item of the product
// (ZENTA_PCP.ITEM_TABELA_PCP of `codigoProduto` in order `idTabelaPcp`) when that layout is
// active (ATIVO = 1), else 0. Null arguments (product details closed) give 0.
double buscaLayoutImpressaoSecundario(db::Database& database, const QVariant& codigoProduto, const QVariant& idTabelaPcp);

}  // namespace labels
