// Stored units of production control: programme state and shift visibility, closing of
// programmes, reversal and process records of boxes, print cancellation, pallets.
#include "erp_fixture.h"

#include "platform/db/session.h"

using namespace erp_test;

namespace {

void programa(db::Connection& c, qint64 id, const char* situacao = "A", qint64 linha = 101, QVariant turno = {},
              QVariant encerramento = {}) {
  c.execute("INSERT INTO ZENTA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, SITUACAO, ID_TURNO, "
            "DATA_ENCERRAMENTO) VALUES (:id, 1, :linha, :situacao, :turno, :encerramento)",
            {{"id", id}, {"linha", linha}, {"situacao", situacao}, {"turno", turno}, {"encerramento", encerramento}});
}

void horas(db::Connection& c, qint64 id, qint64 programa, const char* situacao, const char* inicio, QVariant fim = {}) {
  c.execute("INSERT INTO ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP, SITUACAO, "
            "DATA_INICIO, DATA_FIM) VALUES (:id, :programa, :situacao, :inicio, :fim)",
            {{"id", id}, {"programa", programa}, {"situacao", situacao}, {"inicio", inicio}, {"fim", fim}});
}

QVariant situacaoTabela(db::Connection& c, qint64 id) {
  return c.selectValue("SELECT ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(:id) S FROM DUAL",
                       {{"id", id}});
}

QVariant situacaoHistorico(db::Connection& c, qint64 id) {
  return c.selectValue("SELECT ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(:id) S FROM DUAL",
                       {{"id", id}});
}

QVariant visivel(db::Connection& c, qint64 ordem, QVariant linha, const char* tipo = "I") {
  return c.selectValue("SELECT zenta_pcp.pkg_linha_producao.visualizaOpTurno(:ordem, :linha, :tipo) V FROM DUAL",
                       {{"ordem", ordem}, {"linha", linha}, {"tipo", tipo}});
}

}  // namespace

class SituacaoTabelaPcp : public OnBothBackends {};
PLANT_BACKENDS(SituacaoTabelaPcp);
class VisualizaOpTurno : public OnBothBackends {};
PLANT_BACKENDS(VisualizaOpTurno);
class EncerraOrdemProducao : public OnBothBackends {};
PLANT_BACKENDS(EncerraOrdemProducao);
class LoteEntrada : public OnBothBackends {};
PLANT_BACKENDS(LoteEntrada);
class EstornaLoteEntrada : public OnBothBackends {};
PLANT_BACKENDS(EstornaLoteEntrada);
class ApagarProcessosFabricacao : public OnBothBackends {};
PLANT_BACKENDS(ApagarProcessosFabricacao);
class AlocarPallet : public OnBothBackends {};
PLANT_BACKENDS(AlocarPallet);
class SegundaVia : public OnBothBackends {};
PLANT_BACKENDS(SegundaVia);

TEST_P(SituacaoTabelaPcp, FollowsTheHoursOfProductionControl) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  const char* ontem = "2026-12-14 06:00:00";
  programa(c, 901);
  horas(c, 1901, 901, "A", ontem);
  programa(c, 902);
  horas(c, 1902, 902, "S", ontem);
  programa(c, 903);
  horas(c, 1903, 903, "P", ontem);
  programa(c, 904);
  horas(c, 1904, 904, "A", ontem, "2026-12-14 14:00:00");
  programa(c, 905);
  programa(c, 906, "A", 101, {}, "2026-12-14 15:00:00");
  horas(c, 1906, 906, "A", ontem);
  programa(c, 907, "I");
  horas(c, 1907, 907, "A", ontem);
  programa(c, 908);   // paused earlier, running again now: the newest open row counts
  horas(c, 1908, 908, "P", ontem);
  horas(c, 1909, 908, "A", "2026-12-15 07:00:00");

  const struct {
    qint64 id;
    const char* situacao;
    const char* historico;
  } cases[] = {{901, "Iniciada", "A"},     {902, "Iniciada", "S"},   {903, "Pausada", "P"},
               {904, "Interrompida", ""},  {905, "Não iniciada", ""}, {906, "Encerrada", "A"},
               {907, "Inativa", "A"},      {908, "Iniciada", "A"},   {1, "Iniciada", "A"}};
  for (const auto& k : cases) {
    EXPECT_EQ(db::toText(situacaoTabela(c, k.id)), QString::fromUtf8(k.situacao)) << k.id;
    EXPECT_EQ(db::toText(situacaoHistorico(c, k.id)), QString::fromUtf8(k.historico)) << k.id;
  }
  EXPECT_TRUE(db::isNull(situacaoTabela(c, 999)));
  EXPECT_TRUE(db::isNull(situacaoHistorico(c, 999)));
  // The station keeps the first 30 characters and compares with 'Iniciada'.
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.TABELA_PCP T WHERE SUBSTR("
                       "ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP), 1, 30) = 'Iniciada' "
                       "AND T.ID_TABELA_PCP > 900"),
            3);
}

TEST_P(VisualizaOpTurno, ProgrammesAreVisibleInTheirShift) {
  TestPlant plant(GetParam(), true);   // clock 08:30; demo shifts A 05:00-13:20, B 13:20-21:40, C 21:40-05:00
  auto& c = plant.connection();
  programa(c, 921, "A", 101, 1);
  programa(c, 922, "A", 101, 2);
  EXPECT_EQ(db::toInteger(visivel(c, 1, 101)), 1);          // no shift anywhere
  EXPECT_EQ(db::toInteger(visivel(c, 921, 101)), 1);        // shift A, now in it
  EXPECT_TRUE(db::isNull(visivel(c, 922, 101)));           // shift B, not now
  EXPECT_EQ(db::toInteger(visivel(c, 922, 101, "T")), 1);   // assignment only: visible
  EXPECT_TRUE(db::isNull(visivel(c, 1, 104)));             // another line's programme
  EXPECT_EQ(db::toInteger(visivel(c, 1, QVariant())), 1);   // line not given: the programme's
  EXPECT_TRUE(db::isNull(visivel(c, 999, 101)));

  // The user works in shift C on the line: programme without shift follows it, across midnight.
  c.execute("UPDATE ZENTA_PCP.USUARIO_LINHA_PRODUCAO SET ID_TURNO = 3 WHERE ID_LINHA_PRODUCAO = 101 AND USUARIO = 'DEMO'");
  EXPECT_TRUE(db::isNull(visivel(c, 1, 101)));
  plant.fixClock(QDateTime(QDate(2026, 12, 15), QTime(23, 10)));
  EXPECT_EQ(db::toInteger(visivel(c, 1, 101)), 1);
  plant.fixClock(QDateTime(QDate(2026, 12, 16), QTime(4, 59)));
  EXPECT_EQ(db::toInteger(visivel(c, 1, 101)), 1);
  // A programme of another shift than the user's is never visible.
  EXPECT_TRUE(db::isNull(visivel(c, 921, 101, "T")));
}

TEST_P(EncerraOrdemProducao, ClosesTheProgrammeWhenEveryItemIsProduced) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  // Offal programme 2: item 21 counts boxes (2 planned), item 22 counts boxes (1 planned).
  c.execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 2 WHERE ID_ITEM_TABELA_PCP = 21");
  c.execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 1 WHERE ID_ITEM_TABELA_PCP = 22");
  insertBox(c, 1, "000000001007", 12.1, 21, 2, 5);
  insertBox(c, 2, "000000002007", 11.9, 22, 2, 6);
  const QString bloco = "BEGIN zenta_pcp.pkg_tabela_pcp.encerra_ordem_producao(:id_tabela_pcp); COMMIT; END;";
  c.execute(bloco, {{"id_tabela_pcp", 2}});
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 22"), "C");
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 21"), "A");
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 2"), "A");

  // A reversed box (PRODUCAO 0) does not count; the second real box completes the programme.
  insertBox(c, 3, "000000003007", 12.0, 21, 2, 5);
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET PRODUCAO = 0 WHERE ID_LOTE_ENTRADA = 3");
  c.execute(bloco, {{"id_tabela_pcp", 2}});
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 2"), "A");
  insertBox(c, 4, "000000004007", 12.0, 21, 2, 5);
  c.execute(bloco, {{"id_tabela_pcp", 2}});
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 2"), "E");
  EXPECT_EQ(db::toDateTime(value(c, "SELECT DATA_ENCERRAMENTO FROM ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 2")),
            TestPlant::defaultClock());
  EXPECT_EQ(text(c, "SELECT USUARIO_ENCERRAMENTO FROM ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 2"), "DEMO");
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP WHERE ID_TABELA_PCP = 2 "
                       "AND DATA_FIM IS NULL"), 0);
  EXPECT_EQ(db::toText(situacaoTabela(c, 2)), "Encerrada");
  // Closing again changes nothing.
  c.execute(bloco, {{"id_tabela_pcp", 2}});
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 2"), "E");
}

TEST_P(EncerraOrdemProducao, WeightItemsAndProgrammesWithWorkLeft) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  // Sausage programme 4: item 41 counts kg (30 planned), item 42 has no plan and stays open.
  c.execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 30 WHERE ID_ITEM_TABELA_PCP = 41");
  c.execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = NULL WHERE ID_ITEM_TABELA_PCP = 42");
  insertBox(c, 1, "000000001007", 20.5, 41, 4, 9);
  insertBox(c, 2, "000000002007", 9.5, 41, 4, 9);
  c.execute("BEGIN zenta_pcp.pkg_tabela_pcp.encerra_ordem_producao(:id); END;", {{"id", 4}});
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 41"), "C");
  EXPECT_EQ(text(c, "SELECT SITUACAO FROM ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 4"), "A");
  EXPECT_TRUE(errorOf([&] {
                c.execute("BEGIN zenta_pcp.pkg_tabela_pcp.encerra_ordem_producao(:id); END;", {{"id", 4711}});
              }).contains("ORA-20030: Ordem de Produção 4711 não encontrada!"));
}

TEST_P(LoteEntrada, NewBoxesAreStampedWithTheirMomentAndUser) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007");
  EXPECT_EQ(db::toDateTime(value(c, "SELECT DATA_ETIQUETA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1")),
            TestPlant::defaultClock());
  EXPECT_EQ(text(c, "SELECT USUARIO_CRIACAO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1"), "DEMO");
}

TEST_P(LoteEntrada, PrintCancellationKeepsTheBoxAndTheReason) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007");
  insertBox(c, 2, "000000002007");
  c.execute("INSERT INTO ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE (ID_LOTE_ENTRADA_LOTE_ABATE, ID_LOTE_ENTRADA, ID_LOTE_ABATE, "
            "QUANTIDADE_PECA) VALUES (1, 1, 1, 4)");
  c.execute("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA, ID_LOTE_ENTRADA) "
            "VALUES (1, '0000000011000010010001', 1)");
  c.execute("INSERT INTO ZENTA_PCP.PRATELEIRA (ID_PRATELEIRA, CORREDOR, NUMERO_PRATELEIRA) VALUES (1, 1, 1)");
  c.execute("INSERT INTO ZENTA_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM, ID_LOTE_ENTRADA) "
            "VALUES (1, 1, 1, 1)");
  c.execute("INSERT INTO ZENTA_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA) "
            "VALUES (1, 42, 1)");
  c.execute("INSERT INTO ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_SAIDA_PRODUCAO_PROCESSOS, ID_LOTE_ENTRADA) VALUES (1, 1)");

  const QString undo =
      "BEGIN\n"
      "  zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 1;\n"
      "  zenta_pcp.pkg_lote_entrada.v_motivo_nao_impressao := :motivo;\n"
      "  DELETE zenta_pcp.lote_entrada WHERE id_lote_entrada = :id_lote_entrada;\n"
      "  zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;\n"
      "EXCEPTION WHEN OTHERS THEN\n"
      "  zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;\n"
      "  RAISE;\n"
      "END;";
  c.execute(undo, {{"motivo", "04-Falha na impressão"}, {"id_lote_entrada", 1}});

  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1"), 0);
  const db::Rows kept = c.select("SELECT NUMERO_CAIXA, MOTIVO, DATA_CANCELAMENTO, USUARIO_CANCELAMENTO, ID_ITEM_TABELA_PCP "
                                 "FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA");
  ASSERT_EQ(kept.rows.size(), 1u);
  EXPECT_EQ(db::toText(kept.rows[0][0]), "000000001007");
  EXPECT_EQ(db::toText(kept.rows[0][1]), "04-Falha na impressão");
  EXPECT_EQ(db::toDateTime(kept.rows[0][2]), TestPlant::defaultClock());
  EXPECT_EQ(db::toText(kept.rows[0][3]), "DEMO");
  EXPECT_EQ(db::toInteger(kept.rows[0][4]), 11);
  // What hung on the box is released.
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE"), 0);
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS"), 0);
  EXPECT_TRUE(db::isNull(value(c, "SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.ETIQUETA_INTERNA")));
  EXPECT_TRUE(db::isNull(value(c, "SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.ITEM_PRATELEIRA")));
  EXPECT_TRUE(db::isNull(value(c, "SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.PRODUCAO_AUTOMATICA")));
  EXPECT_EQ(text(c, "SELECT MENSAGEM_ERRO FROM ZENTA_PCP.PRODUCAO_AUTOMATICA").toStdString(),
            "IMPRESSÃO CANCELADA - < 04-Falha na impressão >");
  EXPECT_EQ(integer(c, "SELECT ZENTA_PCP.PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO FROM DUAL"), 0);

  // A plain delete is not a print cancellation.
  c.execute("DELETE zenta_pcp.lote_entrada WHERE id_lote_entrada = 2");
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), 1);
}

TEST_P(LoteEntrada, AShippedBoxIsNeverDeletedAndTheCancellationFlagIsReset) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007");
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE ID_LOTE_ENTRADA = 1");
  const QString msg = errorOf([&] {
    c.execute("BEGIN zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 1;"
              " DELETE zenta_pcp.lote_entrada WHERE id_lote_entrada = 1;"
              " zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;"
              " EXCEPTION WHEN OTHERS THEN zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 0; RAISE; END;");
  });
  EXPECT_TRUE(msg.contains("A etiqueta já foi expedida e não pode ser excluída!")) << msg.toStdString();
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA"), 1);
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), 0);
  EXPECT_EQ(integer(c, "SELECT ZENTA_PCP.PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO FROM DUAL"), 0);
}

TEST_P(EstornaLoteEntrada, MarksTheBoxReversedWithItsReason) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007");
  insertBox(c, 2, "000000002007");
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PALLET = 7");
  const QString bloco = "BEGIN zenta_pcp.pkg_lote_entrada.estorna_lote_entrada(:id_lote_entrada, :id_motivo_estorno); END;";
  c.execute(bloco, {{"id_lote_entrada", 1}, {"id_motivo_estorno", 2}});
  const db::Rows r = c.select("SELECT ESTORNO, PRODUCAO, ID_PALLET, ID_MOTIVO_ESTORNO, DATA_ESTORNO, USUARIO_ESTORNO "
                              "FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(r.rows[0][0]), 1);
  EXPECT_EQ(db::toInteger(r.rows[0][1]), 0);
  EXPECT_TRUE(db::isNull(r.rows[0][2]));
  EXPECT_EQ(db::toInteger(r.rows[0][3]), 2);
  EXPECT_EQ(db::toDateTime(r.rows[0][4]), TestPlant::defaultClock());
  EXPECT_EQ(db::toText(r.rows[0][5]), "DEMO");
  EXPECT_EQ(integer(c, "SELECT ID_PALLET FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 2"), 7);

  // Refusals: reversed again, shipped, unknown reason, unknown box. A null reason is allowed.
  EXPECT_TRUE(errorOf([&] { c.execute(bloco, {{"id_lote_entrada", 1}, {"id_motivo_estorno", 2}}); })
                  .contains("ORA-20042: A Etiqueta 000000001007 já passou pelo Estorno!"));
  EXPECT_TRUE(errorOf([&] { c.execute(bloco, {{"id_lote_entrada", 2}, {"id_motivo_estorno", 77}}); })
                  .contains("ORA-20044: O Motivo de Estorno informado(77) não foi encontrado!"));
  EXPECT_TRUE(errorOf([&] { c.execute(bloco, {{"id_lote_entrada", 99}, {"id_motivo_estorno", QVariant()}}); })
                  .contains("ORA-20041"));
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE ID_LOTE_ENTRADA = 2");
  EXPECT_TRUE(errorOf([&] { c.execute(bloco, {{"id_lote_entrada", 2}, {"id_motivo_estorno", QVariant()}}); })
                  .contains("ORA-20043: A Etiqueta 000000002007 já foi Expedida!"));
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET EXPEDIDO = 0 WHERE ID_LOTE_ENTRADA = 2");
  c.execute(bloco, {{"id_lote_entrada", 2}, {"id_motivo_estorno", QVariant()}});
  EXPECT_EQ(integer(c, "SELECT ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 2"), 1);
  EXPECT_TRUE(db::isNull(value(c, "SELECT ID_MOTIVO_ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 2")));
}

TEST_P(EstornaLoteEntrada, WithApprovalWorkflowTheReversalWaits) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  c.execute("UPDATE ZENTA.CONFIG_ZENTA SET UTILIZA_WF_PRODUCAO = 1");
  insertBox(c, 1, "000000001007");
  c.execute("BEGIN zenta_pcp.pkg_lote_entrada.estorna_lote_entrada(:id, :motivo); END;", {{"id", 1}, {"motivo", 1}});
  EXPECT_EQ(integer(c, "SELECT ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1"), 2);
  EXPECT_EQ(integer(c, "SELECT PRODUCAO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1"), 1);
  const db::Rows s = c.select("SELECT ID_SOLICITACAO_ESTORNO, ID_MOTIVO_ESTORNO, SITUACAO, USUARIO_SOLICITACAO "
                              "FROM ZENTA_PCP.SOLICITACAO_ESTORNO_PRODUCAO WHERE ID_LOTE_ENTRADA = 1");
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(s.rows[0][0]), 1);
  EXPECT_EQ(db::toInteger(s.rows[0][1]), 1);
  EXPECT_EQ(db::toText(s.rows[0][2]), "P");
  EXPECT_EQ(db::toText(s.rows[0][3]), "DEMO");
  // Waiting counts as reversed for a second attempt.
  EXPECT_TRUE(errorOf([&] {
                c.execute("BEGIN zenta_pcp.pkg_lote_entrada.estorna_lote_entrada(:id, :motivo); END;",
                          {{"id", 1}, {"motivo", 1}});
              }).contains("já passou pelo Estorno"));
}

TEST_P(ApagarProcessosFabricacao, RemovesOnlyTheProcessRecordsOfTheBox) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007");
  insertBox(c, 2, "000000002007");
  for (int i = 1; i <= 3; ++i)
    c.execute("INSERT INTO ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_SAIDA_PRODUCAO_PROCESSOS, ID_LOTE_ENTRADA, PESO) "
              "VALUES (:id, :lote, 1.5)",
              {{"id", i}, {"lote", i == 3 ? 2 : 1}});
  c.execute("BEGIN ZENTA_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO(:ID_LOTE_ENTRADA); END;", {{"ID_LOTE_ENTRADA", 1}});
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS WHERE ID_LOTE_ENTRADA = 1"), 0);
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS WHERE ID_LOTE_ENTRADA = 2"), 1);
  EXPECT_TRUE(errorOf([&] {
                c.execute("BEGIN ZENTA_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO(:ID); END;", {{"ID", QVariant()}});
              }).contains("ORA-20040"));
}

TEST_P(AlocarPallet, AllocatesToAnAddressOfItsChamberWithinCapacity) {
  TestPlant plant(GetParam(), true);   // address 1: chamber 1, 2 pallets; address 3: chamber 2, no limit
  auto& c = plant.connection();
  for (int id = 1; id <= 4; ++id)
    c.execute("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SITUACAO, ID_ITEM_TABELA_PCP) VALUES (:id, 'C', 21)", {{"id", id}});
  const QString bloco = "BEGIN zenta_pcp.pkg_pallet.alocar_pallet(:id_pallet, :id_endereco, :id_camara); END;";
  c.execute(bloco, {{"id_pallet", 1}, {"id_endereco", 3}, {"id_camara", QVariant()}});
  const db::Rows r = c.select("SELECT ID_ENDERECO_ALMOXARIFADO, ID_CAMARA, DATA_ALOCACAO, USUARIO_ALOCACAO "
                              "FROM ZENTA_PCP.PALLET WHERE ID_PALLET = 1");
  EXPECT_EQ(db::toInteger(r.rows[0][0]), 3);
  EXPECT_EQ(db::toInteger(r.rows[0][1]), 2);
  EXPECT_EQ(db::toDateTime(r.rows[0][2]), TestPlant::defaultClock());
  EXPECT_EQ(db::toText(r.rows[0][3]), "DEMO");

  const struct {
    QVariant pallet, endereco, camara;
    const char* erro;
  } refusals[] = {
      {99, 3, QVariant(), "ORA-20050"},
      {QVariant(), 3, QVariant(), "ORA-20050"},
      {2, QVariant(), QVariant(), "ORA-20051"},
      {2, 42, QVariant(), "ORA-20052"},
      {2, 1, 2, "ORA-20053"},
  };
  for (const auto& k : refusals)
    EXPECT_TRUE(errorOf([&] {
                  c.execute(bloco, {{"id_pallet", k.pallet}, {"id_endereco", k.endereco}, {"id_camara", k.camara}});
                }).contains(k.erro))
        << k.erro;

  // Capacity of address 1 is two pallets; a discarded pallet does not take a place.
  c.execute(bloco, {{"id_pallet", 2}, {"id_endereco", 1}, {"id_camara", 1}});
  c.execute(bloco, {{"id_pallet", 3}, {"id_endereco", 1}, {"id_camara", QVariant()}});
  EXPECT_TRUE(errorOf([&] { c.execute(bloco, {{"id_pallet", 4}, {"id_endereco", 1}, {"id_camara", QVariant()}}); })
                  .contains("ORA-20054"));
  c.execute("UPDATE ZENTA_PCP.PALLET SET SITUACAO = 'E' WHERE ID_PALLET = 3");
  c.execute(bloco, {{"id_pallet", 4}, {"id_endereco", 1}, {"id_camara", QVariant()}});
  EXPECT_EQ(integer(c, "SELECT ID_ENDERECO_ALMOXARIFADO FROM ZENTA_PCP.PALLET WHERE ID_PALLET = 4"), 1);
  // Allocating a pallet again to the address it holds does not count itself.
  c.execute(bloco, {{"id_pallet", 4}, {"id_endereco", 1}, {"id_camara", QVariant()}});
}

TEST_P(SegundaVia, CopiesAreStampedWithTheirMomentAndUser) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007");
  c.execute("INSERT INTO ZENTA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) VALUES (:id, :motivo, :estacao)",
            {{"id", 1.0}, {"motivo", 2}, {"estacao", "DEMO-STATION"}});
  EXPECT_EQ(db::toDateTime(value(c, "SELECT DATA_SEGUNDA_VIA FROM ZENTA_PCP.SEGUNDA_VIA")), TestPlant::defaultClock());
  EXPECT_EQ(text(c, "SELECT USUARIO FROM ZENTA_PCP.SEGUNDA_VIA"), "DEMO");
  EXPECT_EQ(integer(c, "SELECT count(id_lote_entrada) FROM zenta_pcp.segunda_via WHERE id_lote_entrada = 1"), 1);
}
