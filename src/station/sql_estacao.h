#pragma once
// The fixed SQL of the station screen's datasets.
#include <QString>

namespace station::sql {

QString parametros();                // Q_Parametros [CODIGO_EMPRESA]
QString parametroNumeroEtiqueta();   // Q_ParametroNumeroEtiqueta [CODIGO_EMPRESA]
QString ordemProducaoDefault();      // Q_OrdemProducaoDefault
QString prioridadeOP();              // Q_Prioridade_OP
QString ordemProducao();             // Q_OrdemProducao [CODIGO_PRODUTO, PERMITE_SELECIONAR_OP]
QString codigoBarra();               // Q_CodigoBarra [CODIGO_BARRA]
QString detalhesProduto();           // Q_DetalhesProduto
QString tara();                      // Q_Tara
QString recipienteIndustrial();      // Q_RecipienteIndustrial
QString parametroLote();             // Q_ParametroLote [CODIGO_EMPRESA, NUMERO_LOTE]
QString resumo();                    // Q_Resumo (box list): the newest page
QString resumoAnteriores();          // the page of the box list before ID_ANTERIOR
constexpr int kPaginaResumo = 100;   // rows of a page of the box list
// The condition of a box produced, on the alias of ZENTA_PCP.LOTE_ENTRADA: every box but a
// reversed one (ESTORNO = 1); a box whose reversal awaits approval is still produced.
QString caixaProduzida(const QString& alias);
QString produtosProcessos();         // Q_ProdutosProcessos, with the ordering blocks
QString situacaoOrdem();             // order situation, item slaughter date and reprocessing flag
QString situacaoItemAnterior();      // situation of an order item for a product
QString produtoMinhaEstacao();       // products assigned to the workstation's output terminals
QString pesquisaProduto(bool processoVisivel, qint64 idProcesso, bool controleProducao, qint64 idLinha, int codigoEmpresa);

}  // namespace station::sql
