// A product that arrives by the serial reader takes the same change step as a typed one: with a
// workstation that must see the scale at zero before another product (TROCAR_PROD_BALANCA_ZERADA
// 1), a box already on the scale is not confirmed for the product read until the scale goes
// back to zero, and "Fixar" lets its date go. And a product text that names no product gets one
// message, also on a plant server (which refuses to compare such a text with a number), while
// automatic weighing goes on reading the scale. The DEMO user on the miúdos line (102), scale-sim
// over TCP driven from its standard input, reader-sim on a pseudo-terminal, label-sink.
#include "station/ponta_a_ponta_fixture.h"

#include "platform/config/settings.h"
#include "platform/db/value.h"
#include "station/leituras/leitor_codigo_barras.h"
#include "station/leituras/leituras_etiqueta.h"

#include <QCheckBox>

using ponta_a_ponta::aguardar;

namespace {

class TrocaProdutoPontaAPonta : public ponta_a_ponta::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    // scale-sim takes each weight from its standard input.
    const quint16 porta = ponta_a_ponta::portaLivre();
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P"), {{QStringLiteral("P"), porta}});
    balanca.start(ponta_a_ponta::programa(QStringLiteral("tools/scale-sim/scale-sim")),
                  {QStringLiteral("--model"), QStringLiteral("toledo"), QStringLiteral("--tcp"),
                   QStringLiteral("127.0.0.1:%1").arg(porta)});
    ASSERT_TRUE(balanca.waitForStarted(5000));
    pesar(QStringLiteral("0 for 600s"));
    QThread::msleep(300);
  }

  void pesar(const QString& passo) {
    balanca.write((passo + QLatin1Char('\n')).toLatin1());
    balanca.waitForBytesWritten(1000);
  }

  // reader-sim as the workstation's serial reader (COM7).
  void ligarLeitor() {
    const QString leitorSim = ponta_a_ponta::programa(QStringLiteral("tools/reader-sim/reader-sim"));
    ASSERT_TRUE(QFileInfo::exists(leitorSim)) << leitorSim.toStdString();
    leitor.start(leitorSim, {QStringLiteral("--start"), QStringLiteral("\\x02"), QStringLiteral("--stop"), QStringLiteral("\\r\\n")});
    ASSERT_TRUE(leitor.waitForStarted(5000));
    QByteArray saida;
    ASSERT_TRUE(aguardar([&] {
      leitor.waitForReadyRead(20);
      saida += leitor.readAllStandardOutput();
      return saida.contains('\n');
    }, 5000)) << "reader-sim did not start";
    config::setValue(QStringLiteral("ports/COM7"), QString::fromLatin1(saida.mid(4, saida.indexOf('\n') - 4).trimmed()));
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'S', PORTA_LEITOR = 'COM7',"
                                     " STRING_INICIO_LEITOR = :I, STRING_FIM_LEITOR = :F,"
                                     " BITS_SEGUNDOS_LEITOR = 9600, BITS_DADOS_LEITOR = 8, BITS_PARADA_LEITOR = 1,"
                                     " PARIDADE_LEITOR = 'NENHUM', CONTROLE_FLUXO_LEITOR = 'NENHUM'"),
                      {{QStringLiteral("I"), QString(QChar(2))}, {QStringLiteral("F"), QStringLiteral("\r\n")}});
    QThread::msleep(200);
  }

  void TearDown() override {
    leitor.terminate();
    leitor.waitForFinished(3000);
    Fixture::TearDown();
  }

  QProcess leitor;
};

TEST_P(TrocaProdutoPontaAPonta, ProdutoLidoComCaixaNaBalancaEsperaOZero) {
  ligarLeitor();
  if (HasFatalFailure()) return;
  conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET TROCAR_PROD_BALANCA_ZERADA = 1"));
  // The line lets the label date be fixed (else every product entry lets it go anyway).
  conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET PERMITE_ALT_DT_IMPRES_SD_PRD = 1"));
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada() && tela->estado.pesagemAtiva; }, 5000));
    ASSERT_TRUE(tela->leituras().leitor().aberto());
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    // The scale at zero after the product typed, then a box: the print button and its lamp come on.
    // The date is fixed.
    pesar(QStringLiteral("0 unstable for 1s, 13.500 unstable for 0.5s, 13.500 stable for 600s"));
    ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled(); }, 10000)) << tela->lblPesoBruto->text().toStdString();
    auto* fixar = tela->findChild<QCheckBox*>(QStringLiteral("cbDataFixa"));
    ASSERT_NE(fixar, nullptr);
    fixar->setChecked(true);
    // The reader names another product while the box is still on the scale.
    leitor.write("2001\n");
    leitor.waitForBytesWritten(1000);
    ASSERT_TRUE(aguardar([&] { return tela->Edit2->text() == QLatin1String("2001") && tela->produtoCarregado(); }, 10000));
    EXPECT_FALSE(fixar->isChecked()) << "the fixed label date of the product before stays";
    // Stable readings of the same box go on arriving: not confirmed, F5 records nothing.
    QTest::qWait(1500);
    EXPECT_FALSE(tela->BitBtn3->isEnabled());
    EXPECT_FALSE(tela->LedConfirma->ligada());
    QTest::keyClick(tela, Qt::Key_F5);
    EXPECT_TRUE(numeroCaixa.isEmpty()) << "a box weighed before the reading was recorded as the product read";
    // The scale goes back to zero; the next box is confirmed and recorded as 2001.
    pesar(QStringLiteral("0 unstable for 1s, 13.500 unstable for 0.5s, 13.500 stable for 600s"));
    ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled(); }, 10000)) << "not confirmed after the zero";
    QTest::keyClick(tela, Qt::Key_F5);
    ASSERT_FALSE(numeroCaixa.isEmpty());
    ASSERT_TRUE(impressora->waitForJobs(1, std::chrono::seconds(20)));
  });
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  const qint64 id = idDaCaixa();
  ASSERT_GT(id, 0);
  EXPECT_EQ(db::toInteger(conexao().selectValue(
                QStringLiteral("SELECT P.CODIGO_PRODUTO FROM ZENTA_PCP.LOTE_ENTRADA LE JOIN ZENTA_VEN.PRODUTO P"
                               " ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO WHERE LE.ID_LOTE_ENTRADA = :ID"),
                {{QStringLiteral("ID"), id}})),
            2001);
}

TEST_P(TrocaProdutoPontaAPonta, TextoQueNaoEProdutoUmaMensagemEAPesagemSegue) {
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada() && tela->estado.pesagemAtiva; }, 5000));
    tela->CheckBox2->setChecked(true);
    pesar(QStringLiteral("0 for 0.5s, 13.500 stable for 1s, 0 for 0.5s, 14.500 stable for 600s"));
    prompter.expectStationMessage(QStringLiteral("Não existe Ordem de Produção ativa para o Produto 1002demo!"), 1);
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("1002demo"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    // Readings keep arriving with automatic weighing: nothing more is shown.
    QTest::qWait(3000);
    EXPECT_FALSE(tela->produtoCarregado());
    EXPECT_TRUE(tela->Label5->text().isEmpty());
  });
  EXPECT_TRUE(prompter.allShown());
  ASSERT_EQ(prompter.shown().size(), 1u) << prompter.shown().back().describe().toStdString();
  EXPECT_TRUE(numeroCaixa.isEmpty());
}

PONTA_A_PONTA_BACKENDS(TrocaProdutoPontaAPonta);

}  // namespace
