// Small units of the catalogues: layout usage (ZENTA_VEN.PKG_LAYOUT_EXP), the detected serial
// port of a scale (ZENTA_PCP.PKG_PARAMETRO_BALANCA_ITEM) and the gross weight of a product's
// packing (ZENTA_VEN.PESO_BRUTO_PRODUTO).
#include "erp/units/common.h"

#include <cmath>

namespace erp::units {

void registerPkgLayoutExp() {
  // SETAR_DATA_UTILIZACAO(id_layout_exp): stamps the layout's last use (DATA_ULTIMA_UTILIZACAO)
  // with the database clock. An unknown or null layout changes nothing: printing never fails
  // because of the stamp.
  db::StoredUnits::instance().addProcedure(
      QStringLiteral("ZENTA_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO"), [](db::UnitCall& call) -> QVariant {
        if (nulo(call.arg(0))) return {};
        call.connection.execute(
            QStringLiteral("UPDATE ZENTA_VEN.LAYOUT_EXP SET DATA_ULTIMA_UTILIZACAO = :agora "
                           "WHERE ID_LAYOUT_EXP = :id"),
            {{QStringLiteral("agora"), agora(call.connection)}, {QStringLiteral("id"), inteiro(call.arg(0))}});
        return {};
      });
}

void registerPkgParametroBalancaItem() {
  // SETAR_PORTA_SERIAL_BALANCA(p_id_parametro_balanca_item, p_porta): stores the serial port
  // found for the scale item (upper case, trimmed). Raises ORA-20020 for an empty port and
  // ORA-20021 for an unknown item.
  db::StoredUnits::instance().addProcedure(
      QStringLiteral("ZENTA_PCP.PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA"),
      [](db::UnitCall& call) -> QVariant {
        const QString porta = texto(call.arg(1)).trimmed().toUpper();
        if (porta.isEmpty()) raise(20020, QStringLiteral("Porta serial da balança não informada!"));
        if (nulo(call.arg(0))) raise(20021, QStringLiteral("Balança não informada!"));
        const qint64 item = inteiro(call.arg(0));
        const int n = call.connection.execute(
            QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = :porta "
                           "WHERE ID_PARAMETRO_BALANCA_ITEM = :item"),
            {{QStringLiteral("porta"), porta}, {QStringLiteral("item"), item}});
        if (n == 0) raise(20021, QStringLiteral("Balança (item %1) não encontrada nos parâmetros!").arg(item));
        return {};
      });
}

void registerPesoBrutoProduto() {
  // PESO_BRUTO_PRODUTO(sequencial_produto, peso_liquido, pecas, volumes, tara_item): gross
  // weight of `volumes` boxes of the product holding `peso_liquido` kg in `pecas` pieces:
  //   peso_liquido + volumes x (box + EMBALAGEM_COLETIVA) + pecas x EMBALAGEM_INDIVIDUAL
  // where the box is `tara_item` when it is positive (tare fixed by the order item), else the
  // weight of the product's packaging (ZENTA_VEN.EMBALAGEM.PESO). Null pieces (or 0) count as the
  // product's QUANTIDADE_EMBALAGEM, null volumes as 1, a null net weight as 0. With net weight 0
  // the result is the total tare of the box. Rounded to grams; null for an unknown product.
  db::StoredUnits::instance().addFunction(
      QStringLiteral("ZENTA_VEN.PESO_BRUTO_PRODUTO"), [](db::UnitCall& call) -> QVariant {
        if (nulo(call.arg(0))) return {};
        const db::Rows r = call.connection.select(
            QStringLiteral("SELECT P.EMBALAGEM_INDIVIDUAL, P.EMBALAGEM_COLETIVA, P.QUANTIDADE_EMBALAGEM, E.PESO "
                           "FROM ZENTA_VEN.PRODUTO P "
                           "LEFT JOIN ZENTA_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM "
                           "WHERE P.SEQUENCIAL_PRODUTO = :seq"),
            {{QStringLiteral("seq"), inteiro(call.arg(0))}});
        if (r.empty()) return {};
        const auto& row = r.rows[0];
        const double individual = numero(row[0]);
        const double coletiva = numero(row[1]);
        double pecas = numero(call.arg(2));
        if (nulo(call.arg(2)) || pecas <= 0) pecas = numero(row[2]);
        const double volumes = nulo(call.arg(3)) ? 1.0 : numero(call.arg(3));
        const double taraItem = numero(call.arg(4));
        const double caixa = taraItem > 0 ? taraItem : numero(row[3]);
        const double bruto = numero(call.arg(1)) + volumes * (caixa + coletiva) + pecas * individual;
        return std::round(bruto * 1000.0) / 1000.0;
      });
}

}  // namespace erp::units
