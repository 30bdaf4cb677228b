// Recording of a label: the production entry with every column, internal labels and automatic
// production in one transaction, the slaughter-lot pieces, the shelf rules, the undo and the
// slaughter-record and second-copy marks.
#include "label_job_fixture.h"

#include "labels/gravacao_lote_entrada.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

using labels::TEtiqueta;
using labels_test::JobPlant;

namespace {

// The column goes into the SQL as text, because a name can't be bound as a parameter; this also
// lets callers pass expressions such as TO_CHAR(...). Only the id is bound, so c must come from
// the test itself.
QVariant coluna(JobPlant& p, qint64 id, const QString& c) {
  return p.valor(QStringLiteral("SELECT %1 FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id").arg(c), {{"id", id}});
}

// Fills the label with values that differ from one another where it can, so a value written to the
// wrong column shows up, then reads each column back as text.
TEST(GravaLoteEntrada, WritesEveryColumnOfTheEntry) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "000000777007";
  // The times are there to be dropped: production, printing and validity dates must all be stored
  // at midnight, whatever the hour given.
  e.dataProducao = QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9));
  e.dataImpressa = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
  e.dataValidade = QDateTime(QDate(2027, 2, 13), QTime(23, 59));
  e.dataAbate = QDateTime(QDate(2026, 12, 14), QTime(0, 0));
  e.dataCongelamento = QDateTime(QDate(2026, 12, 20), QTime(0, 0));
  e.sexo = "M";
  e.idLocalProducao = 1;
  e.idOrdemVenda = 1;
  e.idPallet = 33;
  e.pesoPadraoReal = 18.42;
  e.idProcesso = 1;
  e.agruparProcesso = "DES";
  e.utilizaProcessoProducao = true;
  e.qtdeVara = 3;
  e.idRecipienteIndustrial = 1;
  e.taraTotalVara = 1.2;
  e.pesoRecipiente = 38.5;
  // A zero key here must reach the table as null, so the expected text for ID_RECEPCAO_ORIGEM
  // below is empty.
  e.idRecepcaoOrigem = 0;
  e.idRastreioOrigem = 70;
  e.reimpressao = 0;
  e.reprocessamento = 0;
  labels::GravaLoteEntrada(e, p.database());
  // The recording writes the key it drew back into the label, and the functions called after it
  // rely on that key to find the entry.
  const qint64 id = db::toInteger(e.idLoteEntradaGerado);
  ASSERT_GT(id, 0);
  // The last value of the sequence equals the key, so it was drawn from this sequence and only
  // once.
  EXPECT_EQ(p.sequencia(labels::SequenciaLoteEntrada), id);

  const std::vector<std::pair<QString, QString>> esperado = {
      {"NUMERO_CAIXA", "000000777007"},
      {"TO_CHAR(DATA_PRODUCAO, 'DD/MM/YYYY HH24:MI:SS')", "15/12/2026 00:00:00"},
      {"SEQUENCIAL_PRODUTO", "1"},
      {"PESO", "18.5"},
      {"TIPO_MOVIMENTO", "10"},
      {"ESPECIE_MOVIMENTO", "PRD"},
      {"ID_PARAMETRO_LOTE", "1"},
      {"TO_CHAR(DATA_VALIDADE, 'DD/MM/YYYY HH24:MI:SS')", "13/02/2027 00:00:00"},
      {"QUANTIDADE", "4"},
      {"TIPO_EMBALAGEM", "1"},
      {"TARA_TOTAL", "0.95"},
      {"REIMPRESSAO", "0"},
      {"PRODUCAO", "1"},
      {"REPROCESSAMENTO", "0"},
      {"TARA_EMBALAGEM", "0.15"},
      {"TARA_CAIXA", "0.8"},
      {"ID_TABELA_PCP", "1"},
      {"ID_IDIOMA", "1"},
      {"ID_ITEM_TABELA_PCP", "11"},
      {"TO_CHAR(DATA_IMPRESSA, 'DD/MM/YYYY HH24:MI:SS')", "16/12/2026 00:00:00"},
      {"TO_CHAR(DATA_ABATE, 'DD/MM/YYYY')", "14/12/2026"},
      {"ID_LOTE_ANTERIOR", ""},
      {"TO_CHAR(DATA_CONGELAMENTO, 'DD/MM/YYYY')", "20/12/2026"},
      {"SEXO", "M"},
      {"CODIGO_SIF", "1234"},
      {"ID_LOCAL_PRODUCAO", "1"},
      {"ID_LINHA_PRODUCAO", "101"},
      {"ID_ORDEM_VENDA", "1"},
      {"ID_PALLET", "33"},
      {"NOME_TERMINAL", "DEMO-STATION"},
      {"PESO_PADRAO_REAL", "18.42"},
      {"ID_PROCESSO", "1"},
      {"AGRUPARPROCESSO", "DES"},
      {"UTILIZA_PROCESSO_PRODUCAO", "1"},
      {"QTDE_VARA", "3"},
      {"ID_RECIPIENTE_INDUSTRIAL", "1"},
      {"TARA_TOTAL_VARA", "1.2"},
      {"PESO_RECIPIENTE", "38.5"},
      {"ID_RECEPCAO_ORIGEM", ""},
      {"ID_RASTREIO_ORIGEM", "70"},
      {"USUARIO_CRIACAO", "DEMO"},
  };
  // Comparing as text gives a null and an empty value the same form, which is why columns expected
  // to be null are listed with an empty string.
  for (const auto& [c, v] : esperado) EXPECT_EQ(db::toText(coluna(p, id, c)), v) << c.toStdString();
}

TEST(GravaLoteEntrada, ZeroMeansNullForTheOptionalKeys) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "X1";
  labels::GravaLoteEntrada(e, p.database());
  const qint64 id = db::toInteger(e.idLoteEntradaGerado);
  // These are left as the fixture gives them. A zero written into a key column would point at a
  // row that does not exist, so the absence has to be stored as null.
  for (const char* c : {"PESO_PADRAO_REAL", "ID_PROCESSO", "ID_RECIPIENTE_INDUSTRIAL", "ID_RECEPCAO_ORIGEM", "ID_RASTREIO_ORIGEM",
                        "DATA_ABATE", "DATA_CONGELAMENTO", "SEXO", "ID_PALLET", "ID_ORDEM_VENDA", "ID_LOCAL_PRODUCAO"})
    EXPECT_TRUE(db::isNull(coluna(p, id, c))) << c;
  // The two exceptions: a flag and a count, for which 0 is a real value and is stored as such.
  EXPECT_EQ(db::toText(coluna(p, id, "UTILIZA_PROCESSO_PRODUCAO")), "0");
  EXPECT_EQ(db::toText(coluna(p, id, "QTDE_VARA")), "0");
}

TEST(GravaLoteEntrada, LinksTheInternalLabelsAndRecordsTheAutomaticProduction) {
  JobPlant p;
  for (int i = 1; i <= 3; ++i)
    p.c().execute("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) VALUES (:id, :c)",
                  {{"id", 500 + i}, {"c", QString("%1").arg(i, 22, 10, QChar('0'))}});
  // The station only reads pre-labels: like the ERP, the plant refuses any change to them.
  p.c().execNative("CREATE TRIGGER PRE_ETIQUETA_SO_LEITURA BEFORE UPDATE ON ZENTA_PCP__PRE_ETIQUETA"
                   " BEGIN SELECT RAISE(ABORT, 'ORA-01031: insufficient privileges'); END");
  // Links labels 501 and 503 and leaves 502 out, so the test sees both that the listed ones get
  // the entry's key and that a neighbour is left alone. The trigger above turns any update of a
  // pre-label into an error, which would fail the recording.
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "X2";
  e.geraProducaoAutomatica = true;
  e.PreEtiquetaID = 42;
  e.PreEtiquetasLeitura = "0000050010000000042";
  e.PreEtiquetaQtdePecas = 5;
  e.pesoLiquido = 18.123L;
  e.etiquetasInternasCaixa = {{501, "2002", "1"}, {503, "2002", "3"}};
  labels::GravaLoteEntrada(e, p.database());
  const qint64 id = db::toInteger(e.idLoteEntradaGerado);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_LOTE_ENTRADA = :id", {{"id", id}}), 2);
  EXPECT_TRUE(db::isNull(p.valor("SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_ETIQUETA_INTERNA = 502")));

  // One row is expected, and it ties together the entry, the pre-label and the line. Its creation
  // date keeps hour and minute, unlike the dates of the entry.
  const auto r = p.c().select("SELECT ID_PRODUCAO_AUTOMATICA, ID_LINHA_PRODUCAO, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA, "
                              "TO_CHAR(DATA_PRODUCAO, 'DD/MM/YYYY'), TO_CHAR(DATA_CRIACAO, 'DD/MM/YYYY HH24:MI'), USUARIO_CRIACAO, "
                              "STRING_PLC, MENSAGEM_ERRO, ID_TABELA_PCP, ORIGEM_AUTOMATICA FROM ZENTA_PCP.PRODUCAO_AUTOMATICA");
  ASSERT_EQ(r.rows.size(), 1u);
  const auto& row = r.rows[0];
  EXPECT_EQ(db::toInteger(row[0]), p.sequencia("ZENTA_PCP.SQ_PRODUCAO_AUTOMATICA"));
  EXPECT_EQ(db::toText(row[1]), "101");
  EXPECT_EQ(db::toText(row[2]), "42");
  EXPECT_EQ(db::toInteger(row[3]), id);
  EXPECT_EQ(db::toText(row[4]), "15/12/2026");
  EXPECT_EQ(db::toText(row[5]), "15/12/2026 08:30");
  EXPECT_EQ(db::toText(row[6]), "DEMO");
  // Three parts joined by %: the reading as it came, the pieces with two digits, and the net
  // weight in grams, so 5 gives 05 and 18.123 kg gives 18123g.
  EXPECT_EQ(db::toText(row[7]), "0000050010000000042%05%18123g");
  EXPECT_EQ(db::toText(row[8]), "Gerado Lote Entrada (Saída de Produção)");
  EXPECT_EQ(db::toText(row[9]), "1");
  EXPECT_EQ(db::toText(row[10]), "0");
}

// Makes the write of the automatic production fail once the entry is already inserted, and checks
// that the entry and the link of label 501 both go with it. If they were committed apart, a box
// would remain that the caller believes was not recorded.
TEST(GravaLoteEntrada, AFailureAfterTheInsertLeavesNothingRecorded) {
  JobPlant p;
  p.c().execute("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) VALUES (501, 'A')");
  p.c().execNative("CREATE TRIGGER FALHA_PA BEFORE INSERT ON ZENTA_PCP__PRODUCAO_AUTOMATICA "
                   "BEGIN SELECT RAISE(ABORT, 'ORA-20999: falha simulada'); END;");
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "X3";
  e.geraProducaoAutomatica = true;
  e.etiquetasInternasCaixa = {{501, "2002", "A"}};
  EXPECT_THROW(labels::GravaLoteEntrada(e, p.database()), std::exception);
  EXPECT_FALSE(db::isNull(e.idLoteEntradaGerado)) << "the key drawn stays known";
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = 'X3'"), 0);
  EXPECT_TRUE(db::isNull(p.valor("SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_ETIQUETA_INTERNA = 501")));
  // A transaction left open would take in whatever the connection writes next, so the failure must
  // also close it.
  EXPECT_FALSE(p.database().inTransaction());
  // The next entry gets a new key: keys are never reused.
  TEtiqueta outra = p.etiqueta();
  outra.numeroCaixa = "X4";
  labels::GravaLoteEntrada(outra, p.database());
  // Sequences are outside the transaction: the rollback removes the row but does not give the
  // number back.
  EXPECT_GT(db::toInteger(outra.idLoteEntradaGerado), db::toInteger(e.idLoteEntradaGerado));
}

// Two digits are a minimum, not a limit: 7 becomes 07 while 123 stays whole. Grams keep a fraction
// when there is one, 0.0125 kg being 12.5g, and show no decimals otherwise, 18.5 kg being 18500g.
TEST(StringPlc, ReadingPiecesAndGrams) {
  TEtiqueta e;
  e.PreEtiquetasLeitura = "ABC";
  e.PreEtiquetaQtdePecas = 7;
  e.pesoLiquido = 18.5L;
  EXPECT_EQ(labels::StringPlc(e), "ABC%07%18500g");
  e.PreEtiquetaQtdePecas = 123;
  e.pesoLiquido = 0.0125L;
  EXPECT_EQ(labels::StringPlc(e), "ABC%123%12.5g");
}

// Lot 1 already has 2 pieces and gets 3 more, giving 5; lot 2 is new with 4; lot 3 is new with 0
// and still gets a row.
TEST(GravaPecasLoteAbate, AddsToExistingRowsInsertsNewOnesAndReleasesTheList) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "X5";
  labels::GravaLoteEntrada(e, p.database());
  const qint64 id = db::toInteger(e.idLoteEntradaGerado);
  p.c().execute("INSERT INTO ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE (ID_LOTE_ENTRADA_LOTE_ABATE, ID_LOTE_ENTRADA, ID_LOTE_ABATE, "
                "QUANTIDADE_PECA) VALUES (1, :id, 1, 2)",
                {{"id", id}});
  // Kept for comparison because the number of keys drawn is part of the behaviour: three are used
  // up although only two rows are inserted.
  const qint64 antes = p.sequencia(labels::SequenciaLoteEntradaLoteAbate);
  e.atualizaLoteAbate = 1;
  e.listaLoteAbate = {{1, 3}, {2, 4}, {3, 0}};
  labels::GravaPecasLoteAbate(e, p.database());
  // The list is emptied by the call, and this is what keeps a repeated call from adding the same
  // pieces twice; the sum checked last stays at 5 + 4 = 9.
  EXPECT_TRUE(e.listaLoteAbate.empty());
  EXPECT_EQ(p.sequencia(labels::SequenciaLoteEntradaLoteAbate), antes + 3) << "a key is drawn for every lot";
  const auto r = p.c().select("SELECT ID_LOTE_ABATE, QUANTIDADE_PECA FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE "
                              "WHERE ID_LOTE_ENTRADA = :id ORDER BY ID_LOTE_ABATE",
                              {{"id", id}});
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(db::toInteger(r.rows[0][1]), 5);
  EXPECT_EQ(db::toInteger(r.rows[1][1]), 4);
  EXPECT_EQ(db::toInteger(r.rows[2][1]), 0);
  labels::GravaPecasLoteAbate(e, p.database());   // nothing left to write
  EXPECT_EQ(p.inteiro("SELECT SUM(QUANTIDADE_PECA) FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE WHERE ID_LOTE_ENTRADA = :id", {{"id", id}}), 9);
}

// ---- Shelves

using labels_test::Prateleira;
using labels_test::monta;

// Shelves are given as number, corridor, product (null for a loose one) and places, with X for
// taken. Slot ids are shelf * 100 + place. In the second case place 2 is the highest taken on
// either shelf, so place 3 comes next, and shelf 1 wins: 103. In the third, last places are taken,
// so the lowest free place of each shelf competes; shelf 2 is in corridor 1 and comes before shelf
// 3: 201.
TEST(OcupaPrateleira, FollowsTheShelfRules) {
  struct Caso {
    const char* nome;
    const char* tipo;
    std::vector<Prateleira> prateleiras;
    // More than one slot can be right: for kind A the next place on any of the loose shelves will
    // do, so 503 and 603 are both accepted.
    std::set<int> aceitas;   // empty: nothing is assigned
  };
  const std::vector<Caso> casos = {
      {"none full: the place after the highest occupied, by corridor", "P",
       {{1, 2, 1, "X__"}, {2, 1, 1, "X__"}}, {202}},
      {"none full: the place after the highest occupied over all shelves", "P",
       {{1, 1, 1, "XX__"}, {2, 1, 1, "X___"}}, {103}},
      {"a shelf full: the lowest free slot of each shelf, by corridor then shelf", "P",
       {{1, 2, 1, "X_X"}, {2, 1, 1, "_XX"}, {3, 1, 1, "X__"}}, {201}},
      {"a shelf full: holes first", "P",
       {{1, 1, 1, "X_XX"}, {2, 1, 1, "XX__"}}, {102}},
      {"only the product's shelves", "P",
       {{1, 1, QVariant(), "____"}, {2, 1, 2, "____"}, {3, 5, 1, "____"}}, {301}},
      {"loose shelves: any slot one place after", "A",
       {{5, 3, QVariant(), "XX__"}, {6, 1, QVariant(), "X___"}, {7, 1, 1, "XXX_"}}, {503, 603}},
      {"no slot qualifies", "P", {{1, 1, 1, "XXX"}}, {}},
      {"another kind assigns nothing", "Z", {{1, 1, 1, "___"}}, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A new plant for each case, so shelves and occupied places of one do not count in the next.
    JobPlant p;
    monta(p, caso.prateleiras);
    TEtiqueta e = p.etiqueta();
    e.numeroCaixa = "P1";
    e.tipoPrateleira = caso.tipo;
    // The entry comes first because the slot is marked with its key.
    labels::GravaLoteEntrada(e, p.database());
    const QVariant vaga = labels::OcupaPrateleira(e, p.database());
    // Counted by entry, to catch a call that returns one slot but marks several, or marks one
    // while returning null.
    const qint64 ocupadas = p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA = :id",
                                      {{"id", e.idLoteEntradaGerado}});
    if (caso.aceitas.empty()) {
      EXPECT_TRUE(db::isNull(vaga));
      EXPECT_EQ(ocupadas, 0);
    } else {
      EXPECT_TRUE(caso.aceitas.count(static_cast<int>(db::toInteger(vaga)))) << "slot " << db::toText(vaga).toStdString();
      EXPECT_EQ(ocupadas, 1);
    }
  }
}

TEST(OcupaPrateleira, TwoStationsNeverTakeTheSameSlot) {
  JobPlant p;
  // Two shelves of 12 places for 24 boxes, with none to spare: if two threads took the same slot,
  // a box would be left without one or a place would stay free.
  monta(p, {{1, 1, QVariant(), "____________"}, {2, 2, QVariant(), "____________"}});
  std::vector<TEtiqueta> caixas;
  for (int i = 0; i < 24; ++i) {
    TEtiqueta e = p.etiqueta();
    e.numeroCaixa = QString("C%1").arg(i);
    e.tipoPrateleira = "A";
    // All entries are recorded before the threads start, so they compete for nothing but the
    // slots.
    labels::GravaLoteEntrada(e, p.database());
    caixas.push_back(e);
  }
  std::vector<std::thread> ts;
  std::atomic<int> erros{0};
  for (int t = 0; t < 2; ++t)
    ts.emplace_back([&, t] {
      // Each thread takes every second box, beginning with its own number, so no label is touched
      // by both and the vector needs no lock.
      for (size_t i = t; i < caixas.size(); i += 2) try {
          labels::OcupaPrateleira(caixas[i], p.database());
        } catch (...) {
          // An exception leaving a thread's function would end the whole program, so it is counted
          // here and checked after the threads are joined.
          ++erros;
        }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(erros, 0);
  EXPECT_EQ(p.inteiro("SELECT COUNT(DISTINCT ID_LOTE_ENTRADA) FROM ZENTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IS NOT NULL"), 24);
  // The loose shelves of the test are full (the demo plant's product shelves are not theirs).
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IS NULL AND ID_PRATELEIRA IN (1, 2)"), 0);
}

// ---- Undo

TEST(DesfazEtiqueta, DeletesTheEntryAsAPrintCancellationWithItsReason) {
  // Builds a box with everything the undo has to take back: the entry, a slot on a shelf and the
  // pieces of a slaughter lot.
  JobPlant p;
  monta(p, {{1, 1, 1, "___"}});
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "D1";
  e.atualizaPrateleira = true;
  e.tipoPrateleira = "P";
  labels::GravaLoteEntrada(e, p.database());
  labels::OcupaPrateleira(e, p.database());
  e.atualizaLoteAbate = 1;
  e.listaLoteAbate = {{1, 3}};
  labels::GravaPecasLoteAbate(e, p.database());
  const qint64 id = db::toInteger(e.idLoteEntradaGerado);

  labels::DesfazEtiqueta(e, p.database(), "04-Falha na impressão");
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id", {{"id", id}}), 0);
  // The entry is gone from its table but remains traceable here, under its old id and with the
  // reason passed by the caller.
  EXPECT_EQ(p.valor("SELECT MOTIVO FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA WHERE ID_LOTE_ENTRADA = :id", {{"id", id}}).toString(),
            "04-Falha na impressão");
  // No entry filter is needed: this box was the only one on a shelf, so any slot still taken would
  // be its own.
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IS NOT NULL"), 0);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE WHERE ID_LOTE_ENTRADA = :id", {{"id", id}}), 0);
  // The flag is a package variable and outlives the call, so it must be back at 0 before anyone
  // else deletes on this connection.
  EXPECT_EQ(db::toInteger(p.c().packageVariable("zenta_pcp.pkg_lote_entrada.v_cancelando_impressao")), 0);
  // A deletion that is not a print cancellation is not recorded as one.
  TEtiqueta outra = p.etiqueta();
  outra.numeroCaixa = "D2";
  labels::GravaLoteEntrada(outra, p.database());
  p.c().execute("DELETE FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = 'D2'");
  // Still the one row of D1: deleting D2 directly added none.
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), 1);
}

TEST(DesfazEtiqueta, AFailedDeletionResetsTheFlagAndPassesTheError) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "D3";
  labels::GravaLoteEntrada(e, p.database());
  // A shipped box can't be deleted, which gives the undo an error raised by the plant itself.
  p.c().execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE NUMERO_CAIXA = 'D3'");
  EXPECT_THROW(labels::DesfazEtiqueta(e, p.database(), "02-x"), std::exception);
  // The reset must happen on the error path too, since the exception skips whatever would follow a
  // successful deletion.
  EXPECT_EQ(db::toInteger(p.c().packageVariable("zenta_pcp.pkg_lote_entrada.v_cancelando_impressao")), 0);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = 'D3'"), 1);
  // Without anything of its own to undo it touches nothing.
  TEtiqueta nada = p.etiqueta();
  // With no entry of its own the label has nothing to take back, so the call must return without
  // deleting or logging a cancellation.
  nada.geraLoteEntrada = false;
  labels::DesfazEtiqueta(nada, p.database(), "04-x");
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), 0);
}

// ---- Marks

TEST(MarcaRegistroAbate, PrintedThenSecondCopies) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.cracha = "0101-B";
  // The slaughter day of the demo carcasses (the day the demo plant was made).
  e.dataAbate = db::toDateTime(p.valor("SELECT DATA_ABATE FROM ZENTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 1"));
  e.codigoEmpresa = 1;
  // Queries again at each call; a row kept from before would not show what the next mark changed.
  const auto estado = [&] {
    return p.c().select("SELECT IMPRIMIU, SEGUNDA_VIA, USUARIO_SEGUNDA_VIA FROM ZENTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 1").rows.at(0);
  };
  e.seta2ViaImpressa = true;   // a copy of a record never printed counts as printed
  labels::MarcaRegistroAbate(e, p.database());
  EXPECT_EQ(db::toInteger(estado()[0]), 1);
  EXPECT_EQ(db::toInteger(estado()[1]), 0);
  // The same call with the same label now gives another result, because what decides is the state
  // of the record: already printed, so this time it counts as a second copy and the user is noted.
  labels::MarcaRegistroAbate(e, p.database());   // now a real second copy
  EXPECT_EQ(db::toInteger(estado()[1]), 1);
  EXPECT_EQ(db::toText(estado()[2]), "DEMO");
  EXPECT_EQ(p.inteiro("SELECT NVL(IMPRIMIU, 0) FROM ZENTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 2"), 0) << "another badge";
  // An ordinary print, tried on the second record, which the earlier calls for another badge must
  // have left untouched.
  e.seta2ViaImpressa = false;
  e.cracha = "0102";
  labels::MarcaRegistroAbate(e, p.database());
  EXPECT_EQ(p.inteiro("SELECT IMPRIMIU FROM ZENTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 2"), 1);
}

TEST(SegundaVia, MarksTheBoxNumberAndRecordsTheCopy) {
  JobPlant p;
  p.caixa(700, "000000700007", 20);
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "000000700007";
  e.idLoteEntrada = 700;
  e.idMotivoSegundaVia = 2;
  // The last argument is the value to store: 1 sets the mark and 0, at the end of the test, clears
  // it.
  labels::MarcaSegundaVia(e, p.database(), 1);
  EXPECT_EQ(p.inteiro("SELECT SEGUNDA_VIA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 700"), 1);
  // Separate from the mark: this adds a row with the reason, the station and the user, so the copy
  // can be traced to whoever asked for it.
  labels::GravaSegundaVia(e, p.database());
  const auto r = p.c().select("SELECT ID_MOTIVO_SEGUNDA_VIA, ESTACAO, USUARIO FROM ZENTA_PCP.SEGUNDA_VIA WHERE ID_LOTE_ENTRADA = 700");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toText(r.rows[0][0]), "2");
  EXPECT_EQ(db::toText(r.rows[0][1]), "DEMO-STATION");
  EXPECT_EQ(db::toText(r.rows[0][2]), "DEMO");
  labels::MarcaSegundaVia(e, p.database(), 0);
  EXPECT_EQ(p.inteiro("SELECT SEGUNDA_VIA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 700"), 0);
}

}  // namespace
