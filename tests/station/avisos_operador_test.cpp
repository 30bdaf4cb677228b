// What the screen tells the operator after a reprint (F8), a second copy (F10) and the reversal of
// the last box (Alt+F11), through the real label job and a printer; and how a reversed box shows
// in the box list and in the products panel.
#include "estacao_fixture.h"
#include "host/error_form.h"
#include "host/conexao_perdida.h"
#include "host/verifica_senha.h"
#include "platform/db/error.h"
#include "platform/db/espera_ocupado.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/widgets_estacao.h"
#include "support/modal_script.h"
#include "support/network_printer.h"
#include "support/test_plant.h"

#include <QFrame>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

using namespace station_test;

namespace {

class AvisosAoOperador : public EstacaoFixture {
 protected:
  QString textoDoPainel() const { return tela->lblConfirmaPesagem->property("pt_text").toString(); }
  // The panel over the weights shows `texto` (while the label job's confirmation lasts).
  bool painelMostra(const QString& texto) {
    return aguardar([&] { return tela->pnlEtiquetaExpedida->isVisible() && textoDoPainel() == texto; }, 15000);
  }
  void senhaDemo() {
    modais.then<host::TF_VerificaSenha>([](host::TF_VerificaSenha* s) {
      s->Usuario->setText(QStringLiteral("DEMO"));
      s->Senha->setText(QString::fromLatin1(testing_support::TestPlant::DemoPassword));
      s->OK();
    });
  }
  const station::ModeloCaixasEmitidas& listaDeCaixas() const {
    return *static_cast<const station::ModeloCaixasEmitidas*>(tela->DBCtrlGrid1->model());
  }

  testing_support::ModalScript modais;
};

TEST_F(AvisosAoOperador, ReimpressaoSegundaViaEEstornoDaUltimaDizemOQueFizeram) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal job(*this);
  sql(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET PERMITE_REIMPRESSAO_ETIQUETAS = 1, PERMITE_IMPRESSAO_2_VIA = 1"));
  embalagem2002();
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  pesoEstavel(10.85);
  tecla(Qt::Key_F5);
  EXPECT_TRUE(painelMostra(QStringLiteral("Pesagem\r\nRealizada"))) << "a new box";
  ASSERT_TRUE(aguardar([&] { return impressora.sink.jobs().size() == 1; }, 15000));
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(10)));
  ASSERT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() == 1; }, 10000));
  const QString numero = db::toText(tela->Q_Resumo.result().value(0, QStringLiteral("NUMERO_CAIXA")));

  // F8: the last label again.
  senhaDemo();
  tecla(Qt::Key_F8);
  EXPECT_TRUE(painelMostra(QStringLiteral("Etiqueta\r\nReimpressa")));
  ASSERT_TRUE(aguardar([&] { return impressora.sink.jobs().size() == 2; }, 15000));
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(10)));
  EXPECT_TRUE(aguardar([&] { return !tela->pnlEtiquetaExpedida->isVisible(); }, 5000));
  EXPECT_EQ(textoDoPainel(), QStringLiteral("Pesagem\r\nRealizada")) << "the next box is announced as before";

  // F10: a second copy of the box.
  senhaDemo();
  modais.then<station::TF_ImpressaoEtiquetasDetalhe>([&](station::TF_ImpressaoEtiquetasDetalhe* f) {
    f->Edit1->setText(numero);
    f->Pesquisar();
    f->edtMotivoSegundaVia->setText(QStringLiteral("1"));
    EXPECT_TRUE(f->Confirmar());
  });
  tecla(Qt::Key_F10);
  EXPECT_TRUE(painelMostra(QStringLiteral("Segunda Via\r\nImpressa")));
  ASSERT_TRUE(aguardar([&] { return impressora.sink.jobs().size() == 3; }, 15000));
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(10)));
  EXPECT_TRUE(modais.waitFinished());

  // Alt+F11: the box is reversed; nothing is printed, the panel says so at once, on amber, and
  // the box stays in the list marked as reversed.
  EXPECT_FALSE(listaDeCaixas().estornada(0));
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  tecla(Qt::Key_F11, Qt::AltModifier);
  prompter.verifyAndClear();
  EXPECT_EQ(db::toInteger(conexao().selectValue(
                QStringLiteral("SELECT ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"), {{QStringLiteral("N"), numero}})),
            1);
  EXPECT_TRUE(tela->pnlEtiquetaExpedida->isVisible());
  EXPECT_EQ(textoDoPainel(), QStringLiteral("Etiqueta\r\nEstornada"));
  EXPECT_TRUE(tela->pnlEtiquetaExpedida->styleSheet().contains(QStringLiteral("#c85a00")));
  ASSERT_EQ(tela->Q_Resumo.recordCount(), 1);
  const QModelIndex linha = listaDeCaixas().index(0, 0);
  EXPECT_TRUE(listaDeCaixas().estornada(0));
  EXPECT_TRUE(linha.data(Qt::FontRole).value<QFont>().strikeOut());
  EXPECT_EQ(linha.data(Qt::ForegroundRole).value<QColor>(), QColor(200, 0, 0));
  EXPECT_EQ(linha.data(Qt::ToolTipRole).toString(), QStringLiteral("Estornada"));
  EXPECT_EQ(impressora.sink.jobs().size(), 3u);
}

// The products panel counts the boxes produced: a reversed box is not one of them.
TEST_F(AvisosAoOperador, PainelDeProdutosNaoContaCaixaEstornada) {
  const QDateTime agora = testing_support::TestPlant::defaultClock();
  abrir(101, QStringLiteral("DEMO"), 1);
  ASSERT_TRUE(tela->painelProcessoVisivel());
  auto linhaDoItem = [&]() -> std::pair<qint64, double> {
    tela->atualizarProdutos();
    db::Query& q = tela->Q_ProdutosProcessos;
    for (q.first(); !q.eof(); q.next())
      if (q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString() == QLatin1String("1001"))
        return {q.fieldByName(QStringLiteral("CAIXAS")).asInteger(), q.fieldByName(QStringLiteral("PESO_PRODUZIDO")).asFloat()};
    ADD_FAILURE() << "product 1001 is not on the panel";
    return {-1, -1};
  };
  EXPECT_EQ(linhaDoItem(), std::make_pair(qint64{0}, 0.0)) << "no box yet";
  gravarCaixa(97001, QStringLiteral("000009701007"), agora.addSecs(-30), 1, 11, QStringLiteral("DEMO-STATION"));
  gravarCaixa(97002, QStringLiteral("000009702007"), agora, 1, 11, QStringLiteral("DEMO-STATION"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PROCESSO = 1 WHERE ID_LOTE_ENTRADA IN (97001, 97002)"));
  EXPECT_EQ(linhaDoItem(), std::make_pair(qint64{2}, 20.0));
  tela->BuscaResumoProducao(QStringLiteral("DEMO"), 1);
  ASSERT_EQ(tela->Q_Resumo.recordCount(), 2);
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  tecla(Qt::Key_F11, Qt::AltModifier);
  prompter.verifyAndClear();
  EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral("SELECT ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 97002"))),
            1);
  EXPECT_EQ(linhaDoItem(), std::make_pair(qint64{1}, 10.0));
}

// The box just issued stays at the top of the box list while the label job has not recorded it
// (here a job that records nothing); reading an unchanged list again does not redraw it.
TEST_F(AvisosAoOperador, CaixaEmGravacaoFicaNoTopoDaListaEListaIgualNaoERedesenhada) {
  embalagem2002();
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  QString numero;
  QObject::connect(tela.get(), &station::TF_ImpressaoEtiquetas::etiquetaEmitida, [&](const QString& n) { numero = n; });
  pesoEstavel(10.85);
  tecla(Qt::Key_F5);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  ASSERT_FALSE(numero.isEmpty());
  ASSERT_GE(tela->Q_Resumo.recordCount(), 1);
  EXPECT_EQ(listaDeCaixas().index(0, 0).data().toString(), numero);

  int redesenhos = 0;
  QObject::connect(tela->DBCtrlGrid1->model(), &QAbstractItemModel::modelReset, [&] { ++redesenhos; });
  tela->BuscaResumoProducao(QString(), tela->ordemSelecionada());
  const int aposReler = redesenhos;
  tela->BuscaResumoProducao(QString(), tela->ordemSelecionada());
  EXPECT_EQ(redesenhos, aposReler) << "the same list was drawn again";
  // Read from the plant, which has not got the box: the local row is gone.
  EXPECT_NE(listaDeCaixas().index(0, 0).data().toString(), numero);
}

}  // namespace

namespace {

// A lost plant connection reported to the error path shows on the screen's notice bar, in
// Portuguese and without a window to close, and stays there until the screen's connection is made
// again; then the bar clears by itself.
TEST_F(AvisosAoOperador, ConexaoPerdidaFicaNaBarraAteSerRefeita) {
  abrir(101);
  auto* aviso = static_cast<station::AvisoBancoOcupado*>(tela->lblBancoOcupado);
  host::guarded([] { throw db::Error(db::Error::NotConnected, QStringLiteral("the connection to the plant database server was lost")); });
  EXPECT_EQ(modais.shown(), 0);
  EXPECT_EQ(aviso->text(), station::AvisoBancoOcupado::textoDesconectado());
  // The layer's attempts show their number; between them the loss stays on the bar.
  db::avisarReconexao(3);
  EXPECT_EQ(aviso->text(), station::AvisoBancoOcupado::textoReconexao(3));
  QTest::qWait(600);
  EXPECT_EQ(aviso->text(), station::AvisoBancoOcupado::textoReconexao(3));
  EXPECT_TRUE(aviso->desconectado());
  db::avisarConexaoRefeita();
  EXPECT_TRUE(aguardar([&] { return aviso->text().isEmpty(); }, 2000));
  EXPECT_FALSE(aviso->desconectado());
}

}  // namespace
