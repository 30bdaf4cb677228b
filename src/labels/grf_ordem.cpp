#include "labels/grf_ordem.h"

#include "host/session_services.h"
#include "labels/grf_pacotes.h"
#include "platform/db/query.h"

namespace labels {

bool ConsultaGRF::Abre(const QVariant& idTabelaPcp, const QVariant& codigoEmpresa) {
  Fecha();
  host::LimpaClausulaIn(88);
  host::InsereClausulaIn(88, db::toFloat(idTabelaPcp));

  db::Database& database = host::dataBase();
  db::Query itens(database);
  itens.setSql(QStringList{
      QStringLiteral("SELECT /*PRG# 4902*/ NVL(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, I.ID_LAYOUT_EXP_SECUNDARIO,"),
      QStringLiteral("       I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_ETIQUETA_PALLET, PA.LAYOUT_PALLET_HOMOGENEO"),
      QStringLiteral("  FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
      QStringLiteral("  LEFT JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = :codigo_empresa"),
      QStringLiteral(" WHERE I.ID_TABELA_PCP IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 88)"),
      QStringLiteral(" ORDER BY I.ID_ITEM_TABELA_PCP")});
  itens.paramByName(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
  itens.open();
  for (itens.first(); !itens.eof(); itens.next())
    itens_.push_back({itens.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).value(),
                      itens.fieldByName(QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO")).value(),
                      itens.fieldByName(QStringLiteral("ID_LAYOUT_EXP_REPROCESSO")).value(),
                      itens.fieldByName(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")).value(),
                      itens.fieldByName(QStringLiteral("LAYOUT_PALLET_HOMOGENEO")).value()});
  ativa_ = true;
  if (itens_.empty()) return false;

  db::Query vinculados(database);
  vinculados.setSql(QStringList{
      QStringLiteral("SELECT /*PRG# 4902*/ DISTINCT G.ID_LAYOUT_EXP"),
      QStringLiteral("  FROM ZENTA_VEN.LAYOUT_EXP_GRF G"),
      QStringLiteral(" WHERE G.ID_LAYOUT_EXP IN ("),
      QStringLiteral("   SELECT NVL(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("     JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
      QStringLiteral("     LEFT JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
      QStringLiteral("    WHERE I.ID_TABELA_PCP IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 88)"),
      QStringLiteral("   UNION SELECT I.ID_LAYOUT_EXP_SECUNDARIO FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("    WHERE I.ID_TABELA_PCP IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 88)"),
      QStringLiteral("   UNION SELECT I.ID_LAYOUT_EXP_REPROCESSO FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("    WHERE I.ID_TABELA_PCP IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 88)"),
      QStringLiteral("   UNION SELECT I.ID_LAYOUT_ETIQUETA_PALLET FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("    WHERE I.ID_TABELA_PCP IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 88)"),
      QStringLiteral("   UNION SELECT PA.LAYOUT_PALLET_HOMOGENEO FROM ZENTA_PCP.PARAMETROS PA"),
      QStringLiteral("    WHERE PA.CODIGO_EMPRESA = :codigo_empresa)"),
      QStringLiteral(" ORDER BY G.ID_LAYOUT_EXP")});
  vinculados.paramByName(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
  vinculados.open();
  for (vinculados.first(); !vinculados.eof(); vinculados.next())
    layoutsComPacotes_.push_back(vinculados.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat());
  return true;
}

void ConsultaGRF::Fecha() {
  ativa_ = false;
  itens_.clear();
  layoutsComPacotes_.clear();
}

void ConsultaGRF::PreencheLayoutsUtilizados() const {
  host::LimpaClausulaIn(99);
  for (const LayoutsItemGRF& i : itens_)
    for (const QVariant* v : {&i.ID_LAYOUT_EXP, &i.ID_LAYOUT_EXP_SECUNDARIO, &i.ID_LAYOUT_EXP_REPROCESSO,
                              &i.ID_LAYOUT_ETIQUETA_PALLET, &i.LAYOUT_PALLET_HOMOGENEO})
      host::InsereClausulaIn(99, db::isNull(*v) ? 0.0 : db::toFloat(*v));
}

void CarregarGRF(const ConsultaGRF& consulta, QWidget* parent, const std::function<void(TF_ImpressaoEtiquetaInternaGRF&)>& mostra) {
  consulta.PreencheLayoutsUtilizados();
  TF_ImpressaoEtiquetaInternaGRF dialogo(parent);
  if (mostra)
    mostra(dialogo);
  else
    dialogo.exec();
}

}  // namespace labels
