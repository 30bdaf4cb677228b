// ZENTA_PCP.PKG_LOTE_ENTRADA: production entries (one row of ZENTA_PCP.LOTE_ENTRADA per box).
//
// Print cancellation: the label job deletes the entry of a label it could not print inside a
// block that first sets V_CANCELANDO_IMPRESSAO to 1 and V_MOTIVO_NAO_IMPRESSAO to the reason.
// The delete trigger TRG_LOTE_ENTRADA_BD (schema_zenta_pcp.sql) reads both variables through the
// SQL functions the layer registers for them and keeps the box and the reason in
// ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA; it also releases what hangs on the box. Doing it in the
// trigger makes every delete path behave the same, whoever issues the DELETE.
#include "erp/units/common.h"
#include "platform/db/plant_file.h"

namespace erp::units {

void registerPkgLoteEntrada() {
  auto& units = db::StoredUnits::instance();

  // 1 while the current session deletes entries because their labels were not printed.
  units.addPackageVariable(QStringLiteral("ZENTA_PCP.PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO"), 0);
  // Reason of that cancellation ("01-" ... "06-" codes of the label job and their messages).
  units.addPackageVariable(QStringLiteral("ZENTA_PCP.PKG_LOTE_ENTRADA.V_MOTIVO_NAO_IMPRESSAO"), QVariant());

  // APAGAR_PROCESSOS_FABRICACAO(id_lote_entrada): deletes the production-process records of the
  // box (ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS). Raises ORA-20040 when no entry is given.
  units.addProcedure(QStringLiteral("ZENTA_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO"),
                     [](db::UnitCall& call) -> QVariant {
                       if (nulo(call.arg(0))) raise(20040, QStringLiteral("Etiqueta (lote de entrada) não informada!"));
                       call.connection.execute(
                           QStringLiteral("DELETE FROM ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS WHERE ID_LOTE_ENTRADA = :id"),
                           {{QStringLiteral("id"), inteiro(call.arg(0))}});
                       return {};
                     });

  // ESTORNA_LOTE_ENTRADA(id_lote_entrada, id_motivo_estorno): reverses the box. The entry is
  // marked reversed (ESTORNO 1) with the reason, moment and user, leaves production output
  // (PRODUCAO 0) and its pallet. When the configuration sends reversals to approval
  // (ZENTA.CONFIG_ZENTA.UTILIZA_WF_PRODUCAO not 0) a request is recorded in
  // ZENTA_PCP.SOLICITACAO_ESTORNO_PRODUCAO instead and the entry is marked ESTORNO 2 (waiting),
  // staying in production until approved. The reason may be null. Raises ORA-20041 for an
  // unknown entry, ORA-20042 for a box already reversed (or waiting), ORA-20043 for a shipped
  // box and ORA-20044 for an unknown reason.
  units.addProcedure(QStringLiteral("ZENTA_PCP.PKG_LOTE_ENTRADA.ESTORNA_LOTE_ENTRADA"),
                     [](db::UnitCall& call) -> QVariant {
                       db::Connection& c = call.connection;
                       if (nulo(call.arg(0))) raise(20041, QStringLiteral("Etiqueta (lote de entrada) não informada!"));
                       const qint64 id = inteiro(call.arg(0));
                       const db::Rows le = c.select(
                           QStringLiteral("SELECT NUMERO_CAIXA, NVL(ESTORNO, 0), NVL(EXPEDIDO, 0) "
                                          "FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id"),
                           {{QStringLiteral("id"), id}});
                       if (le.empty()) raise(20041, QStringLiteral("Etiqueta (lote de entrada %1) não encontrada!").arg(id));
                       const QString caixa = texto(le.rows[0][0]);
                       if (inteiro(le.rows[0][1]) != 0)
                         raise(20042, QStringLiteral("A Etiqueta %1 já passou pelo Estorno!").arg(caixa));
                       if (inteiro(le.rows[0][2]) != 0)
                         raise(20043, QStringLiteral("A Etiqueta %1 já foi Expedida!").arg(caixa));
                       QVariant motivo;
                       if (!nulo(call.arg(1))) {
                         motivo = inteiro(call.arg(1));
                         if (c.select(QStringLiteral("SELECT 1 FROM ZENTA_PCP.MOTIVO_ESTORNO_PRODUCAO "
                                                     "WHERE ID_MOTIVO_ESTORNO = :motivo"),
                                      {{QStringLiteral("motivo"), motivo}})
                                 .empty())
                           raise(20044, QStringLiteral("O Motivo de Estorno informado(%1) não foi encontrado!")
                                            .arg(inteiro(motivo)));
                       }
                       const db::Rows cfg =
                           c.select(QStringLiteral("SELECT NVL(UTILIZA_WF_PRODUCAO, 0) FROM ZENTA.CONFIG_ZENTA"));
                       const bool workflow = !cfg.empty() && inteiro(cfg.rows[0][0]) != 0;
                       const QString agoraTexto = agora(c);
                       const QString quem = usuario(c);
                       if (workflow) {
                         const qint64 solicitacao =
                             c.plant().nextValue(c, QStringLiteral("ZENTA_PCP.SQ_SOLICITACAO_ESTORNO"));
                         c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.SOLICITACAO_ESTORNO_PRODUCAO "
                                                  "(ID_SOLICITACAO_ESTORNO, ID_LOTE_ENTRADA, ID_MOTIVO_ESTORNO, "
                                                  "DATA_SOLICITACAO, USUARIO_SOLICITACAO, SITUACAO) "
                                                  "VALUES (:solicitacao, :id, :motivo, :agora, :usuario, 'P')"),
                                   {{QStringLiteral("solicitacao"), solicitacao},
                                    {QStringLiteral("id"), id},
                                    {QStringLiteral("motivo"), motivo},
                                    {QStringLiteral("agora"), agoraTexto},
                                    {QStringLiteral("usuario"), quem}});
                         c.execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 2, "
                                                  "ID_MOTIVO_ESTORNO = :motivo, DATA_ESTORNO = :agora, "
                                                  "USUARIO_ESTORNO = :usuario WHERE ID_LOTE_ENTRADA = :id"),
                                   {{QStringLiteral("motivo"), motivo},
                                    {QStringLiteral("agora"), agoraTexto},
                                    {QStringLiteral("usuario"), quem},
                                    {QStringLiteral("id"), id}});
                       } else {
                         c.execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1, PRODUCAO = 0, "
                                                  "ID_PALLET = NULL, ID_MOTIVO_ESTORNO = :motivo, "
                                                  "DATA_ESTORNO = :agora, USUARIO_ESTORNO = :usuario "
                                                  "WHERE ID_LOTE_ENTRADA = :id"),
                                   {{QStringLiteral("motivo"), motivo},
                                    {QStringLiteral("agora"), agoraTexto},
                                    {QStringLiteral("usuario"), quem},
                                    {QStringLiteral("id"), id}});
                       }
                       return {};
                     });
}

void registerPkgPallet() {
  // ALOCAR_PALLET(id_pallet, id_endereco_almoxarifado, id_camara): allocates the pallet to a
  // storage address (and its chamber, taken from the address when null). Raises ORA-20050 for an
  // unknown pallet, ORA-20051 without an address, ORA-20052 for an unknown or inactive address,
  // ORA-20053 when the chamber is not the address's, ORA-20054 when the address already holds
  // its capacity of pallets (discarded pallets do not count).
  db::StoredUnits::instance().addProcedure(
      QStringLiteral("ZENTA_PCP.PKG_PALLET.ALOCAR_PALLET"), [](db::UnitCall& call) -> QVariant {
        db::Connection& c = call.connection;
        if (nulo(call.arg(0))) raise(20050, QStringLiteral("Pallet não informado!"));
        const qint64 pallet = inteiro(call.arg(0));
        if (c.select(QStringLiteral("SELECT 1 FROM ZENTA_PCP.PALLET WHERE ID_PALLET = :pallet"),
                     {{QStringLiteral("pallet"), pallet}})
                .empty())
          raise(20050, QStringLiteral("Pallet %1 não encontrado!").arg(pallet));
        if (nulo(call.arg(1))) raise(20051, QStringLiteral("Endereço de armazenagem do pallet %1 não informado!").arg(pallet));
        const qint64 endereco = inteiro(call.arg(1));
        const db::Rows e = c.select(
            QStringLiteral("SELECT ID_CAMARA, CAPACIDADE_PALLETS FROM ZENTA_MAT.ENDERECO_ALMOXARIFADO "
                           "WHERE ID_ENDERECO_ALMOXARIFADO = :endereco AND NVL(ATIVO, 1) = 1"),
            {{QStringLiteral("endereco"), endereco}});
        if (e.empty()) raise(20052, QStringLiteral("Endereço %1 não cadastrado ou inativo!").arg(endereco));
        QVariant camara = e.rows[0][0];
        if (!nulo(call.arg(2))) {
          if (!nulo(camara) && inteiro(camara) != inteiro(call.arg(2)))
            raise(20053, QStringLiteral("O endereço %1 não pertence à câmara %2!").arg(endereco).arg(inteiro(call.arg(2))));
          camara = inteiro(call.arg(2));
        }
        if (!nulo(e.rows[0][1])) {
          const qint64 capacidade = inteiro(e.rows[0][1]);
          const db::Rows ocupados = c.select(
              QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.PALLET WHERE ID_ENDERECO_ALMOXARIFADO = :endereco "
                             "AND ID_PALLET <> :pallet AND NVL(SITUACAO, 'I') <> 'E'"),
              {{QStringLiteral("endereco"), endereco}, {QStringLiteral("pallet"), pallet}});
          if (!ocupados.empty() && inteiro(ocupados.rows[0][0]) >= capacidade)
            raise(20054, QStringLiteral("Endereço %1 lotado (capacidade de %2 pallets)!").arg(endereco).arg(capacidade));
        }
        c.execute(QStringLiteral("UPDATE ZENTA_PCP.PALLET SET ID_ENDERECO_ALMOXARIFADO = :endereco, "
                                 "ID_CAMARA = :camara, DATA_ALOCACAO = :agora, USUARIO_ALOCACAO = :usuario "
                                 "WHERE ID_PALLET = :pallet"),
                  {{QStringLiteral("endereco"), endereco},
                   {QStringLiteral("camara"), camara},
                   {QStringLiteral("agora"), agora(c)},
                   {QStringLiteral("usuario"), usuario(c)},
                   {QStringLiteral("pallet"), pallet}});
        return {};
      });
}

}  // namespace erp::units
