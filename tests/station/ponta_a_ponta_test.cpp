// One box from the login to the printer, on a plant file and on a plant server: the DEMO user
// logs in on the offal line, F1, product 2002, a stable weight from scale-sim over TCP, F5; the
// label job records the production entry and the label arrives at label-sink.
#include "station/ponta_a_ponta_fixture.h"

#include "platform/db/value.h"

using ponta_a_ponta::aguardar;

namespace {

class PontaAPonta : public ponta_a_ponta::Fixture {};

TEST_P(PontaAPonta, LoginProdutoPesoEstavelCaixaGravadaEEtiquetaNaImpressora) {
  ligarBalanca(QStringLiteral("0 for 3s, 10.850 unstable for 1s, 10.850 stable for 60s"));
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    pesarEImprimir(tela, QStringLiteral("10.000"));
    ASSERT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() >= 1; }, 5000)) << "the box list was not refreshed";
  });
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();

  // The production entry of the box, with its weights and tare.
  ASSERT_FALSE(numeroCaixa.isEmpty());
  const db::Rows r = conexao().select(
      QStringLiteral("SELECT PESO, TARA_TOTAL, QUANTIDADE, ID_TABELA_PCP, ID_ITEM_TABELA_PCP,"
                     " NOME_TERMINAL, TARA_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"),
      {{QStringLiteral("N"), numeroCaixa}});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(db::toFloat(r.value(0, QStringLiteral("PESO"))), 10.0);
  EXPECT_DOUBLE_EQ(db::toFloat(r.value(0, QStringLiteral("TARA_TOTAL"))), 0.85);
  EXPECT_EQ(db::toInteger(r.value(0, QStringLiteral("QUANTIDADE"))), 4);
  EXPECT_EQ(db::toInteger(r.value(0, QStringLiteral("ID_TABELA_PCP"))), 2);
  EXPECT_EQ(db::toInteger(r.value(0, QStringLiteral("ID_ITEM_TABELA_PCP"))), 22);
  EXPECT_EQ(db::toText(r.value(0, QStringLiteral("NOME_TERMINAL"))), QStringLiteral("DEMO-STATION"));
  // The label bytes at the printer carry the box number.
  const auto jobs = impressora->jobs();
  ASSERT_GE(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].data.contains(numeroCaixa.toLatin1())) << jobs[0].data.left(400).toStdString();
}

PONTA_A_PONTA_BACKENDS(PontaAPonta);

}  // namespace
