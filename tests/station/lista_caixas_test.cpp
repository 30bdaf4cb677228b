// The box list and the products panel show what the plant holds: a box being recorded shows its
// weight and leaves the list when its job ends without it, the reversal of the last box acts on
// the plant's last box, a box whose reversal awaits approval still counts as produced, and a long
// list scrolls to its oldest box a page at a time.
#include "estacao_fixture.h"
#include "support/network_printer.h"
#include "platform/ui/query_model.h"
#include "station/tela/entrada_produto.h"
#include "station/widgets_estacao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <memory>

using namespace station_test;
using test_support::Match;

namespace {

class ListaCaixas : public EstacaoFixture {
 protected:
  QString naLista(int linha, const char* coluna) {
    return db::toText(tela->Q_Resumo.result().value(static_cast<size_t>(linha), QString::fromLatin1(coluna)));
  }
  qint64 estorno(const QString& numero) {
    return db::toInteger(conexao().selectValue(
        QStringLiteral("SELECT NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"), {{QStringLiteral("N"), numero}}));
  }
};

}  // namespace

TEST_F(ListaCaixas, CaixaQueOJobNaoGravouSaiDaListaEAltF11EstornaAUltimaDaPlanta) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal jobs(*this, semPausa());
  produto2002();
  QStringList emitidas;
  QObject::connect(tela.get(), &station::TF_ImpressaoEtiquetas::etiquetaEmitida,
                   [&](const QString& n) { emitidas << n; });
  passagem(10);
  ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  ASSERT_EQ(emitidas.size(), 1);
  ASSERT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() == 1 && naLista(0, "ID_LOTE_ENTRADA") != QString(); }));
  // A weight the job refuses: the box is shown while it is being recorded, with its weight,
  // time and product, and leaves the list when the job ends without it.
  prompter.expectStandardMessage(QStringLiteral("Peso inválido!\rDeve estar entre"), Match::Contains);
  passagem(500);
  ASSERT_EQ(emitidas.size(), 2);
  if (tela->Q_Resumo.recordCount() == 2) {   // the job may already have ended
    EXPECT_EQ(naLista(0, "NUMERO_CAIXA"), emitidas[1]);
    EXPECT_EQ(naLista(0, "PESO_EXIBIDO"), QStringLiteral("500.000"));
    EXPECT_EQ(naLista(0, "CODIGO_PRODUTO"), QStringLiteral("2002"));
    EXPECT_FALSE(naLista(0, "HORA").isEmpty());
  }
  ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  EXPECT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() == 1; }, 5000)) << "the refused box stays in the list";
  EXPECT_EQ(naLista(0, "NUMERO_CAIXA"), emitidas[0]);
  EXPECT_TRUE(prompter.allShown());
  // Alt+F11 reverses the box the plant has.
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  tecla(Qt::Key_F11, Qt::AltModifier);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(estorno(emitidas[0]), 1);
}

// Jobs that the test ends by hand: a box stays at the top of the list while its job runs, also
// when the list is read again with jobs queued, and leaves with its job.
class JobManual : public station::JobEstacao {
 public:
  bool terminado = false;
  bool processoTerminado() const override { return terminado; }
  void Terminate() override {}
  void WaitFor() override {}
};

class IniciadorComJobs : public IniciadorGravador {
 public:
  std::vector<std::shared_ptr<JobManual>> jobs;
  void CriarEtq(const labels::TEtiqueta& etiqueta, bool internas) override {
    IniciadorGravador::CriarEtq(etiqueta, internas);
    jobs.push_back(std::make_shared<JobManual>());
  }
  std::shared_ptr<station::JobEstacao> ultimoJob() override { return jobs.empty() ? nullptr : jobs.back(); }
  bool jobsEmAndamento() override {
    return std::any_of(jobs.begin(), jobs.end(), [](const auto& j) { return !j->terminado; });
  }
};

TEST_F(ListaCaixas, CaixasEmGravacaoFicamNoTopoEnquantoSeusJobsCorrem) {
  IniciadorComJobs comJobs;
  iniciadorDaTela = &comJobs;
  // The screen and the starter go before the test's starter does, also when an assertion stops it.
  const auto restaura = qScopeGuard([&] {
    tela.reset();
    iniciadorDaTela = &iniciador;
  });
  produto2002();
  passagem(10);
  passagem(11);
  ASSERT_EQ(comJobs.jobs.size(), 2u);
  // Read again with both jobs queued: none disappears.
  tela->BuscaResumoProducao(QStringLiteral("DEMO"), 2);
  ASSERT_EQ(tela->Q_Resumo.recordCount(), 2);
  EXPECT_EQ(naLista(0, "PESO_EXIBIDO"), QStringLiteral("11.000"));
  EXPECT_EQ(naLista(1, "PESO_EXIBIDO"), QStringLiteral("10.000"));
  // Alt+F11 finds no box the plant has.
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  prompter.expectMessage(QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou esta O.P! "))
      .withCaption(QStringLiteral("Atenção"));
  tecla(Qt::Key_F11, Qt::AltModifier);
  EXPECT_TRUE(prompter.allShown());
  // The first job recorded its box and ended: listed as the plant has it, the other stays on top.
  gravarCaixa(700001, comJobs.etiquetas[0].numeroCaixa, testing_support::TestPlant::defaultClock(), 2, 22,
              QStringLiteral("DEMO-STATION"));
  comJobs.jobs[0]->terminado = true;
  ASSERT_TRUE(aguardar([&] { return naLista(1, "ID_LOTE_ENTRADA") == QLatin1String("700001"); }, 5000));
  EXPECT_EQ(naLista(0, "PESO_EXIBIDO"), QStringLiteral("11.000"));
  // The second job ends without its box: it leaves the list.
  comJobs.jobs[1]->terminado = true;
  EXPECT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() == 1; }, 5000));
  EXPECT_EQ(naLista(0, "ID_LOTE_ENTRADA"), QStringLiteral("700001"));
}

// Produced is everything but a reversed box: a box whose reversal awaits approval (ESTORNO 2)
// counts in the products panel, is not struck out in the list, and counts for the item's
// conclusion; a reversed one (ESTORNO 1) does none of these.
TEST_F(ListaCaixas, CaixaAguardandoAprovacaoDoEstornoContaComoProduzida) {
  abrir(101);
  ASSERT_TRUE(tela->pnlProdutosProcessos->isVisible());
  const auto hoje = testing_support::TestPlant::defaultClock();
  gravarCaixa(710001, QStringLiteral("000071000107"), hoje, 1, 11, QStringLiteral("DEMO-STATION"));
  gravarCaixa(710002, QStringLiteral("000071000207"), hoje, 1, 11, QStringLiteral("DEMO-STATION"));
  gravarCaixa(710003, QStringLiteral("000071000307"), hoje, 1, 11, QStringLiteral("DEMO-STATION"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 2 WHERE ID_LOTE_ENTRADA = 710002"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1 WHERE ID_LOTE_ENTRADA = 710003"));
  conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PROCESSO = :P WHERE ID_LOTE_ENTRADA >= 710001"),
                    {{QStringLiteral("P"), db::toFloat(tela->idProcesso())}});
  tela->atualizarGridProdutosProcessos(1, tela->idProcesso(), false, QStringLiteral("DEMO-STATION"),
                                       station::TOrdemProdutosProcesso::CODIGO_PRODUTO);
  ASSERT_TRUE(tela->Q_ProdutosProcessos.locate(QStringLiteral("CODIGO_PRODUTO"), 1001));
  EXPECT_EQ(tela->Q_ProdutosProcessos.fieldByName(QStringLiteral("CAIXAS")).asInteger(), 2);
  EXPECT_DOUBLE_EQ(tela->Q_ProdutosProcessos.fieldByName(QStringLiteral("PESO_PRODUZIDO")).asFloat(), 20.0);
  tela->BuscaResumoProducao(QStringLiteral("DEMO"), 1);
  auto* modelo = dynamic_cast<station::ModeloCaixasEmitidas*>(tela->DBCtrlGrid1->model());
  ASSERT_NE(modelo, nullptr);
  ASSERT_EQ(modelo->rowCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(modelo->estornada(i), naLista(i, "ID_LOTE_ENTRADA") == QLatin1String("710003")) << i;
  tela.reset();
  balanca.cliente = nullptr;
  // The conclusion of an item of two boxes (item 22 counts boxes).
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 2 WHERE ID_ITEM_TABELA_PCP = 22"));
  produto2002();
  gravarCaixa(720001, QStringLiteral("000072000107"), hoje, 2, 22, QStringLiteral("DEMO-STATION"));
  gravarCaixa(720002, QStringLiteral("000072000207"), hoje, 2, 22, QStringLiteral("DEMO-STATION"));
  // Reversed as the plant's reversal leaves a box: no longer a production entry.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1, PRODUCAO = 0 WHERE ID_LOTE_ENTRADA = 720002"));
  const auto situacao = [&] {
    return db::toText(conexao().selectValue(
        QStringLiteral("SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 22")));
  };
  tela->entrada().VerificaQuantidadeProduzida();
  EXPECT_EQ(situacao(), QStringLiteral("A")) << "a reversed box is not produced";
  gravarCaixa(720003, QStringLiteral("000072000307"), hoje, 2, 22, QStringLiteral("DEMO-STATION"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 2 WHERE ID_LOTE_ENTRADA = 720003"));
  tela->entrada().VerificaQuantidadeProduzida();
  EXPECT_EQ(situacao(), QStringLiteral("C")) << "a box awaiting approval is produced";
}

// 300 boxes: the list opens with the newest page and scrolls down to the oldest; read again
// (every box reads it) it keeps what the operator scrolled to.
TEST_F(ListaCaixas, TrezentasCaixasRolamAteAMaisAntiga) {
  abrir(102);
  const auto hoje = testing_support::TestPlant::defaultClock();
  for (int i = 1; i <= 300; ++i)
    gravarCaixa(730000 + i, QStringLiteral("0000730%1").arg(i, 3, 10, QChar('0')) + QStringLiteral("07"), hoje, 2, 22,
                QStringLiteral("DEMO-STATION"));
  tela->BuscaResumoProducao(QStringLiteral("DEMO"), 2);
  QAbstractItemModel* modelo = tela->DBCtrlGrid1->model();
  EXPECT_EQ(modelo->rowCount(), 100) << "the list opens with one page";
  EXPECT_EQ(naLista(0, "NUMERO_CAIXA"), QStringLiteral("000073030007"));
  for (int voltas = 0; voltas < 10 && modelo->canFetchMore({}); ++voltas) {
    tela->DBCtrlGrid1->scrollToBottom();
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(modelo->rowCount(), 300);
  EXPECT_FALSE(modelo->canFetchMore({}));
  EXPECT_EQ(naLista(299, "NUMERO_CAIXA"), QStringLiteral("000073000107"));
  EXPECT_EQ(modelo->index(299, 0).data().toString(), QStringLiteral("000073000107"));
  // A new box reads the list again: the older pages stay.
  gravarCaixa(730301, QStringLiteral("000073030107"), hoje, 2, 22, QStringLiteral("DEMO-STATION"));
  tela->BuscaResumoProducao(QStringLiteral("DEMO"), 2);
  ASSERT_EQ(modelo->rowCount(), 301);
  EXPECT_EQ(naLista(0, "NUMERO_CAIXA"), QStringLiteral("000073030107"));
  EXPECT_EQ(naLista(300, "NUMERO_CAIXA"), QStringLiteral("000073000107"));
}
