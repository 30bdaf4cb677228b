// Weight acceptance of the scale models and of the weight file, driven with the packets the
// scale's serial reader would deliver (the screen's reading handlers, without a port).
#include "estacao_fixture.h"
#include "station/tela/captura_peso.h"
#include "station/widgets_estacao.h"
#include "weighing/balanca.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace station_test;

namespace {

class Captura : public EstacaoFixture {
 protected:
  // The workstation's scale is of `modelo` with its own routine (not the generic one).
  void balancaModelo(const QString& modelo, qint32 fim = 3) {
    // `p` is a reference to record 1, copied whole over record 0 at the end. A field set after
    // that copy would reach record 1 only.
    auto& p = fonte->registros[1];
    p.TipoRotinaBalanca = QStringLiteral("M");
    // The start and end codes must match the bytes that frame the packets: 2 opens both kinds, 3
    // closes `lider` and 13 closes `toledo`.
    p.CaracterInicio = 2;
    p.CaracterFim = fim;
    p.CaracterOsc = QStringLiteral("I");
    p.CaracterEstab = QStringLiteral("E");
    p.NumeroDecimais = 2;
    fonte->registros[0] = p;
    fonte->linhas[0].nomeModeloBalanca = modelo;
  }
  void produto2002() {
    abrir(102);
    iniciarProducao();
    entrarProduto(QStringLiteral("2002"));
    ASSERT_TRUE(tela->produtoCarregado());
    ASSERT_TRUE(tela->estado.validaPesoMinimoMaximo) << "lot 2402 checks weights";
  }
  void pacote(const QString& p) { tela->captura().ComDataPacketBalancaPacket(p); }
  // The weight fills eight characters, padded with spaces, and the stability letter follows it: 5
  // kg stable gives "   5.000E" between the two framing bytes.
  static QString lider(double kg, bool estavel) {
    return QChar(2) + QString::asprintf("%8.3f", kg) + (estavel ? QStringLiteral("E") : QStringLiteral("I")) + QChar(3);
  }
  // The weight goes as six digits in hundredths, without a decimal point: 1.01 kg becomes 101 and
  // then "000101". The stability letter comes before the weight here, not after it as in `lider`.
  static QString toledo(double kg, bool estavel) {
    return QChar(2) + QStringLiteral("0") + (estavel ? QStringLiteral("E") : QStringLiteral("I")) + QStringLiteral("0") +
           QString::number(qRound64(kg * 100)).rightJustified(6, QLatin1Char('0')) + QChar(13);
  }
};

}  // namespace

TEST_F(Captura, LiderQuatroLeiturasIguais) {
  balancaModelo(QStringLiteral("LIDER"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET LIMITE_MINIMO_PESO = 1 WHERE ID_ITEM_TABELA_PCP = 22"));
  produto2002();
  tela->estado.ligou = 0;
  pacote(lider(0, false));
  // Switched off by hand, so that a button found enabled later can only come from the readings
  // that follow.
  tela->BitBtn3->setEnabled(false);
  for (int i = 0; i < 3; ++i) pacote(lider(5, true));
  EXPECT_FALSE(tela->BitBtn3->isEnabled()) << "three equal readings are not enough";
  pacote(lider(5, true));
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
  EXPECT_TRUE(tela->LedConfirma->ligada());
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("005.000"));
  pacote(lider(5, false));
  EXPECT_FALSE(tela->BitBtn3->isEnabled()) << "moving";
}

TEST_F(Captura, ToledoComValidacaoExigeLiquidoAcimaDeUmQuilo) {
  balancaModelo(QStringLiteral("TOLEDO"), 13);
  // With every packaging weight at zero the tare is 0, so the gross weight in each packet is also
  // the net weight under test.
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0, EMBALAGEM_COLETIVA = 0,"
                     " QUANTIDADE_EMBALAGEM = 4, PESO_BRUTO = 1 WHERE CODIGO_PRODUTO = 2002"));
  sql(QStringLiteral("UPDATE ZENTA_VEN.EMBALAGEM SET PESO = 0 WHERE ID_EMBALAGEM = 2"));
  produto2002();
  ASSERT_EQ(tela->estado.p_tara, 0);
  pacote(toledo(0, true));
  tela->BitBtn3->setEnabled(false);
  pacote(toledo(1.0, true));
  pacote(toledo(1.0, true));
  EXPECT_FALSE(tela->BitBtn3->isEnabled()) << "a net of exactly 1.000 is not accepted";
  // One hundredth above the limit, the smallest step this packet can carry, shows that the
  // comparison is strict.
  pacote(toledo(1.01, true));
  pacote(toledo(1.01, true));
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("1.010"));
}

TEST_F(Captura, ModoArquivoContaComoZeroAteABalancaVoltar) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("peso.txt"));
  balancaModelo(QStringLiteral("TOLEDO"));
  abrir(102);
  // The file is set before F1, so production starts with it already in place.
  sessao->setArquivoBalanca(arquivo);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  EXPECT_EQ(tela->estado.ligou, 1) << "F1 switched the weighing on";
  // An ASSERT that fails in here leaves only the lambda; the test itself goes on.
  auto escreve = [&](double kg) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Toledo line: characters 4 to 9 are the weight in hundredths.
    f.write(QByteArray("\x02" "0E") + QByteArray::number(qRound64(kg * 100)).rightJustified(6, '0') + "\r\n");
    // Closing flushes the line to disk before the handler reads it; the direct call below makes
    // the reading happen at once, without waiting for a timer.
    f.close();
    tela->captura().Timer2Timer();
    EXPECT_FALSE(QFile::exists(arquivo)) << "every reading deletes the file";
  };
  // A 12 kg box still on the scale counts as 0 until a reading under the limit is seen.
  for (int i = 0; i < 3; ++i) escreve(12);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("0.000"));
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  // Written as "000050", this reading clears `ligou`, and the same three 12 kg readings that
  // showed 0.000 are then accepted.
  escreve(0.5);
  EXPECT_EQ(tela->estado.ligou, 0);
  for (int i = 0; i < 3; ++i) escreve(12);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("12.000"));
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
  // Text that is not a weight is deleted and changes nothing.
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("lixo\r\n");
  f.close();
  tela->captura().Timer2Timer();
  EXPECT_FALSE(QFile::exists(arquivo));
}

// The tare is zero again, so 0.01 kg is also the net weight. It is accepted here, while the Toledo
// routine refuses even 1.000.
TEST_F(Captura, GenericoComValidacaoAceitaQualquerLiquidoPositivo) {
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0, EMBALAGEM_COLETIVA = 0"
                     " WHERE CODIGO_PRODUTO = 2002"));
  sql(QStringLiteral("UPDATE ZENTA_VEN.EMBALAGEM SET PESO = 0 WHERE ID_EMBALAGEM = 2"));
  produto2002();
  pesoEstavel(0.01);
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
}

TEST_F(Captura, TrocaDeProdutoComBalancaZeradaExigeZero) {
  fonte->registros[1].trocarProdBalancaZerada = 1;
  fonte->registros[0].trocarProdBalancaZerada = 1;
  produto2002();
  EXPECT_FALSE(tela->estado.Nova_Pesagem) << "typing the product disarmed the weighing";
  pesar(0, false);
  pesoEstavel(10.85);
  ASSERT_TRUE(tela->BitBtn3->isEnabled());
  // The operator changes the product while the box stays on the scale.
  tela->Edit2->setFocus();
  // Selecting the old code makes the typed digits replace it instead of being added to it. Typing
  // the same code again still disarms the weighing.
  tela->Edit2->selectAll();
  QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  EXPECT_FALSE(tela->estado.Nova_Pesagem);
  QTest::keyClick(tela->Edit2, Qt::Key_Return);
  ASSERT_TRUE(tela->estado.pesagemAtiva);
  // Weighing is active again after Return, but `Nova_Pesagem` is still false, so the box left on
  // the scale cannot be confirmed for the product just entered.
  pesar(10.85, true);
  pesar(10.85, true);
  EXPECT_FALSE(tela->BitBtn3->isEnabled()) << "no confirmation until the scale is emptied";
  pesar(0, false);
  EXPECT_TRUE(tela->estado.Nova_Pesagem) << tela->lblPesoBruto->text().toStdString() << " ativa " << tela->estado.pesagemAtiva
                                         << " estavel " << tela->objBalanca().PesoEstavel();
  pesoEstavel(10.85);
  EXPECT_TRUE(tela->BitBtn3->isEnabled()) << tela->lblPesoBruto->text().toStdString() << " ativa "
                                         << tela->estado.pesagemAtiva << " nova " << tela->estado.Nova_Pesagem;
}
