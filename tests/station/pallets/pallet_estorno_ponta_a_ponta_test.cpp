// A pallet from the login to the printer and back, on a plant file and on a plant server: the
// DEMO user logs in on the offal line, F1, product 2001 (its order item puts boxes on pallets, here
// of 3 boxes); three weighings from scale-sim over TCP, each printed with F5 by the real label job,
// fill the pallet, which closes and prints its label at label-sink. Alt+F11 then reverses the last
// box: the entry is reversed in the plant and the pallet reopened. The station is usable
// afterwards: the next box goes on the reopened pallet and closes it again.
#include "station/ponta_a_ponta_fixture.h"
#include "station/iniciador_job.h"
#include "station/pallets/estacao_producao.h"
#include "station/pallets/painel_pallet.h"
#include "station/pallets/pallets_prateleiras.h"

using ponta_a_ponta::aguardar;
using station_test::etiquetasCom;
using station_test::etiquetasRecebidas;

namespace {

class PontaAPontaPallet : public ponta_a_ponta::Fixture {
 protected:
  // scale-sim as the workstation's Toledo network scale, its weights typed on its standard input
  // (one line each), so that the test weighs box after box.
  void ligarBalancaPorComandos() {
    const QString simulador = ponta_a_ponta::programa(QStringLiteral("tools/scale-sim/scale-sim"));
    ASSERT_TRUE(QFileInfo::exists(simulador)) << simulador.toStdString();
    const quint16 portaBalanca = ponta_a_ponta::portaLivre();
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P"),
                      {{QStringLiteral("P"), portaBalanca}});
    balanca.start(simulador, {QStringLiteral("--model"), QStringLiteral("toledo"), QStringLiteral("--tcp"),
                              QStringLiteral("127.0.0.1:%1").arg(portaBalanca)});
    ASSERT_TRUE(balanca.waitForStarted(5000));
    // It prints "TCP 127.0.0.1:<port>" once it listens.
    QByteArray saida;
    while (!saida.contains('\n')) {
      ASSERT_TRUE(balanca.waitForReadyRead(5000)) << balanca.readAllStandardError().toStdString();
      saida += balanca.readAllStandardOutput();
    }
  }
  void pesos(const QByteArray& linha) {
    balanca.write(linha + '\n');
    balanca.waitForBytesWritten(2000);
  }
  QVariant valor(const QString& sql, const QVariant& id = {}) {
    return conexao().selectValue(sql, id.isValid() ? db::Params{{QStringLiteral("ID"), id}} : db::Params{});
  }
  QString situacao(double idPallet) {
    return db::toText(valor(QStringLiteral("SELECT SITUACAO FROM ZENTA_PCP.PALLET WHERE ID_PALLET = :ID"), idPallet));
  }
};

}  // namespace

TEST_P(PontaAPontaPallet, CaixasFechamOPalletEstornoDaUltimaReabreEAEstacaoContinua) {
  // Pallets of 3 boxes for item 21 (product 2001).
  conexao().execute(
      QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIDA_PALLET = 3 WHERE ID_ITEM_TABELA_PCP = 21"));
  ligarBalancaPorComandos();
  if (HasFatalFailure()) return;
  const labelsink::LabelSink& recebidas = *impressora;
  std::vector<QString> caixas;
  double primeiro = 0, segundo = 0;

  // One box: the scale goes back to zero, then a box of 12.700 kg settles; F5 prints it.
  auto pesarEImprimir = [&](station::TF_ImpressaoEtiquetas* tela, int etiquetasAntes) {
    pesos("0");
    ASSERT_TRUE(aguardar([&] { return tela->lblPesoBruto->text() == QLatin1String("0.000"); }, 10000))
        << "the scale did not return to zero: " << tela->lblPesoBruto->text().toStdString();
    pesos("12.7 unstable for 0.4s, 12.7 stable");
    ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled() && tela->lblPesoLiq->text() == QLatin1String("12.000"); },
                         15000))
        << "no stable weight: gross " << tela->lblPesoBruto->text().toStdString() << ", tare "
        << tela->lblTara->text().toStdString() << ", net " << tela->lblPesoLiq->text().toStdString();
    const size_t antes = caixas.size();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, Qt::Key_F5);
    ASSERT_EQ(caixas.size(), antes + 1) << "no box was issued";
    ASSERT_TRUE(etiquetasRecebidas(recebidas, etiquetasAntes + 1)) << "the box label did not reach the printer";
    auto* job = dynamic_cast<station::IniciadorJob*>(&tela->iniciador());
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->aguardar(std::chrono::seconds(30)));
  };

  auto percorrer = [&](station::TF_ImpressaoEtiquetas* tela) {
    QObject::connect(tela, &station::TF_ImpressaoEtiquetas::etiquetaEmitida,
                     [&](const QString& n) { caixas.push_back(n); });
    auto* job = dynamic_cast<station::IniciadorJob*>(&tela->iniciador());
    ASSERT_NE(job, nullptr) << "the screen prints through the label job";
    SCOPED_TRACE("first product");
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2001"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    ASSERT_TRUE(tela->pallets().modoPallet());
    primeiro = tela->estado.nId_Pallet;
    ASSERT_GT(primeiro, 0);
    EXPECT_EQ(situacao(primeiro), QStringLiteral("I"));

    // Three boxes: the third closes the pallet, which prints its label and the next one opens.
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i + 1);
      pesarEImprimir(tela, recebidas.jobCount());
      if (testing::Test::HasFatalFailure()) return;
    }
    const QByteArray rotuloPallet = QByteArray("PALLET ") + QByteArray::number(static_cast<qint64>(primeiro));
    ASSERT_TRUE(aguardar([&] { return !etiquetasCom(recebidas, rotuloPallet).empty(); }, 15000)) << "no pallet label at the printer";
    ASSERT_TRUE(job->aguardar(std::chrono::seconds(30)));
    EXPECT_EQ(situacao(primeiro), QStringLiteral("C"));
    EXPECT_EQ(db::toInteger(valor(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_PALLET = :ID"), primeiro)), 3);
    const auto rotulos = etiquetasCom(recebidas, rotuloPallet);
    ASSERT_EQ(rotulos.size(), 1u);
    EXPECT_TRUE(rotulos[0].contains("Caixas: 3")) << rotulos[0].left(600).toStdString();
    EXPECT_TRUE(rotulos[0].contains("2001 - ")) << rotulos[0].left(600).toStdString();
    segundo = tela->estado.nId_Pallet;
    EXPECT_GT(segundo, primeiro) << "the next pallet is open";
    EXPECT_EQ(situacao(segundo), QStringLiteral("I"));
    EXPECT_EQ(tela->pallets().painel().lb_Pallet->text(), QString::number(segundo, 'f', 0));
    EXPECT_EQ(tela->pallets().painel().lblPalletProduzido->text(), QStringLiteral("0"));
    EXPECT_TRUE(tela->pallets().painel().b_reabrirpallet->isVisible()) << "the empty pallet offers the previous one";

    SCOPED_TRACE("reversal");
    // Alt+F11: the last box is reversed with the reason of the parameters, no form.
    ASSERT_EQ(caixas.size(), 3u);
    const int etiquetasAntes = recebidas.jobCount();
    prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, Qt::Key_F11, Qt::AltModifier);
    prompter.verifyAndClear();
    EXPECT_EQ(modais.shown(), 1) << "the last-label reversal opens no form";
    // The emptied new pallet gives way to the closed one, which is below its programme again.
    EXPECT_EQ(situacao(primeiro), QStringLiteral("I"));
    EXPECT_EQ(situacao(segundo), QStringLiteral("I")) << "the empty pallet is left open, neither closed nor discarded";
    EXPECT_EQ(tela->estado.nId_Pallet, primeiro);
    EXPECT_EQ(tela->pallets().painel().lb_Pallet->text(), QString::number(primeiro, 'f', 0));
    EXPECT_EQ(tela->pallets().painel().lblPalletProduzido->text(), QStringLiteral("2"));
    EXPECT_EQ(tela->pallets().painel().lblPalletSaldo->text(), QStringLiteral("1"));
    EXPECT_FALSE(tela->pallets().painel().b_reabrirpallet->isVisible());
    EXPECT_EQ(recebidas.jobCount(), etiquetasAntes) << "the last-label reversal prints no pallet label";
    // Back to idle.
    EXPECT_FALSE(tela->estado.Estorno);
    EXPECT_TRUE(tela->estado.producao);
    EXPECT_TRUE(tela->B_Producao->isEnabled());
    EXPECT_FALSE(tela->Edit2->isEnabled());

    SCOPED_TRACE("after the reversal");
    // Usable afterwards: production again, the product, a new box on the reopened pallet, which
    // closes again with a new label.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    ASSERT_TRUE(tela->Edit2->isEnabled());
    tela->Edit2->setFocus();
    tela->Edit2->selectAll();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2001"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    EXPECT_EQ(tela->estado.nId_Pallet, primeiro);
    pesarEImprimir(tela, recebidas.jobCount());
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(aguardar([&] { return etiquetasCom(recebidas, rotuloPallet).size() == 2; }, 15000)) << "no second pallet label";
    ASSERT_TRUE(job->aguardar(std::chrono::seconds(30)));
    EXPECT_TRUE(etiquetasCom(recebidas, rotuloPallet).back().contains("Caixas: 3"));
    EXPECT_EQ(situacao(primeiro), QStringLiteral("C"));
    EXPECT_EQ(tela->estado.nId_Pallet, segundo) << "the pallet left open takes the next boxes";
    EXPECT_EQ(situacao(segundo), QStringLiteral("I"));
  };

  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) { percorrer(tela); });
  EXPECT_EQ(modais.shown(), 1);

  // In the plant: the last box reversed and off the pallet, the others on it with the new box.
  ASSERT_EQ(caixas.size(), 4u);
  const db::Rows r = conexao().select(QStringLiteral("SELECT NUMERO_CAIXA, NVL(ESTORNO, 0), PRODUCAO, ID_PALLET, ID_MOTIVO_ESTORNO"
                                             " FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_ITEM_TABELA_PCP = 21 ORDER BY ID_LOTE_ENTRADA"));
  ASSERT_EQ(r.rows.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(db::toText(r.rows[k][0]), caixas[k]);
    const bool estornada = k == 2;
    EXPECT_EQ(db::toInteger(r.rows[k][1]), estornada ? 1 : 0);
    EXPECT_EQ(db::toInteger(r.rows[k][2]), estornada ? 0 : 1);
    if (estornada) {
      EXPECT_TRUE(db::isNull(r.rows[k][3]));
      EXPECT_EQ(db::toInteger(r.rows[k][4]), 1) << "the reason of the production parameters";
    } else {
      EXPECT_EQ(db::toFloat(r.rows[k][3]), primeiro);
    }
  }
  EXPECT_EQ(db::toInteger(valor(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.PALLET WHERE ID_ITEM_TABELA_PCP = 21"
                                               " AND SITUACAO = 'E'"))),
            0);
}

PONTA_A_PONTA_BACKENDS(PontaAPontaPallet);
