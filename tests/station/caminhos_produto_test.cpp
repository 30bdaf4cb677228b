// The roads into product entry and how a refused product leaves the screen: "Sim" to replacing
// the order enters the product on the order found; a text that names no product gets the message
// of a product without orders, once, without reaching the database; a refused product takes the
// previous product's description, weights, lamp and print button with it; a process change
// resets the label date, the user and the pieces; the slaughter date of reprocessing pauses
// weighing while it changes. Product 2002 (item 22 of order 2) on the miúdos line 102.
#include "estacao_fixture.h"
#include "station/tela/entrada_produto.h"
#include "station/widgets_estacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace station_test;

namespace {

class CaminhosProduto : public EstacaoFixture {
 protected:
  // The product entered with a stable weight on the scale: description, weights, lamp and F5 on.
  void produtoPesado() {
    produto2002();
    pesar(0, false);
    pesoEstavel(13.5);
    ASSERT_TRUE(tela->BitBtn3->isEnabled());
    ASSERT_TRUE(tela->LedConfirma->ligada());
    ASSERT_FALSE(tela->Label5->text().isEmpty());
  }
  // Nothing of the product before stays on the screen.
  void nadaDoProdutoAnterior() {
    EXPECT_FALSE(tela->produtoCarregado());
    EXPECT_TRUE(tela->Label5->text().isEmpty());
    for (QLabel* l : {tela->lblPesoBruto, tela->lblTara, tela->lblPesoLiq}) EXPECT_EQ(l->text(), QStringLiteral("0.000"));
    EXPECT_FALSE(tela->BitBtn3->isEnabled());
    EXPECT_FALSE(tela->LedConfirma->ligada());
    // F5 records nothing.
    tecla(Qt::Key_F5);
    EXPECT_TRUE(iniciador.etiquetas.empty());
  }
};

}  // namespace

// Order 99, scheduled for today, is the default order of product 2002, but it is an order of the
// carcass rail (origin T): the product has no details in it. Order 2, older and of a higher
// priority, is the one the priority list offers.
TEST_F(CaminhosProduto, SimASubstituirAOrdemEntraOProdutoNaOrdemEncontrada) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET PERMITE_SELECIONAR_OP = 1 WHERE ID_LINHA_PRODUCAO = 102"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE) - 1 WHERE ID_TABELA_PCP = 2"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, DESCRICAO, SITUACAO,"
                     " OPERACAO, ORIGEM, DATA_PROGRAMACAO, PRIORIDADE) VALUES (99, 1, 102, 'Carcaças', 'A', 'P', 'T',"
                     " TRUNC(SYSDATE), 5)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP,"
                     " SITUACAO, DATA_INICIO, USUARIO) VALUES (99, 99, 'A', SYSDATE, 'DEMO')"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO,"
                     " PRIORIDADE_PRODUCAO, QUANTIDADE_PRODUZIR) VALUES (991, 99, 6, 'A', 1, 10)"));
  abrir(102);
  iniciarProducao();
  prompter.expectStationMessage(QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?"), 6);
  entrarProduto(QStringLiteral("2002"));
  EXPECT_TRUE(prompter.allShown());
  ASSERT_TRUE(tela->produtoCarregado()) << "Sim ends with the product entered";
  EXPECT_EQ(db::toInteger(tela->ordemSelecionada()), 2);
  EXPECT_EQ(tela->estado.id_item_tabela_pcp_new, QStringLiteral("22"));
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("2002"));
  EXPECT_EQ(tela->Label5->text(), QStringLiteral("CORAÇÃO BOVINO CONGELADO"));
  EXPECT_GT(tela->AdrockSpinEdit1->value(), 0);
  // The box goes to the substituted order's item.
  passagem(10);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_EQ(db::toInteger(iniciador.etiquetas[0].idItemTabelaPcp), 22);
  EXPECT_EQ(db::toInteger(iniciador.etiquetas[0].idTabelaPcp), 2);
}

// "Não": the product has no details in the order, and nothing of the product before stays.
TEST_F(CaminhosProduto, NaoASubstituirDeixaATelaSemProduto) {
  produtoPesado();
  sql(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET ORIGEM = 'T' WHERE ID_TABELA_PCP = 2"));
  prompter.expectStationMessage(QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?"), 7);
  tela->Edit2->selectAll();
  entrarProduto(QStringLiteral("2001"));
  EXPECT_TRUE(prompter.allShown());
  nadaDoProdutoAnterior();
}

// A text that is not a product code: the message of a product without orders, once, and the
// entry locked, before any statement could fail on it (a server refuses to compare such a text
// with a number). With automatic weighing the readings that follow show nothing.
TEST_F(CaminhosProduto, TextoQueNaoEProdutoRecebeAMensagemUmaVez) {
  for (const char* texto : {"1002demo", "20 02", "2002,5"}) {
    SCOPED_TRACE(texto);
    produtoPesado();
    tela->CheckBox2->setChecked(true);
    prompter.expectStationMessage(QStringLiteral("Não existe Ordem de Produção ativa para o Produto %1!")
                                      .arg(QString::fromLatin1(texto)),
                                  1);
    tela->Edit2->selectAll();
    entrarProduto(QString::fromLatin1(texto));
    EXPECT_TRUE(prompter.allShown());
    EXPECT_TRUE(tela->estado.AbortaProcesso);
    EXPECT_FALSE(tela->Edit2->isEnabled());
    nadaDoProdutoAnterior();
    // Readings go on: no message comes back, no box.
    pesar(0, false);
    pesoEstavel(13.5);
    pesar(0, false);
    pesoEstavel(14.5);
    EXPECT_TRUE(iniciador.etiquetas.empty());
    prompter.verifyAndClear();
    tela.reset();
    balanca.cliente = nullptr;
  }
}

TEST_F(CaminhosProduto, ProdutoRecusadoLevaOProdutoAnterior) {
  struct Caso {
    const char* nome;
    const char* preparo;
    const char* mensagem;
  };
  // In this order: the EAN is checked before the block.
  const Caso casos[] = {
      {"blocked", "INSERT INTO ZENTA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL, TIPO,"
                  " DATA, USUARIO, MOTIVO) VALUES (90, 2001, 'B', TRUNC(SYSDATE), 'DEMO', 'teste')",
       "O Produto informado está bloqueado. Verifique!"},
      {"no EAN", "DELETE FROM ZENTA_VEN.PRODUTO_EAN WHERE SEQUENCIAL_PRODUTO = 5",
       "É necessário configurar o código EAN no Cadastro de Produto!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    sql(QString::fromUtf8(c.preparo));
    produtoPesado();
    prompter.expectStationMessage(QString::fromUtf8(c.mensagem), 1);
    tela->Edit2->selectAll();
    entrarProduto(QStringLiteral("2001"));
    EXPECT_TRUE(prompter.allShown());
    nadaDoProdutoAnterior();
    prompter.verifyAndClear();
    tela.reset();
    balanca.cliente = nullptr;
  }
}

TEST_F(CaminhosProduto, TrocaDeProcessoReiniciaDataUsuarioEPecas) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET INFORMAR_QTDE_PECAS = 0 WHERE ID_LINHA_PRODUCAO = 101"));
  abrir(101);
  ASSERT_GT(tela->cmbProcessoDetalhe->count(), 1);
  tela->AdrockDateTimeEdit1->setDate(tela->AdrockDateTimeEdit1->date().addDays(-3));
  tela->AdrockSpinEdit1->setValue(7);
  tela->Label14->clear();
  tela->cmbProcessoDetalhe->setCurrentIndex(1);
  emit tela->cmbProcessoDetalhe->activated(1);
  EXPECT_EQ(tela->AdrockDateTimeEdit1->date(), testing_support::TestPlant::defaultClock().date());
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 1);
  EXPECT_EQ(tela->Label14->text(), QStringLiteral("DEMO"));
}

TEST_F(CaminhosProduto, DataDeAbateDoReprocessoPausaAPesagemEnquantoMuda) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET IMPRIMIR_DATA_ABATE_REPROCESSO = 1 WHERE ID_ITEM_TABELA_PCP = 22"));
  sql(QStringLiteral("UPDATE ZENTA.CONFIG_ZENTA SET PERMITE_DATA_ABATE_IMPRES_ETQ = 1"));
  produto2002();
  ASSERT_TRUE(tela->pnlDataAbate->isVisible());
  ASSERT_TRUE(tela->estado.pesagemAtiva);
  tela->dtpDataAbate->setFocus();
  QTest::keyClick(tela->dtpDataAbate, Qt::Key_Up);
  EXPECT_FALSE(tela->estado.pesagemAtiva) << "the date changed";
  tela->Edit2->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(tela->estado.pesagemAtiva) << "the editor was left";
}

// A line change while production runs locks the station on the new line and says why.
TEST_F(CaminhosProduto, TrocaDeLinhaDuranteAProducaoDizPorQueParou) {
  produto2002();
  const int i = tela->DBLookupComboBox2->findData(101);
  ASSERT_GE(i, 0);
  tela->DBLookupComboBox2->setCurrentIndex(i);
  emit tela->DBLookupComboBox2->activated(i);
  EXPECT_EQ(db::toInteger(tela->linha(QStringLiteral("ID_LINHA_PRODUCAO"))), 101);
  EXPECT_FALSE(tela->Edit2->isEnabled());
  EXPECT_TRUE(tela->B_Producao->isEnabled());
  EXPECT_TRUE(tela->Label5->text().startsWith(QStringLiteral("Linha alterada - produção interrompida. Pressione F1")))
      << tela->Label5->text().toStdString();
  // Without production running, a change says nothing.
  tela->DBLookupComboBox2->setCurrentIndex(tela->DBLookupComboBox2->findData(102));
  emit tela->DBLookupComboBox2->activated(tela->DBLookupComboBox2->findData(102));
  EXPECT_TRUE(tela->Label5->text().isEmpty());
}
