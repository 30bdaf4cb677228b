// Copies of a box through the real screen, the real label job and label-sink, on a plant file and
// on a plant server: the last-label reprint (F8) does not use up the box's second copies, and no
// copy prints for a box that was reversed, also when another station process reverses it while
// this station's copy is on its way (F11 on one station, F10 on the other).
#include "station/ponta_a_ponta_fixture.h"

#include "host/verifica_senha.h"
#include "labels/print_lock.h"
#include "station/estorno/caixa_emitida.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "support/station_process.h"
#include "support/test_plant.h"

#include <QProcessEnvironment>

using ponta_a_ponta::aguardar;
using station::TF_ImpressaoEtiquetasDetalhe;

namespace {

QString esteProgramaDeTeste() {
  const QString self = qEnvironmentVariable("SAIDA_TEST_SELF");
  return self.isEmpty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : self;
}

// The other station process: reverses box CC_CAIXA of the plant CC_PLANTA with the statements of
// F11 (reason 2) and ends.
TEST(CopiaCaixaOutraEstacao, EstornaACaixa) {
  const QString planta = qEnvironmentVariable("CC_PLANTA");
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as the other station of CopiaCaixaViva";
  testing_support::StationProcess processo(planta);
  const station::CaixaEmitida c = station::lerCaixaEmitida(processo.module->Database1, qEnvironmentVariable("CC_CAIXA"));
  ASSERT_TRUE(c.encontrada);
  station::PassosEstorno passos;
  passos.idLoteEntrada = c.idLoteEntrada;
  passos.idMotivoEstorno = 2;
  station::executarEstorno(processo.module->Database1, passos);
}

class CopiaCaixaViva : public ponta_a_ponta::Fixture {
 protected:
  // The person who confirms the password dialog of F8 or F10.
  void senha() {
    modais.then<host::TF_VerificaSenha>([](host::TF_VerificaSenha* s) {
      s->Usuario->setText(QStringLiteral("DEMO"));
      s->Senha->setText(QString::fromLatin1(testing_support::TestPlant::DemoPassword));
      s->OK();
    });
  }
  // The second-copy form: the box looked up, reason 1, OK.
  void segundaVia(const QString& numero) {
    modais.then<TF_ImpressaoEtiquetasDetalhe>([numero](TF_ImpressaoEtiquetasDetalhe* f) {
      f->Edit1->setText(numero);
      f->Pesquisar();
      f->edtMotivoSegundaVia->setText(QStringLiteral("1"));
      EXPECT_TRUE(f->Confirmar());
    });
  }
  qint64 inteiro(const QString& sql) {
    return db::toInteger(conexao().selectValue(sql, {{QStringLiteral("N"), numeroCaixa}}));
  }
  // Issues one box of 10 kg net and waits for its label.
  void caixaEmitida(station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    pesarEImprimir(tela, QStringLiteral("10.000"));
    ASSERT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() >= 1; }, 10000));
  }
};

TEST_P(CopiaCaixaViva, UltimaEtiquetaNaoGastaASegundaViaDaCaixa) {
  conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET QUANTIDADE_SEGUNDA_VIA = 1"));
  ligarBalanca(QStringLiteral("0 for 3s, 10.850 unstable for 1s, 10.850 stable for 120s"));
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    caixaEmitida(tela);
    if (HasFatalFailure()) return;
    // F8: the box's label again, recorded as a reprint of no particular entry.
    senha();
    QTest::keyClick(tela, Qt::Key_F8);
    // The job's calls to the screen are served while its label is waited for.
    ASSERT_TRUE(aguardar([&] { return impressora->jobs().size() >= 2; }, 30000));
    ASSERT_TRUE(aguardar([&] { return inteiro(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA")) == 1; }, 10000));
    EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA WHERE ID_LOTE_ENTRADA IS NULL")), 1);
    // F10 with an allowance of one copy: the box still has it.
    senha();
    segundaVia(numeroCaixa);
    QTest::keyClick(tela, Qt::Key_F10);
    ASSERT_TRUE(aguardar([&] { return impressora->jobs().size() >= 3; }, 30000));
  });
  EXPECT_EQ(modais.shown(), 4);
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(ID_LOTE_ENTRADA) FROM ZENTA_PCP.SEGUNDA_VIA WHERE ID_LOTE_ENTRADA ="
                                   " (SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N)")),
            1);
  const auto etiquetas = impressora->jobs();
  ASSERT_EQ(etiquetas.size(), 3u);
  for (const auto& e : etiquetas) EXPECT_TRUE(e.data.contains(numeroCaixa.toLatin1()));
}

TEST_P(CopiaCaixaViva, SegundaViaRecusadaParaCaixaEstornadaPorOutraEstacao) {
  ligarBalanca(QStringLiteral("0 for 3s, 10.850 unstable for 1s, 10.850 stable for 120s"));
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    caixaEmitida(tela);
    if (HasFatalFailure()) return;
    // This station's copy job waits for the print lock, which the test holds while the other
    // station reverses the box: the box was live when F10 looked it up and is reversed when the
    // job records the copy.
    labels::TFixCriticalSection& trava = labels::TFixCriticalSection::instancia();
    struct Vez {
      labels::TFixCriticalSection& trava;
      std::uint64_t senha = trava.senha();
      bool liberada = false;
      void libera() {
        if (!liberada) trava.libera(senha);
        liberada = true;
      }
      ~Vez() { libera(); }
    } vez{trava};
    // The box's own job ends first (it needs this thread for its last calls).
    ASSERT_TRUE(aguardar([&] { return trava.atendendo() == vez.senha; }, 20000));
    trava.aguarda(vez.senha);
    senha();
    segundaVia(numeroCaixa);
    QTest::keyClick(tela, Qt::Key_F10);
    QProcess outra;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("CC_PLANTA"), lib.plant.path());
    ambiente.insert(QStringLiteral("CC_CAIXA"), numeroCaixa);
    ambiente.insert(QStringLiteral("PLANTDB_CLOCK"), testing_support::TestPlant::defaultClock().toString(Qt::ISODate));
    outra.setProcessEnvironment(ambiente);
    outra.start(esteProgramaDeTeste(), {QStringLiteral("--gtest_filter=CopiaCaixaOutraEstacao.EstornaACaixa")});
    const bool terminou = outra.waitForFinished(60000);
    vez.libera();
    ASSERT_TRUE(terminou);
    ASSERT_EQ(outra.exitCode(), 0) << outra.readAllStandardOutput().toStdString() << outra.readAllStandardError().toStdString();
    ASSERT_EQ(inteiro(QStringLiteral("SELECT ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N")), 1);
    prompter.expectStandardMessage(QStringLiteral("A Etiqueta %1 já passou pelo Estorno!").arg(numeroCaixa));
    ASSERT_TRUE(aguardar([&] { return prompter.allShown(); }, 20000)) << "the copy job did not refuse the box";

    // F10 again on the reversed box: refused at the station, no job.
    senha();
    segundaVia(numeroCaixa);
    prompter.expectStandardMessage(QStringLiteral("A Etiqueta %1 já passou pelo Estorno!").arg(numeroCaixa));
    QTest::keyClick(tela, Qt::Key_F10);
    EXPECT_TRUE(prompter.allShown());
  });
  EXPECT_EQ(impressora->jobs().size(), 1u) << "only the box's own label was printed";
  EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA")), 0);
  EXPECT_EQ(inteiro(QStringLiteral("SELECT NVL(SEGUNDA_VIA, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N")), 0);
}

PONTA_A_PONTA_BACKENDS(CopiaCaixaViva);

}  // namespace
