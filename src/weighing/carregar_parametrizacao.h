#pragma once
// Loading the workstation's peripheral record from the database: one query over the station row
// (PARAMETRO_BALANCA P), its scale items (PARAMETRO_BALANCA_ITEM PBI, optional) and their models
// (BALANCA B, optional), with the item's value taken before the station's or the model's. Also the
// SQL of the station screen's two scale lists.
#include "weighing/parametrizacao_periferico.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
}  // namespace db

namespace weighing {

// The loader's statement, tagged "/*ROTINASBALANCA*/". Parameters: NOME_ESTACAO (text),
// CODIGO_EMPRESA (integer), ITEM_BALANCA (integer). With `itemInformado` the item of
// ITEM_BALANCA is loaded; without, the station's default item (NVL(PBI.PADRAO,1) = 1), and
// ITEM_BALANCA is compared with itself so that both forms take the same parameters.
QStringList sqlParametrizacaoPeriferico(bool itemInformado);

// The record of one scale item of the station (item 0 = the station's default item). Without a
// row the record keeps the values of a station without a row (Parametrizado false).
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(db::Database& database, int codigoEmpresa,
                                                           const QString& nomeEstacao, qint64 itemBalanca);
TParametrizacaoPeriferico CarregarParametrizacaoPadrao(db::Database& database, int codigoEmpresa,
                                                       const QString& nomeEstacao);

// The record read from the current row of an open loader query.
TParametrizacaoPeriferico parametrizacaoDaLinha(const db::Query& query);

// A number field read as an integer the way the forms' datasets read a real column: to the
// nearest integer, halves to the even one.
qint64 lidoComoInteiro(double valor);

// `qryBalanca`: the station's scale items for the picker (key ID_PARAMETRO_BALANCA_ITEM, text
// DESCRICAO_BALANCA), default scale first. INDICE is the position (from 0) of the item's address
// among the station's distinct addresses: PORTA, or IP followed by ":" and IP_PORTA when there is
// no PORTA; the distinct list is grouped by PORTA, IP_PORTA, IP and ordered by them, nulls last.
// Parameters: CODIGO_EMPRESA (float) and NOME_ESTACAO (text).
QStringList sqlQryBalanca();

// `Q_ListaBalanca`: the station's distinct PORTA values in ascending order (a null port last),
// each with the smallest item id of that port and INDICE = its position from 0. Same parameters.
QStringList sqlListaBalanca();

}  // namespace weighing
