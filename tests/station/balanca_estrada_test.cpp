// The scale on the floor, on both roads: a Toledo scale on a serial port (scale-sim on a
// pseudo-terminal mapped to COM3) and on the network (scale-sim over TCP), the DEMO login, keys
// under the screen, label-sink. Unplugged, no key records a box; plugged back, it weighs without
// F1; line noise turns the lamp off within about a second; after the date refusal automatic
// weighing goes on.
#include "station/ponta_a_ponta_fixture.h"

#include "platform/db/value.h"
#include "station/tela/captura_peso.h"

#include <QCheckBox>
#include <QDateEdit>

using ponta_a_ponta::aguardar;

namespace {

enum class Estrada { Serial, Rede };

class BalancaNaEstrada : public ponta_a_ponta::Fixture {
 protected:
  void TearDown() override {
    qunsetenv("SAIDA_PORTS_COM3");
    ponta_a_ponta::Fixture::TearDown();
  }

  // The workstation's scale on the road; scale-sim takes its weights from the test's lines.
  void configurarEstrada(Estrada e) {
    estrada = e;
    if (e == Estrada::Serial) {
      link = pasta.filePath(QStringLiteral("balanca0"));
      qputenv("SAIDA_PORTS_COM3", link.toLocal8Bit());
      conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET COMUNICACAO = 'S', PORTA = 'COM3',"
                                       " IP = NULL, IP_PORTA = NULL"));
    } else {
      portaRede = ponta_a_ponta::portaLivre();
      conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P"),
                        {{QStringLiteral("P"), portaRede}});
    }
    ligar();
  }
  // Plugs the scale in (again): the same port, a new device.
  void ligar() {
    const QString simulador = ponta_a_ponta::programa(QStringLiteral("tools/scale-sim/scale-sim"));
    ASSERT_TRUE(QFileInfo::exists(simulador)) << simulador.toStdString();
    QStringList args{QStringLiteral("--model"), QStringLiteral("toledo")};
    if (estrada == Estrada::Serial) args << QStringLiteral("--pty") << QStringLiteral("--link") << link;
    else args << QStringLiteral("--tcp") << QStringLiteral("127.0.0.1:%1").arg(portaRede);
    balanca.start(simulador, args);
    ASSERT_TRUE(balanca.waitForStarted(5000));
    // It prints its address once it is ready.
    QByteArray saida;
    while (!saida.contains('\n')) {
      ASSERT_TRUE(balanca.waitForReadyRead(5000)) << balanca.readAllStandardError().toStdString();
      saida += balanca.readAllStandardOutput();
    }
    pesos("0");
  }
  void desligar() {
    balanca.terminate();
    ASSERT_TRUE(balanca.waitForFinished(5000));
  }
  void pesos(const QByteArray& linha) {
    balanca.write(linha + '\n');
    balanca.waitForBytesWritten(2000);
  }
  void produto(station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
  }
  void f5(station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, Qt::Key_F5);
  }
  int caixas() {
    return static_cast<int>(db::toInteger(conexao().selectValue(
        QStringLiteral("SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'DEMO-STATION'"))));
  }
  double pesoDaCaixa() {
    return db::toFloat(conexao().selectValue(QStringLiteral("SELECT PESO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"),
                                             {{QStringLiteral("N"), numeroCaixa}}));
  }

  // Unplugged, no key sequence records a box; plugged back, the scale is used again without F1.
  void desligadaEReligada(Estrada e) {
    configurarEstrada(e);
    if (HasFatalFailure()) return;
    if (e == Estrada::Serial)
      prompter.expectMessage(QStringLiteral("Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível."));
    naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
      produto(tela);
      if (HasFatalFailure()) return;
      pesos("18.45 unstable for 0.4s, 18.45");
      ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled() && tela->lblPesoLiq->text() == QLatin1String("17.600"); },
                           10000))
          << "gross " << tela->lblPesoBruto->text().toStdString() << ", net " << tela->lblPesoLiq->text().toStdString()
          << ", armed " << tela->estado.Nova_Pesagem << ", status '" << tela->lblStatusBalanca->text().toStdString() << "'";
      desligar();
      ASSERT_TRUE(aguardar([&] { return !tela->StatusBalanca->ligada() && !tela->BitBtn3->isEnabled(); }, 5000));
      EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("0.000"));
      EXPECT_FALSE(tela->LedConfirma->ligada());
      // The operator tries: F5, the product again, F5.
      f5(tela);
      tela->Edit2->setFocus();
      tela->Edit2->clear();
      QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
      QTest::keyClick(tela->Edit2, Qt::Key_Return);
      f5(tela);
      aguardar([] { return false; }, 300);
      EXPECT_TRUE(numeroCaixa.isEmpty()) << "box " << numeroCaixa.toStdString() << " recorded without a scale";
      EXPECT_EQ(caixas(), 0);
      EXPECT_TRUE(tela->lblStatusBalanca->text().startsWith(QStringLiteral("Balança desconectada - reconectando")))
          << tela->lblStatusBalanca->text().toStdString();
      // Plugged in again: the station finds it by itself and weighs on.
      ligar();
      if (HasFatalFailure()) return;
      ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 15000)) << "the scale was not reconnected";
      pesos("12.7 unstable for 0.4s, 12.7");
      ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled() && tela->lblPesoLiq->text() == QLatin1String("11.850"); },
                           10000))
          << tela->lblPesoLiq->text().toStdString();
      EXPECT_TRUE(tela->lblStatusBalanca->text().isEmpty()) << tela->lblStatusBalanca->text().toStdString();
      f5(tela);
      ASSERT_FALSE(numeroCaixa.isEmpty());
      ASSERT_TRUE(impressora->waitForJobs(1, std::chrono::seconds(20)));
    });
    EXPECT_EQ(caixas(), 1);
    EXPECT_DOUBLE_EQ(pesoDaCaixa(), 11.85);
    EXPECT_TRUE(prompter.allShown());
  }

  // Line noise turns the lamp off within about a second and records nothing; after the date
  // refusal automatic weighing goes on.
  void ruidoEDataRecusada(Estrada e) {
    configurarEstrada(e);
    if (HasFatalFailure()) return;
    prompter.expectMessage(QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
    naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
      produto(tela);
      if (HasFatalFailure()) return;
      pesos("16.05 unstable for 0.4s, 16.05");
      ASSERT_TRUE(aguardar([&] { return tela->LedConfirma->ligada(); }, 10000));
      QElapsedTimer t;
      t.start();
      pesos("noise");
      ASSERT_TRUE(aguardar([&] { return !tela->LedConfirma->ligada(); }, 5000));
      EXPECT_LT(t.elapsed(), 2000) << "the lamp stayed on " << t.elapsed() << " ms in the noise";
      EXPECT_FALSE(tela->BitBtn3->isEnabled());
      EXPECT_EQ(tela->lblStatusBalanca->text(), station::CapturaPeso::textoSemLeitura());
      f5(tela);
      EXPECT_TRUE(numeroCaixa.isEmpty());
      // Automatic weighing; a production date after today's is refused, once.
      tela->CheckBox2->setChecked(true);
      pesos("0");
      ASSERT_TRUE(aguardar([&] { return tela->lblStatusBalanca->text().isEmpty(); }, 5000));
      tela->AdrockDateTimeEdit1->setEnabled(true);
      tela->AdrockDateTimeEdit1->setFocus();
      tela->AdrockDateTimeEdit1->setDate(QDate::currentDate().addDays(2));
      emit tela->AdrockDateTimeEdit1->editingFinished();
      EXPECT_EQ(prompter.shown().size(), 1u);
      EXPECT_LE(tela->AdrockDateTimeEdit1->date(), QDate::currentDate().addDays(1));
      // The scale goes 0 -> 15 kg stable: the box is recorded by itself.
      pesos("15 unstable for 0.4s, 15");
      ASSERT_TRUE(aguardar([&] { return !numeroCaixa.isEmpty(); }, 10000)) << "automatic weighing did not go on";
      ASSERT_TRUE(impressora->waitForJobs(1, std::chrono::seconds(20)));
    });
    EXPECT_EQ(caixas(), 1);
    EXPECT_DOUBLE_EQ(pesoDaCaixa(), 14.15);
    EXPECT_TRUE(prompter.allShown());
  }

  Estrada estrada = Estrada::Rede;
  QString link;
  quint16 portaRede = 0;
};

TEST_P(BalancaNaEstrada, SerialDesligadaNaoGravaEReligadaPesaSemF1) { desligadaEReligada(Estrada::Serial); }
TEST_P(BalancaNaEstrada, RedeDesligadaNaoGravaEReligadaPesaSemF1) { desligadaEReligada(Estrada::Rede); }
TEST_P(BalancaNaEstrada, SerialRuidoApagaALampadaEDataRecusadaNaoParaAPesagem) { ruidoEDataRecusada(Estrada::Serial); }
TEST_P(BalancaNaEstrada, RedeRuidoApagaALampadaEDataRecusadaNaoParaAPesagem) { ruidoEDataRecusada(Estrada::Rede); }

PONTA_A_PONTA_BACKENDS(BalancaNaEstrada);


}  // namespace
