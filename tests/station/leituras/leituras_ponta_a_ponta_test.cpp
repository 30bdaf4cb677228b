// Readings end to end: the DEMO user logs in on the miúdos line of a workstation whose serial
// barcode reader is reader-sim on a pseudo-terminal and whose scale is scale-sim over TCP; the
// label job records the box and prints it at label-sink.
//   - a pre-label read by the serial reader: the box weighed and printed, and its
//     automatic-production row points at the new entry;
//   - a conference of three internal labels read by the conference's own reader: all three are
//     linked to the new box.
#include "host/host_fixture.h"
#include "host/login_form.h"
#include "label_sink.h"
#include "platform/config/settings.h"
#include "station/impressao_etiquetas.h"
#include "station/leituras/conferencia_etiquetas.h"
#include "station/leituras/leitura_pre_etiqueta.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/leituras/leitor_codigo_barras.h"
#include "station/registro_estacao.h"
#include "station/widgets_estacao.h"
#include "support/modal_script.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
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

QString interna(int serie) { return QStringLiteral("0000000022000020020%1").arg(serie, 3, 10, QChar('0')); }

// The plant, the printer, the scale and the reader of one run.
class LeiturasPontaAPonta : public ::testing::Test {
 protected:
  void SetUp() override {
    QString binarios = qEnvironmentVariable("SAIDA_BINARY_DIR");
    if (binarios.isEmpty()) binarios = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString balancaSim = binarios + QStringLiteral("/tools/scale-sim/scale-sim");
    const QString leitorSim = binarios + QStringLiteral("/tools/reader-sim/reader-sim");
    ASSERT_TRUE(QFileInfo::exists(balancaSim)) << balancaSim.toStdString();
    ASSERT_TRUE(QFileInfo::exists(leitorSim)) << leitorSim.toStdString();
    qputenv("ClientName", "DEMO-STATION");
    db::Connection& c = lib.plant.connection();
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE)"));
    c.execute(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0.05, EMBALAGEM_COLETIVA = 0.1,"
                             " QUANTIDADE_EMBALAGEM = 4 WHERE CODIGO_PRODUTO = 2002"));
    // Printer.
    labelsink::LabelSink::Options opcoes;
    opcoes.dir = pasta.filePath(QStringLiteral("labels"));
    opcoes.tcp = true;
    impressora = std::make_unique<labelsink::LabelSink>(opcoes);
    impressora->start();
    porta = QStringLiteral("tcp://127.0.0.1:%1").arg(impressora->tcpPort());
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = :P"), {{QStringLiteral("P"), porta}});
    // Scale.
    const quint16 portaBalanca = portaLivre();
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P"), {{QStringLiteral("P"), portaBalanca}});
    balanca.start(balancaSim, {QStringLiteral("--model"), QStringLiteral("toledo"), QStringLiteral("--tcp"),
                               QStringLiteral("127.0.0.1:%1").arg(portaBalanca), QStringLiteral("--script"),
                               QStringLiteral("0 for 2s, 10.850 unstable for 1s, 10.850 stable for 120s")});
    ASSERT_TRUE(balanca.waitForStarted(5000));
    // Serial reader: STX ... CR LF on the workstation's port COM7.
    leitor.start(leitorSim, {QStringLiteral("--start"), QStringLiteral("\\x02"), QStringLiteral("--stop"), QStringLiteral("\\r\\n")});
    ASSERT_TRUE(leitor.waitForStarted(5000));
    QByteArray saida;
    ASSERT_TRUE(aguardar([&] {
      leitor.waitForReadyRead(20);
      saida += leitor.readAllStandardOutput();
      return saida.contains('\n');
    }, 5000)) << "reader-sim did not start";
    const QString pty = QString::fromLatin1(saida.mid(4, saida.indexOf('\n') - 4).trimmed());
    config::setValue(QStringLiteral("ports/COM7"), pty);
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'S', PORTA_LEITOR = 'COM7',"
                             " STRING_INICIO_LEITOR = :I, STRING_FIM_LEITOR = :F,"
                             " BITS_SEGUNDOS_LEITOR = 9600, BITS_DADOS_LEITOR = 8, BITS_PARADA_LEITOR = 1,"
                             " PARIDADE_LEITOR = 'NENHUM', CONTROLE_FLUXO_LEITOR = 'NENHUM'"),
              {{QStringLiteral("I"), QString(QChar(2))}, {QStringLiteral("F"), QStringLiteral("\r\n")}});
    QThread::msleep(200);
  }
  void TearDown() override {
    for (QProcess* p : {&balanca, &leitor}) {
      p->terminate();
      p->waitForFinished(3000);
    }
    host::setStationFactory({});
  }

  void ler(const QString& codigo) {
    leitor.write((codigo + QLatin1Char('\n')).toLatin1());
    leitor.waitForBytesWritten(1000);
  }

  // Logs in on the miúdos line and runs `naTela` on the station screen.
  void naEstacao(const std::function<void(station::TF_ImpressaoEtiquetas*)>& naTela) {
    station::registraTelaEstacao();
    modais.then([&](QWidget* w) {
      auto* tela = qobject_cast<station::TF_ImpressaoEtiquetas*>(w);
      ASSERT_NE(tela, nullptr);
      QObject::connect(tela, &station::TF_ImpressaoEtiquetas::etiquetaEmitida, [&](const QString& n) { numeroCaixa = n; });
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

  // F1, the stable weight, F5; the label at the printer.
  // 10.850 kg gross; the tare follows the pieces (box 0.550, liner 0.100, 0.050 a piece).
  void pesarEImprimir(station::TF_ImpressaoEtiquetas* tela, const QString& liquido) {
    ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled() && tela->lblPesoLiq->text() == liquido; },
                         20000))
        << "no stable weight: " << tela->lblPesoBruto->text().toStdString();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, Qt::Key_F5);
    ASSERT_FALSE(numeroCaixa.isEmpty());
    ASSERT_TRUE(impressora->waitForJobs(1, std::chrono::seconds(20)));
  }

  qint64 idDaCaixa() {
    return db::toInteger(lib.plant.connection().selectValue(
        QStringLiteral("SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"),
        {{QStringLiteral("N"), numeroCaixa}}));
  }

  testing_support::BoundLibrary lib{true};
  QTemporaryDir pasta;
  std::unique_ptr<labelsink::LabelSink> impressora;
  QString porta;
  QProcess balanca;
  QProcess leitor;
  test_support::ScriptedPrompter prompter;
  testing_support::ModalScript modais;
  QString numeroCaixa;
};

}  // namespace

TEST_F(LeiturasPontaAPonta, PreEtiquetaDoLeitorSerialViraACaixaPesada) {
  db::Connection& c = lib.plant.connection();
  c.execute(QStringLiteral("DELETE FROM ZENTA_PCP.PRE_ETIQUETA WHERE ID_PRE_ETIQUETA = 42"));
  c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.PRE_ETIQUETA (ID_PRE_ETIQUETA, SEQUENCIAL_PRODUTO, ID_LINHA_PRODUCAO,"
                           " ID_TABELA_PCP, PECAS, AMOSTRA) VALUES (42, 6, 102, 2, 4, 'N')"));
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada() && tela->estado.pesagemAtiva; }, 5000));
    ASSERT_TRUE(tela->leituras().leitor().aberto()) << "the serial reader opens with the screen";
    // F9: the pre-label form; the reading arrives from the serial reader.
    modais.then([&](QWidget* w) {
      ASSERT_NE(qobject_cast<station::TF_LeituraPreEtiqueta*>(w), nullptr);
      ler(QStringLiteral("0000020020000000042"));
      EXPECT_TRUE(aguardar([&] { return !w->isVisible(); }, 10000)) << "the pre-label was not read";
    });
    QTest::keyClick(tela, Qt::Key_F9);
    ASSERT_EQ(tela->estado.vPreEtiquetasID, 42);
    ASSERT_EQ(tela->Edit2->text(), QStringLiteral("2002"));
    ASSERT_EQ(tela->AdrockSpinEdit1->value(), 4);
    pesarEImprimir(tela, QStringLiteral("10.000"));
  });
  EXPECT_EQ(modais.shown(), 2);
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  const qint64 id = idDaCaixa();
  ASSERT_GT(id, 0);
  const db::Rows r = c.select(QStringLiteral("SELECT ID_LOTE_ENTRADA, STRING_PLC FROM ZENTA_PCP.PRODUCAO_AUTOMATICA"
                                             " WHERE ID_PRE_ETIQUETA = 42"));
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(r.rows[0][0]), id);
  EXPECT_EQ(db::toText(r.rows[0][1]), QStringLiteral("0000020020000000042%04%10000g"));
}

TEST_F(LeiturasPontaAPonta, ConferenciaDeTresEtiquetasInternasLigadasACaixa) {
  db::Connection& c = lib.plant.connection();
  c.execute(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EXIGE_ETIQUETA_INTERNA = 1 WHERE CODIGO_PRODUTO = 2002"));
  // Boxes of three units are allowed on this item.
  c.execute(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QTD_MINIMA_PECAS = 3 WHERE ID_ITEM_TABELA_PCP = 22"));
  for (int i = 1; i <= 3; ++i)
    c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA, ID_ITEM_TABELA_PCP,"
                             " SEQUENCIAL_PRODUTO, SERIE) VALUES (:ID, :C, 22, 6, :S)"),
              {{QStringLiteral("ID"), 900 + i}, {QStringLiteral("C"), interna(i)}, {QStringLiteral("S"), i}});
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->estado.pesagemAtiva; }, 5000));
    // Product entry starts the conference; its own reader reads the three unit labels.
    modais.then([&](QWidget* w) {
      auto* f = qobject_cast<station::TF_ImpressaoEtiquetaConferencia*>(w);
      ASSERT_NE(f, nullptr);
      ASSERT_TRUE(aguardar([&] { return f->leitor->aberto(); }, 5000)) << "the conference's reader did not open";
      for (int i = 1; i <= 3; ++i) {
        ler(QStringLiteral("ID=") + interna(i));
        ASSERT_TRUE(aguardar([&] { return f->gridEtiquetas->rowCount() == i; }, 10000)) << "label " << i << " not read";
      }
      EXPECT_EQ(f->lblLidas->text(), QStringLiteral("003"));
      QTest::keyClick(f, Qt::Key_F5);
    });
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    ASSERT_EQ(tela->AdrockSpinEdit1->value(), 3);
    EXPECT_TRUE(aguardar([&] { return tela->leituras().leitor().aberto(); }, 5000)) << "the station's reader is back";
    pesarEImprimir(tela, QStringLiteral("10.050"));
  });
  EXPECT_EQ(modais.shown(), 2);
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  const qint64 id = idDaCaixa();
  ASSERT_GT(id, 0);
  EXPECT_EQ(db::toInteger(c.selectValue(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_LOTE_ENTRADA = :ID"),
                                        {{QStringLiteral("ID"), id}})),
            3);
  EXPECT_EQ(db::toInteger(c.selectValue(QStringLiteral("SELECT QUANTIDADE FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID"),
                                        {{QStringLiteral("ID"), id}})),
            3);
}
