// Quantity labels and the production balance at the station: the maximum, the refusals, the job's
// gauge and status bar, cancelling and closing during a job; the balance by units and by weight.
#include "../estacao_fixture.h"
#include "station/iniciador_job.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/quantidade/formularios_quantidade.h"
#include "support/modal_script.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace station_test;
using station::TF_ImpressaoEtiquetaQuantidade;
using testing_support::ModalScript;

namespace {

// A job the test ends when it wants.
class JobFalso : public station::JobEstacao {
 public:
  // Only the test or WaitFor sets this, so a job stays in progress, whatever the screen asks of
  // it, until one of them ends it.
  bool terminado = false;
  int pedidosParada = 0;
  int esperas = 0;
  bool processoTerminado() const override { return terminado; }
  // Counts the request without ending the job, so a test can tell "asked to stop" from "stopped".
  void Terminate() override { ++pedidosParada; }
  // Ends the job as a real wait would. The screen gets control back at once, and the counter shows
  // that it did wait.
  void WaitFor() override {
    ++esperas;
    terminado = true;
  }
};

// Pairs each label request recorded by the base class with a fake job. The two lists grow
// together, except where a test pushes a job of its own.
class IniciadorComJobs : public IniciadorGravador {
 public:
  std::vector<std::shared_ptr<JobFalso>> jobs;
  void CriarEtq(const labels::TEtiqueta& etiqueta, bool internas) override {
    IniciadorGravador::CriarEtq(etiqueta, internas);
    jobs.push_back(std::make_shared<JobFalso>());
  }
  // Null until something was issued. The vector keeps its share of every job, so the counters can
  // still be read after the dialog closes.
  std::shared_ptr<station::JobEstacao> ultimoJob() override {
    return jobs.empty() ? nullptr : std::static_pointer_cast<station::JobEstacao>(jobs.back());
  }
};

class Quantidade : public EstacaoFixture {
 protected:
  // Only the address is stored here, so it does not matter that comJobs is constructed later. It
  // has to be in place before abrir builds the screen.
  Quantidade() { iniciadorDaTela = &comJobs; }
  // comJobs is destroyed before the base fixture is, so the pointer goes back to the base's own
  // starter and does not dangle during the rest of the teardown.
  ~Quantidade() override { iniciadorDaTela = &iniciador; }
  // The value goes into the SQL as text. Tests call this before prontoParaQuantidade, so the
  // screen opens with the limit already stored.
  void maximo(const QString& valor) {
    sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET QUANTIDADE_MAX_ETIQ_MULTIPLA = %1 WHERE CODIGO_EMPRESA = 1").arg(valor));
  }
  // The offal line with product 2002 entered and "Múltiplas Etiquetas" checked.
  void prontoParaQuantidade() {
    abrir(102);
    iniciarProducao();
    entrarProduto(QStringLiteral("2002"));
    ASSERT_TRUE(tela->produtoCarregado());
    tela->CheckBox1->setChecked(true);
    ASSERT_EQ(tela->estado.replicar, 1);
  }
  // Shows the dialog with `acao` run inside it.
  void noDialogo(const std::function<void(TF_ImpressaoEtiquetaQuantidade*)>& acao) {
    // Queued before the dialog opens, because etiquetasQuantidade returns only after the dialog
    // has closed. Everything a test does to the dialog has to happen inside this step.
    modais.then<TF_ImpressaoEtiquetaQuantidade>([&, acao](TF_ImpressaoEtiquetaQuantidade* d) {
      // The flag holds only while the dialog is up: true here, false again once the call below has
      // returned.
      EXPECT_TRUE(tela->estado.multiplas_etiquetas);
      acao(d);
      // Closes the dialog when the action left it open, since the call below would not return
      // otherwise. A job still running is stopped and waited for, which JobFalso answers at once.
      if (d->isVisible()) d->btnSair->click();
    });
    EXPECT_TRUE(tela->quantidade().etiquetasQuantidade());
    EXPECT_EQ(modais.shown(), 1);
    EXPECT_FALSE(tela->estado.multiplas_etiquetas);
  }
  IniciadorComJobs comJobs;
  ModalScript modais;
};

struct CasoMaximo {
  // Becomes the suffix of the test's name, so it must be unique in the suite and made of letters,
  // digits and underscores.
  const char* nome;
  // Kept as text because it goes unchanged into both the SQL and the expected message.
  const char* maximo;
  int presetEsperado;   // -1: the field keeps what it had
  int quantidade;
  bool aceita;
};

class MaximoEtiquetas : public Quantidade, public ::testing::WithParamInterface<CasoMaximo> {};

TEST_P(MaximoEtiquetas, LimiteDoParametro) {
  const CasoMaximo c = GetParam();
  maximo(QString::fromLatin1(c.maximo));
  prontoParaQuantidade();
  noDialogo([&](TF_ImpressaoEtiquetaQuantidade* d) {
    EXPECT_EQ(d->windowTitle(), "Informe a Quantidade de Etiquetas.....");
    EXPECT_TRUE(d->btnSair->isEnabled());
    EXPECT_FALSE(d->btnCancela->isEnabled());
    EXPECT_EQ(d->Gauge1->value(), 0);
    // With a limit of 50 the field opens already filled with 50. The case without a limit skips
    // this check.
    if (c.presetEsperado >= 0) EXPECT_EQ(d->nedQtdEtq->value(), c.presetEsperado);
    d->nedQtdEtq->setValue(c.quantidade);
    // The refusal appears during the click, so it has to be announced to the prompter beforehand.
    if (!c.aceita)
      prompter.expectStandardMessage(QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de ") +
                                     QString::fromLatin1(c.maximo) +
                                     QStringLiteral("!\rEste parâmetro está definido na guia Etiquetas."));
    d->btnImprimir->click();
    EXPECT_TRUE(prompter.allShown());
    // The fake job is still unfinished at this point, which is why the dialog shows the printing
    // text and offers the cancel button.
    if (c.aceita) {
      EXPECT_EQ(d->Label2->text(), "Processando Impressão de Etiquetas...");
      EXPECT_TRUE(d->btnCancela->isEnabled());
    }
    // Ends the job so that the closing click in noDialogo finds nothing to stop. A refused
    // quantity created no job, hence the check for an empty list; the casts give both branches the
    // same type.
    comJobs.jobs.empty() ? void() : void(comJobs.jobs.back()->terminado = true);
  });
  // Must be an ASSERT, because the first element is read below.
  ASSERT_EQ(comJobs.etiquetas.size(), c.aceita ? 1u : 0u);
  if (!c.aceita) return;
  const labels::TEtiqueta& e = comJobs.etiquetas[0];
  EXPECT_EQ(e.qtdEtiquetas, c.quantidade) << "all labels in one job";
  // The job reports its progress on the dialog's own gauge and status bar. Both are compared after
  // closing, so the dialog object has to outlive its time on screen.
  EXPECT_EQ(e.BarraProgressao.get(), tela->quantidade().F_ImpressaoEtiquetaQuantidade().Gauge1);
  EXPECT_EQ(e.BarraStatus.get(), tela->quantidade().F_ImpressaoEtiquetaQuantidade().BarEtiquetas);
  EXPECT_FALSE(e.numeroCaixa.isEmpty());
  EXPECT_EQ(tela->quantidade().qtde_etiquetas, c.quantidade);
}

// The limit is inclusive: with 50, a request for 51 is refused and one for 50 passes. A parameter
// of 0 means no limit, so 500 passes.
INSTANTIATE_TEST_SUITE_P(Parametro, MaximoEtiquetas,
                         ::testing::Values(CasoMaximo{"Cinquenta_51Recusa", "50", 50, 51, false},
                                           CasoMaximo{"Cinquenta_50Aceita", "50", 50, 50, true},
                                           CasoMaximo{"SemLimite_500Aceita", "0", -1, 500, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// With the product field emptied nothing is issued: the status does not say it is printing and
// there is nothing to cancel.
TEST_F(Quantidade, SemProdutoNadaEIniciadoNemAnunciado) {
  maximo(QStringLiteral("0"));
  prontoParaQuantidade();
  noDialogo([&](TF_ImpressaoEtiquetaQuantidade* d) {
    // The product is removed only now, since prontoParaQuantidade needs it loaded. With no maximum
    // and a valid quantity of 3, the empty field is the one reason left for issuing nothing.
    tela->Edit2->clear();
    d->nedQtdEtq->setValue(3);
    d->btnImprimir->click();
    EXPECT_EQ(d->Label2->text(), "");
    EXPECT_FALSE(d->btnCancela->isEnabled());
    EXPECT_TRUE(d->btnSair->isEnabled());
  });
  EXPECT_TRUE(comJobs.etiquetas.empty());
}

TEST_F(Quantidade, SairDoCampoAcimaDoMaximoAvisa) {
  maximo(QStringLiteral("50"));
  prontoParaQuantidade();
  noDialogo([&](TF_ImpressaoEtiquetaQuantidade* d) {
    // The window must be active and the field really focused, with the events processed, or moving
    // on to the button would send no focus-out and the check would not run.
    d->activateWindow();
    d->nedQtdEtq->setFocus();
    QCoreApplication::processEvents();
    // Entering 51 must not warn by itself: the message is expected only from the next line on,
    // when the focus leaves the field. No print button is involved.
    d->nedQtdEtq->setValue(51);
    prompter.expectStandardMessage(QStringLiteral("A quantidade máxima de etiquetas múltiplas"), test_support::Match::Contains);
    d->btnSair->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter.allShown());
  });
  EXPECT_TRUE(comJobs.etiquetas.empty());
}

TEST_F(Quantidade, QuantidadeZeroEProcessoEmAndamento) {
  maximo(QStringLiteral("0"));
  prontoParaQuantidade();
  // The previous box's job is still printing.
  comJobs.jobs.push_back(std::make_shared<JobFalso>());
  noDialogo([&](TF_ImpressaoEtiquetaQuantidade* d) {
    // Both obstacles exist at once, a zero quantity and a running job. The first click must report
    // the job, which fixes the order of the two checks.
    d->nedQtdEtq->setValue(0);
    prompter.expectStandardMessage(QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"));
    d->btnImprimir->click();
    EXPECT_EQ(prompter.shown().back().fontSize, 25);
    EXPECT_TRUE(prompter.shown().back().errorSound);
    // With the earlier job over, the same click gets as far as the quantity check and reports the
    // zero.
    comJobs.jobs.back()->terminado = true;
    prompter.expectStandardMessage(QStringLiteral("Informe a quantidade de Etiquetas!"));
    d->btnImprimir->click();
    EXPECT_EQ(prompter.shown().back().fontSize, 25);
    d->nedQtdEtq->setValue(3);
    d->btnImprimir->click();
    // Now jobs holds two entries, the one pushed by hand and the one made by this request, while
    // etiquetas holds only the second.
    ASSERT_EQ(comJobs.etiquetas.size(), 1u);
    // A second request while this job runs starts nothing.
    prompter.expectStandardMessage(QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"));
    d->btnImprimir->click();
    EXPECT_EQ(comJobs.etiquetas.size(), 1u);
    EXPECT_TRUE(prompter.allShown());
  });
}

TEST_F(Quantidade, CancelarPedeOFimDoJobEODialogoFica) {
  prontoParaQuantidade();
  noDialogo([&](TF_ImpressaoEtiquetaQuantidade* d) {
    d->nedQtdEtq->setValue(10);
    d->btnImprimir->click();
    ASSERT_EQ(comJobs.jobs.size(), 1u);
    // Esc would close a plain QDialog. Here it has to act as the cancel button and leave the
    // dialog open.
    QTest::keyClick(d, Qt::Key_Escape);   // Esc is "&Cancela"
    EXPECT_EQ(comJobs.jobs[0]->pedidosParada, 1);
    // Cancelling only asks. It does not wait, so the screen is not blocked while the job winds
    // down.
    EXPECT_EQ(comJobs.jobs[0]->esperas, 0);
    EXPECT_EQ(d->Label2->text(), "Processo Cancelado");
    EXPECT_TRUE(d->btnSair->isEnabled());
    EXPECT_FALSE(d->btnCancela->isEnabled());
    EXPECT_TRUE(d->isVisible());
    // Until here the job was still unfinished, although the exit button was already enabled.
    // Ending it leaves nothing for the closing click to stop.
    comJobs.jobs[0]->terminado = true;
  });
}

struct CasoFechar {
  const char* nome;
  // Each case carries its own way of closing, and the same expectations apply to all of them.
  std::function<void(TF_ImpressaoEtiquetaQuantidade*)> fechar;
};

class FecharDuranteJob : public Quantidade, public ::testing::WithParamInterface<CasoFechar> {};

TEST_P(FecharDuranteJob, ParaOJobEEsperaPorEle) {
  prontoParaQuantidade();
  noDialogo([&](TF_ImpressaoEtiquetaQuantidade* d) {
    d->nedQtdEtq->setValue(10);
    d->btnImprimir->click();
    ASSERT_EQ(comJobs.jobs.size(), 1u);
    // Must leave the dialog hidden, so that noDialogo skips its own exit click and the counters
    // below reflect this one closing.
    GetParam().fechar(d);
    EXPECT_FALSE(d->isVisible());
  });
  ASSERT_EQ(comJobs.jobs.size(), 1u);
  EXPECT_EQ(comJobs.jobs[0]->pedidosParada, 1);
  // Unlike cancelling, closing also waits, so the job is no longer using the dialog's gauge and
  // status bar once the dialog is gone.
  EXPECT_EQ(comJobs.jobs[0]->esperas, 1);
  EXPECT_FALSE(tela->quantidade().v_gera_etiqueta);
}

INSTANTIATE_TEST_SUITE_P(
    Formas, FecharDuranteJob,
    ::testing::Values(CasoFechar{"Sair", [](TF_ImpressaoEtiquetaQuantidade* d) { d->btnSair->click(); }},
                      CasoFechar{"Janela", [](TF_ImpressaoEtiquetaQuantidade* d) { d->close(); }}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- Production balance

struct CasoSaldo {
  const char* nome;
  // "U" counts boxes and "P" adds up their weights; the other quantities are read in that same
  // unit.
  const char* unidade;
  const char* produzir;
  const char* estimada;
  const char* produzida;
  const char* falta;
};

class SaldoProducao : public Quantidade, public ::testing::WithParamInterface<CasoSaldo> {};

TEST_P(SaldoProducao, UnidadesOuPeso) {
  const CasoSaldo c = GetParam();
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET TIPO_UNIDADE_MEDIDA = '%1', QUANTIDADE_PRODUZIR = %2"
                     " WHERE ID_ITEM_TABELA_PCP = 22")
          .arg(QString::fromLatin1(c.unidade), QString::fromLatin1(c.produzir)));
  // QString::arg replaces the lowest placeholder first, so the calls follow %1 to %4 although %4
  // stands before %3 in the text. The id also forms the box number, such as S800001.
  auto caixa = [this](int id, double peso, int producao, int item) {
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                       " ID_TABELA_PCP, ID_ITEM_TABELA_PCP, NOME_TERMINAL, PRODUCAO, DATA_PRODUCAO)"
                       " VALUES (%1, 'S%1', 6, %2, 2, %4, 'X', %3, TRUNC(SYSDATE))")
            .arg(id)
            .arg(peso)
            .arg(producao)
            .arg(item));
  };
  // Three boxes count: 3 units, or 10.5 + 11.25 + 12 = 33.750 by weight. If the reversed one were
  // included, the figures would be 4 and 63.750.
  caixa(800001, 10.5, 1, 22);
  caixa(800002, 11.25, 1, 22);
  caixa(800003, 12, 1, 22);
  caixa(800004, 30, 0, 22);   // reversed: out of production
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->B_SaldoProducao->isEnabled());
  tela->B_SaldoProducao->click();
  station::TF_ImpressaoEtiquetaSaldoProducao& s = tela->quantidade().F_ImpressaoEtiquetaSaldoProducao();
  ASSERT_TRUE(s.isVisible());
  // Not modal, so the click returns with the window open and the station can go on working beside
  // it.
  EXPECT_FALSE(s.isModal());
  EXPECT_EQ(s.windowTitle(), "Saldo Produção");
  EXPECT_TRUE(s.Timer1->isActive());
  EXPECT_EQ(s.Timer1->interval(), 2000);
  // Reads the grid on each call, so it follows later refreshes. A missing cell gives an empty text
  // and fails the comparison instead of crashing.
  auto celula = [&](int coluna) { return s.grdSaldo->item(0, coluna) ? s.grdSaldo->item(0, coluna)->text() : QString(); };
  ASSERT_EQ(s.grdSaldo->rowCount(), 1);
  EXPECT_EQ(celula(0), "2");
  EXPECT_EQ(celula(3), QString::fromLatin1(c.estimada));
  EXPECT_EQ(celula(4), QString::fromLatin1(c.produzida));
  EXPECT_EQ(celula(5), QString::fromLatin1(c.falta));
  // Each refresh follows what was recorded since.
  caixa(800005, 1, 1, 22);
  // Called directly so the test need not wait for the timer. The extra box of weight 1 changes
  // both variants: 3 to 4 units, or 33.750 to 34.750.
  tela->quantidade().atualizaSaldo();
  EXPECT_NE(celula(4), QString::fromLatin1(c.produzida));
  tela->B_SaldoProducao->click();   // already showing: nothing new
  EXPECT_EQ(tela->findChildren<station::TF_ImpressaoEtiquetaSaldoProducao*>().size(), 1);
  s.close();
  // Closing must stop the timer, or the hidden window would go on refreshing every two seconds.
  EXPECT_FALSE(s.Timer1->isActive());
}

// The missing quantity is the estimate less what was produced: 100 - 3 = 97, and 1500 - 33.75 =
// 1,466.250.
INSTANTIATE_TEST_SUITE_P(Unidade, SaldoProducao,
                         ::testing::Values(CasoSaldo{"Caixas", "U", "100", "100.000", "3.000", "97.000"},
                                           CasoSaldo{"Peso", "P", "1500", "1,500.000", "33.750", "1,466.250"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Quantidade, SaldoDoClienteEContrato) {
  // Set before the product is entered. The grid then shows contract and client each as code, dash
  // and name.
  sql(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET ID_CONTRATO = 1, CODIGO_CLIENTE = 5001 WHERE ID_TABELA_PCP = 2"));
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  tela->B_SaldoProducao->click();
  const QTableWidget* g = tela->quantidade().F_ImpressaoEtiquetaSaldoProducao().grdSaldo;
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->item(0, 1)->text(), "1 - Fornecimento anual de cortes resfriados");
  EXPECT_EQ(g->item(0, 2)->text(), "5001 - Supermercados Boa Compra Ltda.");
  tela->quantidade().F_ImpressaoEtiquetaSaldoProducao().close();
}

// On a 1024x768 terminal the window fits and the quantities are read whole, however long the
// contract and client names are: those are shortened instead.
TEST_F(Quantidade, SaldoMostraAsQuantidadesInteiras) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET ID_CONTRATO = 1, CODIGO_CLIENTE = 5001 WHERE ID_TABELA_PCP = 2"));
  // A deliberately wide number: in the weight format it reads 123,456,789.000.
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET TIPO_UNIDADE_MEDIDA = 'P', QUANTIDADE_PRODUZIR = 123456789"
                     " WHERE ID_ITEM_TABELA_PCP = 22"));
  sql(QStringLiteral("UPDATE ZENTA_FIN.CLIENTE SET RAZAO_SOCIAL = 'Supermercados Boa Compra Ltda. - Centro de Distribuição Regional Sul'"
                     " WHERE CODIGO_CLIENTE = 5001"));
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  tela->B_SaldoProducao->click();
  station::TF_ImpressaoEtiquetaSaldoProducao& s = tela->quantidade().F_ImpressaoEtiquetaSaldoProducao();
  // Lets the pending layout and resize events run, so the sizes measured below are final.
  QCoreApplication::processEvents();
  EXPECT_LE(s.frameGeometry().width(), 1024);
  const QTableWidget* g = s.grdSaldo;
  ASSERT_EQ(g->rowCount(), 1);
  // The cell keeps the whole name; only its drawing on screen may be shortened.
  EXPECT_TRUE(g->item(0, 2)->text().contains(QStringLiteral("Regional Sul")));
  const QHeaderView* h = g->horizontalHeader();
  // Each quantity column has to pass two checks: its right edge lies inside the visible area, and
  // it is at least as wide as its text in the grid's font.
  for (int c : {3, 4, 5}) {
    SCOPED_TRACE(c);
    EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), g->viewport()->width()) << "cut by the window";
    const QFontMetrics m(g->font());
    EXPECT_GE(h->sectionSize(c), m.horizontalAdvance(g->item(0, c)->text())) << "number cut";
  }
  s.close();
}

}  // namespace
