// One box from the login to the printer: the DEMO user logs in on the offal line, F1, product
// 2002, a stable weight from scale-sim over TCP, F5; the label job records the production entry
// and the label arrives at label-sink.
#include "host/host_fixture.h"
#include "host/login_form.h"
#include "label_sink.h"
#include "station/impressao_etiquetas.h"
#include "station/registro_estacao.h"
#include "station/widgets_estacao.h"

#include <QPushButton>
#include <QThread>
#include "support/modal_script.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QComboBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

bool aguardar(const std::function<bool()>& condicao, int ms) {
  QElapsedTimer t;
  t.start();
  while (!condicao()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

quint16 portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

}  // namespace

TEST(PontaAPonta, LoginProdutoPesoEstavelCaixaGravadaEEtiquetaNaImpressora) {
  const QString binarios = qEnvironmentVariable("SAIDA_BINARY_DIR");
  const QString simulador = binarios + QStringLiteral("/tools/scale-sim/scale-sim");
  ASSERT_TRUE(QFileInfo::exists(simulador)) << simulador.toStdString();
  qputenv("ClientName", "DEMO-STATION");
  testing_support::BoundLibrary lib(true);
  db::Connection& c = lib.plant.connection();
  c.execute(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE)"));
  c.execute(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0.05, EMBALAGEM_COLETIVA = 0.1,"
                           " QUANTIDADE_EMBALAGEM = 4 WHERE CODIGO_PRODUTO = 2002"));

  // The printer and the scale.
  QTemporaryDir pasta;
  labelsink::LabelSink::Options opcoes;
  opcoes.dir = pasta.filePath(QStringLiteral("labels"));
  opcoes.tcp = true;
  labelsink::LabelSink impressora(opcoes);
  impressora.start();
  const QString porta = QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.tcpPort());
  c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = :P"), {{QStringLiteral("P"), porta}});
  const quint16 portaBalanca = portaLivre();
  c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P"), {{QStringLiteral("P"), portaBalanca}});
  QProcess balanca;
  balanca.start(simulador, {QStringLiteral("--model"), QStringLiteral("toledo"), QStringLiteral("--tcp"),
                            QStringLiteral("127.0.0.1:%1").arg(portaBalanca), QStringLiteral("--script"),
                            QStringLiteral("0 for 3s, 10.850 unstable for 1s, 10.850 stable for 60s")});
  ASSERT_TRUE(balanca.waitForStarted(5000));
  QThread::msleep(300);

  test_support::ScriptedPrompter prompter;
  testing_support::ModalScript modais;
  station::registraTelaEstacao();
  QString numeroCaixa;
  modais.then([&](QWidget* w) {
    auto* tela = qobject_cast<station::TF_ImpressaoEtiquetas*>(w);
    ASSERT_NE(tela, nullptr);
    QObject::connect(tela, &station::TF_ImpressaoEtiquetas::etiquetaEmitida, [&](const QString& n) { numeroCaixa = n; });
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled() && tela->lblPesoLiq->text() == QLatin1String("10.000"); },
                         15000))
        << "no stable weight: " << tela->lblPesoBruto->text().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_FALSE(numeroCaixa.isEmpty());
    ASSERT_TRUE(impressora.waitForJobs(1, std::chrono::seconds(15)));
    ASSERT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() >= 1; }, 5000)) << "the box list was not refreshed";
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
  EXPECT_EQ(modais.shown(), 1);

  // The production entry of the box, with its weights and tare.
  ASSERT_FALSE(numeroCaixa.isEmpty());
  const db::Rows r = c.select(QStringLiteral("SELECT PESO, TARA_TOTAL, QUANTIDADE, ID_TABELA_PCP, ID_ITEM_TABELA_PCP,"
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
  const auto jobs = impressora.jobs();
  ASSERT_GE(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].data.contains(numeroCaixa.toLatin1())) << jobs[0].data.left(400).toStdString();
  balanca.terminate();
  balanca.waitForFinished(3000);
  host::setStationFactory({});
}
