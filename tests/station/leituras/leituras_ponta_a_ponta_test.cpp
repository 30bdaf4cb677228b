// Readings end to end: the DEMO user logs in on the miúdos line of a workstation whose serial
// barcode reader is reader-sim on a pseudo-terminal and whose scale is scale-sim over TCP; the
// label job records the box and prints it at label-sink.
//   - a pre-label read by the serial reader: the box weighed and printed, and its
//     automatic-production row points at the new entry;
//   - a conference of three internal labels read by the conference's own reader: all three are
//     linked to the new box.
#include "station/ponta_a_ponta_fixture.h"

#include "platform/config/settings.h"
#include "platform/db/value.h"
#include "station/leituras/conferencia_etiquetas.h"
#include "station/leituras/leitura_pre_etiqueta.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/leituras/leitor_codigo_barras.h"

#include <QSpinBox>
#include <QTableWidget>

using ponta_a_ponta::aguardar;

namespace {

QString interna(int serie) { return QStringLiteral("0000000022000020020%1").arg(serie, 3, 10, QChar('0')); }

// The end-to-end station with the serial reader: reader-sim on a pseudo-terminal as the
// workstation's port COM7.
class LeiturasPontaAPonta : public ponta_a_ponta::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    ligarBalanca(QStringLiteral("0 for 2s, 10.850 unstable for 1s, 10.850 stable for 120s"));
    if (HasFatalFailure()) return;
    const QString leitorSim = ponta_a_ponta::programa(QStringLiteral("tools/reader-sim/reader-sim"));
    ASSERT_TRUE(QFileInfo::exists(leitorSim)) << leitorSim.toStdString();
    // Serial reader: STX ... CR LF.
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

  void ler(const QString& codigo) {
    leitor.write((codigo + QLatin1Char('\n')).toLatin1());
    leitor.waitForBytesWritten(1000);
  }

  QProcess leitor;
};

TEST_P(LeiturasPontaAPonta, PreEtiquetaDoLeitorSerialViraACaixaPesada) {
  db::Connection& c = conexao();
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

TEST_P(LeiturasPontaAPonta, ConferenciaDeTresEtiquetasInternasLigadasACaixa) {
  db::Connection& c = conexao();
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

PONTA_A_PONTA_BACKENDS(LeiturasPontaAPonta);

}  // namespace
