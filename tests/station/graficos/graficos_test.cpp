// "&Carregar GRF" at the station: hidden until a product of an order with items is entered, then
// opening the package dialog with the packages of the order's layouts pre-selected.
#include "../estacao_fixture.h"
#include "labels/grf_pacotes.h"
#include "station/graficos/graficos_impressora.h"

#include <QToolButton>

using namespace station_test;

namespace {

class Graficos : public EstacaoFixture {};

TEST_F(Graficos, BotaoAposOProdutoEPacotesDosLayoutsDaOrdem) {
  // The order's item prints with layout 2, linked to package 1; package 2 belongs to no layout
  // of the order.
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 2 WHERE ID_ITEM_TABELA_PCP = 22"));
  abrir(102);
  EXPECT_FALSE(tela->graficos().btnCarregarGRF->isVisible()) << "hidden when the screen opens";
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->graficos().btnCarregarGRF->isVisible());

  int mostrado = 0;
  tela->graficos().mostraPacotes = [&](TF_ImpressaoEtiquetaInternaGRF& d) {
    ++mostrado;
    d.Carrega();
    bool layout2 = false;
    for (const auto& l : d.layouts()) layout2 = layout2 || l.ID_LAYOUT_EXP == 2;
    EXPECT_TRUE(layout2) << "the order's layouts fill the second tab";
    ASSERT_EQ(d.pacotes().size(), 2u);
    EXPECT_EQ(d.pacotes()[0].SELECIONADO, 1);
    EXPECT_EQ(d.pacotes()[1].SELECIONADO, 0);
  };
  tela->graficos().btnCarregarGRF->click();
  EXPECT_EQ(mostrado, 1);
  // Every layout key of the item went into the IN-list, nulls as 0.
  const qint64 chaves = db::toInteger(conexao().selectValue(
      QStringLiteral("SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 99")));
  EXPECT_EQ(chaves, 5 * static_cast<qint64>(tela->graficos().Q_GRF().itens().size()));
}

TEST_F(Graficos, OrdemSemItensNaoOfereceOBotao) {
  abrir(102);
  tela->graficos().reabrirGRF();   // no product, no order: nothing to offer
  EXPECT_FALSE(tela->graficos().btnCarregarGRF->isVisible());
}

}  // namespace
