// Product entry, weight acceptance and the weigh-and-print transaction on the miúdos line
// (product 2002, item 22 of order 2) with a network scale.
#include "estacao_fixture.h"
#include "station/tela/captura_peso.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/pesagem_impressao.h"
#include "station/tela/taras.h"
#include "station/widgets_estacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace station_test;

namespace {

class Pesagem : public EstacaoFixture {
 protected:
  void SetUp() override { embalagem2002(); }
};

}  // namespace

TEST_F(Pesagem, EntradaDoProdutoResolveOrdemItemETara) {
  produto2002();
  EXPECT_EQ(tela->Label5->text(), QStringLiteral("CORAÇÃO BOVINO CONGELADO"));
  EXPECT_EQ(tela->estado.id_item_tabela_pcp_new, QStringLiteral("22"));
  EXPECT_EQ(tela->ordemSelecionada().toLongLong(), 2);
  EXPECT_EQ(tela->estado.vIdTabelaPcP, 2);
  EXPECT_EQ(tela->estado.generica, 0);
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 4) << "4 and 6 pieces differ: the packaging quantity";
  EXPECT_NEAR(tela->estado.p_tara, 0.85, 1e-9);
  EXPECT_EQ(tela->lblTara->text(), QStringLiteral("0.850"));
  EXPECT_NEAR(tela->estado.peso_minimo, 10.65 * 0.7, 1e-9);
  EXPECT_NEAR(tela->estado.peso_maximo, 10.65 * 1.7, 1e-9);
  EXPECT_TRUE(tela->estado.pesagemAtiva);
}

TEST_F(Pesagem, PesoEstavelEF5EmitemUmaCaixa) {
  produto2002();
  pesoEstavel(10.85);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("10.850"));
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("10.000"));
  ASSERT_TRUE(tela->BitBtn3->isEnabled());
  EXPECT_TRUE(tela->LedConfirma->ligada());
  tecla(Qt::Key_F5);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  const labels::TEtiqueta& e = iniciador.etiquetas[0];
  EXPECT_DOUBLE_EQ(static_cast<double>(e.pesoLiquido), 10.0);
  EXPECT_NEAR(static_cast<double>(e.tara), 0.85, 1e-9);
  EXPECT_EQ(e.qtdPC, 4);
  EXPECT_EQ(e.qtdEtiquetas, 1);
  EXPECT_EQ(e.codigoProduto, QStringLiteral("2002"));
  EXPECT_EQ(e.idTabelaPcp.toLongLong(), 2);
  EXPECT_EQ(e.idItemTabelaPcp.toLongLong(), 22);
  EXPECT_EQ(e.portaImpressora, QStringLiteral("tcp://127.0.0.1:9100"));
  EXPECT_EQ(e.numeroCaixa.size(), 12);
  EXPECT_TRUE(e.numeroCaixa.endsWith(QStringLiteral("007")));
  EXPECT_EQ(e.nomeTerminal, QStringLiteral("DEMO-STATION"));
  EXPECT_EQ(e.operacaoProcessoTela, QStringLiteral("PR"));
  EXPECT_EQ(e.origemProcessoLinha, QStringLiteral("M"));
  EXPECT_EQ(e.dataImpressa.date(), testing_support::TestPlant::defaultClock().date());
  EXPECT_TRUE(e.geraLoteEntrada);
  EXPECT_TRUE(e.imprimeTesteira);
  EXPECT_GT(e.idLayoutImpressao, 0);
  // The second F5 finds the button disabled: the station re-arms and nothing is issued.
  tecla(Qt::Key_F5);
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  // Further stable readings of the same box do not enable the button: the scale must go back.
  pesar(10.85, true);
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
}

TEST_F(Pesagem, PesagemAutomaticaEmiteUmaVezPorCaixa) {
  produto2002();
  tela->CheckBox2->setChecked(true);
  pesoEstavel(10.85);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  pesar(10.85, true);
  pesar(10.85, true);
  EXPECT_EQ(iniciador.etiquetas.size(), 1u) << "the same box stays on the scale";
  // A zero arms the next weighing, stable (a scale that sends only stable frames) or moving.
  pesar(0, true);
  pesar(12.0, true);
  pesar(12.0, true);
  ASSERT_EQ(iniciador.etiquetas.size(), 2u);
  EXPECT_NEAR(static_cast<double>(iniciador.etiquetas[1].pesoLiquido), 11.15, 1e-9);
  pesar(0, false);
  pesoEstavel(13.0);
  ASSERT_EQ(iniciador.etiquetas.size(), 3u);
  EXPECT_NEAR(static_cast<double>(iniciador.etiquetas[2].pesoLiquido), 12.15, 1e-9);
}

TEST_F(Pesagem, RecusasDeixamAEstacaoRearmada) {
  produto2002();
  struct Caso {
    const char* descricao;
    std::function<void()> preparar;
    QString mensagem;
    double liquido;
  };
  const std::vector<Caso> casos = {
      {"negative net weight", [] {}, QStringLiteral("Peso Líquido inválido!\rVerifique o peso para não ser negativo"), -0.2},
      {"pre-label not read", [this] { tela->estado.vUtilizaPrePesagem = true; },
       QStringLiteral("É Necessário ler a Pré-Etiqueta!"), 10},
  };
  for (const Caso& c : casos) {
    c.preparar();
    prompter.expectStandardMessage(c.mensagem);
    passagem(c.liquido);
    EXPECT_TRUE(prompter.allShown()) << c.descricao;
    EXPECT_TRUE(iniciador.etiquetas.empty()) << c.descricao;
    EXPECT_TRUE(tela->estado.pesagemAtiva) << c.descricao;
    EXPECT_FALSE(tela->estado.validou) << c.descricao;
    tela->estado.vUtilizaPrePesagem = false;
  }
  EXPECT_EQ(prompter.shown().back().fontSize, 18);
  EXPECT_TRUE(prompter.shown().back().errorSound);
}

TEST_F(Pesagem, OrdemInvalidaEItemConcluido) {
  produto2002();
  tela->estado.vIdTabelaPcP = -1;
  prompter.expectStandardMessage(
      QStringLiteral("Ordem de Produção inválida!\rVerifique se a OP existe e foi iniciada pelo controle de Produção"));
  passagem(10);
  EXPECT_TRUE(iniciador.etiquetas.empty());
  tela->estado.vIdTabelaPcP = 2;
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = 22"));
  prompter.expectStandardMessage(QStringLiteral("Item já concluído!"));
  passagem(10);
  EXPECT_TRUE(iniciador.etiquetas.empty());
  EXPECT_TRUE(tela->estado.pesagemAtiva);
}

TEST_F(Pesagem, JanelaDeDatasDeProducao) {
  produto2002();
  const QDate hoje = testing_support::TestPlant::defaultClock().date();
  // DIAS_LIMITE_PRODUCAO 3 in the demo plant.
  tela->AdrockDateTimeEdit1->setDate(hoje.addDays(-4));
  prompter.expectMessage(QStringLiteral("Data de Impressão não permitida!"), ui::Button::Ok, test_support::Match::Contains)
      .withType(ui::MessageType::Warning)
      .withButtons({ui::Button::Ok, ui::Button::Cancel});
  passagem(10);
  EXPECT_TRUE(iniciador.etiquetas.empty());
  EXPECT_TRUE(prompter.shown().back().text.contains(hoje.addDays(-3).toString(QStringLiteral("dd/MM/yyyy"))));
  tela->AdrockDateTimeEdit1->setDate(hoje.addDays(-3));
  passagem(10);
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_EQ(iniciador.etiquetas[0].dataImpressa.date(), hoje.addDays(-3));
  // Without the limit configured the pass stops after the warning.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = NULL"));
  prompter.expectMessage(QString::fromUtf8(station::PesagemImpressao::kDiasLimiteNaoParametrizado), ui::Button::Cancel);
  EXPECT_THROW(passagem(10), ui::SilentStop);
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_TRUE(tela->estado.pesagemAtiva);
}

TEST_F(Pesagem, PesoLiquidoQueNaoENumeroGravaZero) {
  produto2002();
  tela->lblPesoLiq->setText(QStringLiteral("Aguardando pesagem..."));
  tela->BitBtn3->setEnabled(true);
  tela->pesagem().BitBtn31Click();
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_EQ(iniciador.etiquetas[0].pesoLiquido, 0);
}

TEST_F(Pesagem, PesoPadraoVariavel) {
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'V', PESO_LIQUIDO = 10,"
                     " VARIACAO_PESO_PADRAO_MINIMO = 0.2, VARIACAO_PESO_PADRAO_MAXIMO = 0.3 WHERE CODIGO_PRODUTO = 2002"));
  sql(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET UTILIZA_PESO_PADRAO = 1 WHERE USERNAME = 'DEMO'"));
  produto2002();
  ASSERT_TRUE(tela->cbPesoPadraoVariavel->isChecked());
  for (double fora : {9.799, 10.301}) {
    prompter.expectStandardMessage(QStringLiteral("Peso Líquido Inválido\rDeve estar entre 9.800 Kg e 10.300 Kg !"));
    passagem(fora);
    EXPECT_TRUE(iniciador.etiquetas.empty()) << fora;
  }
  passagem(9.9);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_DOUBLE_EQ(static_cast<double>(iniciador.etiquetas[0].pesoLiquido), 10.0);
  EXPECT_DOUBLE_EQ(iniciador.etiquetas[0].pesoPadraoReal, 9.9);
}

TEST_F(Pesagem, ConfirmarProdutoEsvaziaACaixaDoProduto) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET CONFIRMAR_PRODUTO_SAIDA_PROD = 1"));
  produto2002();
  passagem(10);
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_TRUE(tela->Edit2->text().isEmpty());
}

TEST_F(Pesagem, RetornoDeMateriaPrimaPorPeca) {
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.PARAMETROS_PRODUTO_RETORNO (ID_PARAMETROS_PRODUTO_RETORNO, CODIGO_EMPRESA,"
                     " SEQUENCIAL_PRODUTO, RETORNO_MP_ETIQUETA_POR_PECA) VALUES (90, 1, 6, 1)"));
  produto2002();
  tela->AdrockSpinEdit1->setValue(4);
  passagem(10);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_EQ(iniciador.etiquetas[0].qtdEtiquetas, 4);
  tela->AdrockSpinEdit1->setValue(1);
  // One piece is below the item's range (4 to 6) of a lot that checks pieces: the operator is told.
  prompter.expectStationMessage(QStringLiteral("(4 a 6) !"), 1, test_support::Match::Contains);
  passagem(10);
  ASSERT_EQ(iniciador.etiquetas.size(), 2u);
  EXPECT_EQ(iniciador.etiquetas[1].qtdEtiquetas, 1);
}

TEST_F(Pesagem, ProdutoSemOrdemBloqueiaAEntrada) {
  abrir(102);
  iniciarProducao();
  prompter.expectStationMessage(QStringLiteral("Não existe Ordem de Produção ativa para o Produto 1001!"), 1);
  entrarProduto(QStringLiteral("1001"));
  EXPECT_TRUE(tela->estado.AbortaProcesso);
  EXPECT_FALSE(tela->Edit2->isEnabled());
  EXPECT_TRUE(tela->B_Producao->isEnabled());
}

TEST_F(Pesagem, EtiquetaDePorcionadoInvalida) {
  abrir(102);
  iniciarProducao();
  prompter.expectStationMessage(QStringLiteral("Código de Barras de Porcionados inválido!"), 1);
  entrarProduto(QStringLiteral("F0000200201"));
  EXPECT_FALSE(tela->produtoCarregado());
}

TEST_F(Pesagem, ProdutoSemEan) {
  sql(QStringLiteral("DELETE FROM ZENTA_VEN.PRODUTO_EAN WHERE SEQUENCIAL_PRODUTO = 6"));
  abrir(102);
  iniciarProducao();
  prompter.expectStationMessage(QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"), 1);
  entrarProduto(QStringLiteral("2002"));
  EXPECT_FALSE(tela->produtoCarregado());
}

TEST_F(Pesagem, TaraNegativaAvisaEInterrompe) {
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = -1 WHERE CODIGO_PRODUTO = 2002"));
  abrir(102);
  iniciarProducao();
  prompter.expectMessage(station::CalculoTara::mensagemTaraNegativa()).withType(ui::MessageType::Warning);
  entrarProduto(QStringLiteral("2002"));
  EXPECT_LT(tela->estado.p_tara, 0);
  EXPECT_NE(tela->lblTara->text(), QString::number(tela->estado.p_tara, 'f', 3)) << "the labels keep their texts";
}

TEST_F(Pesagem, RecipienteEVaras) {
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET UTILIZA_RECIPIENTE_INDUSTRIAL = 1, TARA_VARA = 0.25"
                     " WHERE CODIGO_PRODUTO = 2002"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.RECIPIENTE_INDUSTRIAL SET PESO = 3 WHERE CODIGO = 1"));
  produto2002();
  ASSERT_TRUE(tela->pnlTaraRecipienteIndustrial->isVisibleTo(tela.get()));
  tela->edtVaras->setValue(4);
  tela->tara().AtualizaTaraRecipiente();
  EXPECT_NEAR(tela->estado.vTaraTotalRecipiente, 4.0, 1e-9);
  EXPECT_NEAR(tela->estado.vTaraTotalVara, 1.0, 1e-9);
  EXPECT_EQ(tela->lblTaraRecipiente->text(), QStringLiteral("3.000"));
  EXPECT_EQ(tela->lblTaraVara->text(), QStringLiteral("1.000"));
  EXPECT_NEAR(tela->estado.p_tara, 4.85, 1e-9);
  // A product without containers hides the panel; the rods go to 0 at the next update.
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET UTILIZA_RECIPIENTE_INDUSTRIAL = 0 WHERE CODIGO_PRODUTO = 2002"));
  tela->tara().ConfigurarRecipienteIndustrial(QStringLiteral("2002"));
  EXPECT_EQ(tela->estado.vtaraVara, 0);
  tela->tara().AtualizaTaraRecipiente();
  EXPECT_EQ(tela->edtVaras->value(), 0);
}
