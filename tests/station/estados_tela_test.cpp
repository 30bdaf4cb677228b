// States the screen is left in: "Pesagem Automática" after a portioned label, weighing after the
// pieces box is left, and long texts in the message box and the tare display.
#include "estacao_fixture.h"
#include "station/tela/captura_peso.h"
#include "station/tela/pesagem_impressao.h"

#include <QCheckBox>
#include <QDir>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace station_test;

namespace {

class EstadosTela : public EstacaoFixture {
 protected:
  void SetUp() override {
    embalagem2002();
  }
};

}  // namespace

TEST_F(EstadosTela, EtiquetaDePorcionadoDeixaPesagemAutomaticaHabilitada) {
  // Automatic standard weight for 2002, allowed to the user.
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', PESO_LIQUIDO = 10"
                     " WHERE CODIGO_PRODUTO = 2002"));
  sql(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET UTILIZA_PESO_PADRAO = 1 WHERE USERNAME = 'DEMO'"));
  abrir(102);
  iniciarProducao();
  // A portioned label of 2002 (gross 10.850 kg, net 10 kg, 4 pieces): the weight comes from the
  // label, "Peso Padrão" is checked and held, and automatic weighing may be chosen.
  entrarProduto(QStringLiteral("F00002002010850010000004") + QStringLiteral("15122026"));
  ASSERT_TRUE(tela->estado.leituraEtiquetaPorcionado);
  EXPECT_TRUE(tela->CheckBox5->isChecked());
  EXPECT_FALSE(tela->CheckBox5->isEnabled());
  EXPECT_TRUE(tela->CheckBox2->isEnabled());
  // The product typed: "Peso Padrão" checked and free, automatic weighing off.
  tela->Edit2->clear();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_FALSE(tela->estado.leituraEtiquetaPorcionado);
  EXPECT_TRUE(tela->CheckBox5->isChecked());
  EXPECT_TRUE(tela->CheckBox5->isEnabled());
  EXPECT_FALSE(tela->CheckBox2->isEnabled());
  EXPECT_FALSE(tela->CheckBox2->isChecked());
  // One set-up from "Peso Padrão" unchecked, as after a product without standard weight: the
  // check comes first (its handler disables automatic weighing), the portioned label's rule after.
  tela->CheckBox5->setChecked(false);
  tela->captura().CheckBox5Click();
  ASSERT_TRUE(tela->CheckBox2->isEnabled());
  tela->estado.leituraEtiquetaPorcionado = true;
  tela->captura().ConfigurarPesoPadrao(false);
  EXPECT_TRUE(tela->CheckBox5->isChecked());
  EXPECT_FALSE(tela->CheckBox5->isEnabled());
  EXPECT_TRUE(tela->CheckBox2->isEnabled());
}

TEST_F(EstadosTela, SairDePecasRetomaAPesagem) {
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  pesoEstavel(10.85);
  ASSERT_EQ(tela->lblPesoLiq->text(), QStringLiteral("10.000"));
  // A new piece count pauses weighing while the field is being typed in.
  tela->AdrockSpinEdit1->setFocus();
  QCoreApplication::processEvents();
  tela->AdrockSpinEdit1->setValue(6);
  EXPECT_FALSE(tela->estado.pesagemAtiva);
  // Leaving the field: weighing goes on with the tare of 6 pieces (0.550 + 0.100 + 6 x 0.050).
  tecla(Qt::Key_Return);
  EXPECT_TRUE(tela->Edit2->hasFocus());
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  EXPECT_EQ(tela->lblTara->text(), QStringLiteral("0.950"));
  pesar(12.0, false);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("12.000"));
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("11.050"));
}

TEST_F(EstadosTela, SairDePecasNaoRetomaComPesosDeArquivo) {
  abrir(102);
  sessao->setArquivoBalanca(QDir::temp().filePath(QStringLiteral("pesos-estados-tela.txt")));
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  tela->AdrockSpinEdit1->setFocus();
  QCoreApplication::processEvents();
  tela->AdrockSpinEdit1->setValue(6);
  ASSERT_FALSE(tela->estado.pesagemAtiva);
  tecla(Qt::Key_Return);
  EXPECT_FALSE(tela->estado.pesagemAtiva);
}

TEST_F(EstadosTela, TaraDeMuitasPecasCabeNoMostrador) {
  abrir(102);
  tela->resize(1024, 768);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  tela->AdrockSpinEdit1->setFocus();
  QCoreApplication::processEvents();
  tela->AdrockSpinEdit1->setValue(99999);
  // Far above the item's range (4 to 6) of a lot that checks pieces: the operator is told.
  prompter.expectStationMessage(QStringLiteral("(4 a 6) !"), 1, test_support::Match::Contains);
  tecla(Qt::Key_Return);
  QCoreApplication::processEvents();
  // 0.550 + 0.100 + 99999 x 0.050
  ASSERT_EQ(tela->lblTara->text(), QStringLiteral("5000.600"));
  tela->grab();   // painted as the operator sees it
  for (QLabel* l : {tela->lblPesoBruto, tela->lblTara, tela->lblPesoLiq}) {
    const int largura = QFontMetrics(l->font()).horizontalAdvance(l->text());
    EXPECT_LE(largura, l->contentsRect().width()) << l->objectName().toStdString() << " " << l->text().toStdString();
  }
  EXPECT_EQ(tela->AdrockSpinEdit1->text(), QStringLiteral("99999"));
  const QString pecas = tela->AdrockSpinEdit1->text();
  EXPECT_LE(tela->AdrockSpinEdit1->fontMetrics().horizontalAdvance(pecas), tela->AdrockSpinEdit1->width());
}
