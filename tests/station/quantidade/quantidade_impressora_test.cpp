// Quantity jobs through the real screen and the real label job, printing to label-sink: every
// label printed has its production entry and every entry its label, also when the job is
// cancelled or its dialog closed in the middle.
#include "../estacao_fixture.h"
#include "label_sink.h"
#include "support/network_printer.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/estorno/estorno_etiqueta.h"
#include "station/iniciador_job.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/quantidade/formularios_quantidade.h"
#include "support/modal_script.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace station_test;
using station::TF_ImpressaoEtiquetaQuantidade;

namespace {

enum class Interrupcao { Nenhuma, Cancelar, Fechar };

struct CasoJob {
  const char* nome;
  Interrupcao interrupcao;
};

class QuantidadeNaImpressora : public EstacaoFixture, public ::testing::WithParamInterface<CasoJob> {
 protected:
  QuantidadeNaImpressora() {
    portaImpressora = impressora.porta();
    embalagem2002();
    sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET QUANTIDADE_MAX_ETIQ_MULTIPLA = 0 WHERE CODIGO_EMPRESA = 1"));
  }
  ~QuantidadeNaImpressora() override {
    if (job) job->encerrar();
    tela.reset();
    iniciadorDaTela = &iniciador;
  }
  QStringList caixasGravadas() {
    QStringList r;
    for (const auto& l : conexao()
                             .select(QStringLiteral("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA"
                                                    " WHERE ID_ITEM_TABELA_PCP = 22 ORDER BY ID_LOTE_ENTRADA"))
                             .rows)
      r << db::toText(l[0]);
    return r;
  }
  testing_support::NetworkPrinter impressora;
  labelsink::LabelSink& sink = impressora.sink;
  std::unique_ptr<station::IniciadorJob> job;
  testing_support::ModalScript modais;
};

TEST_P(QuantidadeNaImpressora, CadaEtiquetaComSuaCaixa) {
  const Interrupcao modo = GetParam().interrupcao;
  labels::OpcoesJob opcoes;
  // Closing reaches the job while it shows a label's confirmation.
  opcoes.pausaConfirmacao = std::chrono::milliseconds(modo == Interrupcao::Fechar ? 300 : 0);
  job = std::make_unique<station::IniciadorJob>(opcoes);
  iniciadorDaTela = job.get();
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  tela->B_SaldoProducao->click();
  auto& saldo = tela->quantidade().F_ImpressaoEtiquetaSaldoProducao();
  ASSERT_EQ(saldo.grdSaldo->rowCount(), 1);
  EXPECT_EQ(saldo.grdSaldo->item(0, 4)->text(), "0.000");
  tela->CheckBox1->setChecked(true);
  pesoEstavel(10.85);

  QStringList progresso;
  modais.then<TF_ImpressaoEtiquetaQuantidade>([&](TF_ImpressaoEtiquetaQuantidade* d) {
    QObject::connect(d->Gauge1, &QProgressBar::valueChanged, d, [&, d](int v) {
      progresso << QStringLiteral("%1/%2 %3").arg(v).arg(d->Gauge1->maximum()).arg(d->BarEtiquetas->currentMessage());
      if (v != 2) return;
      if (modo == Interrupcao::Cancelar) d->btnCancela->click();
      if (modo == Interrupcao::Fechar) QTimer::singleShot(0, d, [d] { d->close(); });
    });
    d->nedQtdEtq->setValue(5);
    d->btnImprimir->click();
    if (modo == Interrupcao::Fechar) {
      ASSERT_TRUE(aguardar([d] { return !d->isVisible(); }, 30000));
      EXPECT_FALSE(tela->quantidade().v_gera_etiqueta);
      EXPECT_TRUE(job->jobs().empty() || job->jobs().back()->processoTerminado())
          << "closing waits for the job";
      return;
    }
    ASSERT_TRUE(tela->quantidade().v_gera_etiqueta);
    ASSERT_TRUE(aguardar([&] { return tela->quantidade().v_gera_etiqueta->processoTerminado(); }, 30000));
    if (modo == Interrupcao::Nenhuma) {
      EXPECT_EQ(d->Gauge1->value(), 5);
      EXPECT_EQ(d->BarEtiquetas->currentMessage(), "Etiquetas Impressas: 5 de 5");
      if (const QString fotos = qEnvironmentVariable("SAIDA_FOTOS"); !fotos.isEmpty()) {
        d->grab().save(QDir(fotos).filePath(QStringLiteral("etiquetas-quantidade.png")));
        saldo.grab().save(QDir(fotos).filePath(QStringLiteral("saldo-producao.png")));
      }
    } else {
      EXPECT_EQ(d->Label2->text(), "Processo Cancelado");
    }
    d->btnSair->click();
  });
  tecla(Qt::Key_F5);
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_FALSE(tela->CheckBox1->isChecked());
  EXPECT_EQ(tela->estado.replicar, 0);

  const QStringList caixas = caixasGravadas();
  switch (modo) {
    case Interrupcao::Nenhuma: EXPECT_EQ(caixas.size(), 5); break;
    case Interrupcao::Cancelar: EXPECT_EQ(caixas.size(), 2) << "the job stops after the label it was on"; break;
    case Interrupcao::Fechar:
      EXPECT_GE(caixas.size(), 2);
      EXPECT_LT(caixas.size(), 5);
      break;
  }
  ASSERT_TRUE(sink.waitForJobs(static_cast<int>(caixas.size()), std::chrono::seconds(10)));
  const auto impressas = sink.jobs();
  ASSERT_EQ(impressas.size(), static_cast<size_t>(caixas.size())) << progresso.join(QStringLiteral("; ")).toStdString();
  for (const QString& c : caixas) {
    const bool naImpressora = std::any_of(impressas.begin(), impressas.end(), [&](const labelsink::Job& j) {
      return j.data.contains(c.left(9).toLatin1());
    });
    EXPECT_TRUE(naImpressora) << "box " << c.toStdString() << " has no label";
  }
  // The balance followed the labels.
  EXPECT_EQ(saldo.grdSaldo->item(0, 4)->text(), QStringLiteral("%1.000").arg(caixas.size()));
  saldo.close();
}

// Company 1 has no box-number format: the station numbers the first box of the job and the job
// the others, all with the same 12 characters (9 digits and the factory code), so that the reader
// of the reversal and of the second copy cuts every one of them with the company's bar code layout.
class NumerosDaQuantidade : public QuantidadeNaImpressora {};

TEST_F(NumerosDaQuantidade, TodasAsCaixasDoJobComOMesmoFormatoEAchadasPeloLeitor) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_NUMERO_ETIQUETA SET FORMATO_NUMERO_CAIXA = NULL, IMPRIME_EMPRESA = 1"
                     " WHERE CODIGO_EMPRESA = 1"));
  // Sequence values that cross a power of ten inside the job.
  sql(QStringLiteral("UPDATE SYS_SEQUENCES SET LAST_VALUE = 9998 WHERE NAME = 'ZENTA_PCP.SQ_NUMERO_CAIXA'"));
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = std::chrono::milliseconds(0);
  job = std::make_unique<station::IniciadorJob>(opcoes);
  iniciadorDaTela = job.get();
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  tela->CheckBox1->setChecked(true);
  pesoEstavel(10.85);
  modais.then<TF_ImpressaoEtiquetaQuantidade>([&](TF_ImpressaoEtiquetaQuantidade* d) {
    d->nedQtdEtq->setValue(3);
    d->btnImprimir->click();
    ASSERT_TRUE(tela->quantidade().v_gera_etiqueta);
    ASSERT_TRUE(aguardar([&] { return tela->quantidade().v_gera_etiqueta->processoTerminado(); }, 30000));
    d->btnSair->click();
  });
  tecla(Qt::Key_F5);
  ASSERT_EQ(modais.shown(), 1);
  const QStringList caixas = caixasGravadas();
  ASSERT_EQ(caixas, (QStringList{QStringLiteral("000009999007"), QStringLiteral("000010000007"), QStringLiteral("000010001007")}));
  ASSERT_TRUE(sink.waitForJobs(3, std::chrono::seconds(10)));
  for (const QString& numero : caixas) {
    SCOPED_TRACE(numero.toStdString());
    auto detalhe = tela->estorno().criarDetalhe(true);
    detalhe->FormShow();
    detalhe->DataPacketLeitor(numero + QStringLiteral("\r\n"));
    EXPECT_TRUE(detalhe->identificada()) << "the reader cuts the box number out of the bar code";
    EXPECT_EQ(detalhe->numeroCaixa(), numero);
  }
}

INSTANTIATE_TEST_SUITE_P(Job, QuantidadeNaImpressora,
                         ::testing::Values(CasoJob{"CincoEtiquetas", Interrupcao::Nenhuma},
                                           CasoJob{"CanceladoNaSegunda", Interrupcao::Cancelar},
                                           CasoJob{"FechadoNaSegunda", Interrupcao::Fechar}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
