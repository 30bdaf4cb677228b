#pragma once
// The station end to end, on a plant file or on a plant server: the demo plant with today's
// running order, label-sink as the printer over TCP, scale-sim as the workstation's network scale,
// and the DEMO user's login on the miúdos line (102), which opens the real station screen.
//
//   class MeuTeste : public ponta_a_ponta::Fixture {};
//   TEST_P(MeuTeste, ...) { ligarBalanca("0 for 2s, 10.850 stable for 60s"); naEstacao([&](auto* tela) {...}); }
//   PONTA_A_PONTA_BACKENDS(MeuTeste);
#include "host/host_fixture.h"
#include "host/login_form.h"
#include "label_sink.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/registro_estacao.h"
#include "station/widgets_estacao.h"
#include "support/aguardar.h"
#include "support/modal_script.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ponta_a_ponta {

using testing_support::Backend;

using test_support::aguardar;

inline quint16 portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// A program of the build (SAIDA_BINARY_DIR, else the folder above this test program's).
inline QString programa(const QString& relativo) {
  QString binarios = qEnvironmentVariable("SAIDA_BINARY_DIR");
  if (binarios.isEmpty()) binarios = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
  return binarios + QLatin1Char('/') + relativo;
}

class Fixture : public ::testing::TestWithParam<Backend> {
 protected:
  Fixture() : lib(true, GetParam()) {}
  // On a plant that already exists on a server (a suite of TEST_F, without a backend parameter).
  explicit Fixture(const QString& enderecoServidor) : lib(enderecoServidor, true) {}

  void SetUp() override {
    qputenv("ClientName", "DEMO-STATION");
    db::Connection& c = conexao();
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE)"));
    c.execute(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0.05, EMBALAGEM_COLETIVA = 0.1,"
                             " QUANTIDADE_EMBALAGEM = 4 WHERE CODIGO_PRODUTO = 2002"));
    labelsink::LabelSink::Options opcoes;
    opcoes.dir = pasta.filePath(QStringLiteral("labels"));
    opcoes.tcp = true;
    impressora = std::make_unique<labelsink::LabelSink>(opcoes);
    impressora->start();
    porta = QStringLiteral("tcp://127.0.0.1:%1").arg(impressora->tcpPort());
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = :P"), {{QStringLiteral("P"), porta}});
  }

  void TearDown() override {
    balanca.terminate();
    balanca.waitForFinished(3000);
    host::setStationFactory({});
  }

  db::Connection& conexao() { return lib.plant.connection(); }

  // scale-sim (Toledo frames over TCP) playing `roteiro` (over and over with `repetir`); the
  // workstation's scale points at it.
  void ligarBalanca(const QString& roteiro, bool repetir = false) {
    const QString simulador = programa(QStringLiteral("tools/scale-sim/scale-sim"));
    ASSERT_TRUE(QFileInfo::exists(simulador)) << simulador.toStdString();
    const quint16 portaBalanca = portaLivre();
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P"),
                      {{QStringLiteral("P"), portaBalanca}});
    QStringList argumentos{QStringLiteral("--model"), QStringLiteral("toledo"), QStringLiteral("--tcp"),
                           QStringLiteral("127.0.0.1:%1").arg(portaBalanca), QStringLiteral("--script"), roteiro};
    if (repetir) argumentos << QStringLiteral("--loop");
    balanca.start(simulador, argumentos);
    ASSERT_TRUE(balanca.waitForStarted(5000));
    QThread::msleep(300);
  }

  // Logs the DEMO user in on the miúdos line and runs `naTela` on the station screen it opens;
  // the screen is closed afterwards. `numeroCaixa` follows the labels the screen issues.
  void naEstacao(const std::function<void(station::TF_ImpressaoEtiquetas*)>& naTela) {
    station::registraTelaEstacao();
    modais.then([this, naTela](QWidget* w) {
      auto* tela = qobject_cast<station::TF_ImpressaoEtiquetas*>(w);
      ASSERT_NE(tela, nullptr);
      QObject::connect(tela, &station::TF_ImpressaoEtiquetas::etiquetaEmitida, [this](const QString& n) { numeroCaixa = n; });
      naTela(tela);
      tela->close();
    });
    host::TF_ImpressaoEtiquetasLogin login;
    login.show();
    const int i = login.DBLookupComboBox2->findData(102);
    ASSERT_GE(i, 0);
    login.DBLookupComboBox2->setCurrentIndex(i);
    emit login.DBLookupComboBox2->activated(i);
    login.ComboBox1->setCurrentText(porta);
    login.Edit2->setText(QString::fromLatin1(testing_support::TestPlant::DemoPassword));
    login.SpeedButton2->click();
  }

  // The stable weight shown as `liquido`, F5, and the label at the printer.
  void pesarEImprimir(station::TF_ImpressaoEtiquetas* tela, const QString& liquido) {
    ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled() && tela->lblPesoLiq->text() == liquido; }, 20000))
        << "no stable weight: " << tela->lblPesoBruto->text().toStdString();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, Qt::Key_F5);
    ASSERT_FALSE(numeroCaixa.isEmpty());
    ASSERT_TRUE(impressora->waitForJobs(1, std::chrono::seconds(20)));
  }

  // The production entry of the box the screen issued last.
  qint64 idDaCaixa() {
    return db::toInteger(conexao().selectValue(
        QStringLiteral("SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"),
        {{QStringLiteral("N"), numeroCaixa}}));
  }

  testing_support::BoundLibrary lib;
  QTemporaryDir pasta;
  std::unique_ptr<labelsink::LabelSink> impressora;
  QString porta;
  QProcess balanca;
  test_support::ScriptedPrompter prompter;
  testing_support::ModalScript modais;
  QString numeroCaixa;
};

}  // namespace ponta_a_ponta

// Runs the suite on a plant file and on a plant server, its cases named File and Server.
#define PONTA_A_PONTA_BACKENDS(Suite)                                                               \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                         \
                           ::testing::Values(testing_support::Backend::File, testing_support::Backend::Server), \
                           [](const ::testing::TestParamInfo<testing_support::Backend>& info) {     \
                             return testing_support::backendName(info.param);                       \
                           })
