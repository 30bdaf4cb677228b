// Product entry paths: the product lookup, an internal label read in the product box, the
// conclusion of an item whose quantity is reached, the automatic standard weight.
#include "estacao_fixture.h"
#include "lookup/lookup_dialog.h"
#include "station/tela/captura_peso.h"
#include "station/tela/entrada_produto.h"
#include "support/modal_script.h"
#include "platform/ui/query_model.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace station_test;

namespace {

class Entrada : public EstacaoFixture {};

}  // namespace

TEST_F(Entrada, PesquisaDeProdutoEntraOProdutoEscolhido) {
  lookup::createLookupDialogs();
  abrir(102);
  iniciarProducao();
  QStringList codigos;
  testing_support::ModalScript modais;
  // Registered before the click: the modal dialog keeps click() from returning, so the choice has
  // to be made from inside this callback.
  modais.then<lookup::TF_PesquisaGlobal5>([&](lookup::TF_PesquisaGlobal5* d) {
    // Stays -1 when no row shows 2002, and the assertion then stops the callback before it selects
    // an invalid row.
    int escolhida = -1;
    for (int r = 0; r < d->model()->rowCount(); ++r) {
      codigos << d->model()->index(r, 0).data().toString();
      if (codigos.back() == QLatin1String("2002")) escolhida = r;
    }
    ASSERT_GE(escolhida, 0);
    d->DBGrid1->setCurrentIndex(d->model()->index(escolhida, 0));
    d->B_OK->click();
  });
  tela->SpeedButton1->click();
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_TRUE(codigos.contains(QStringLiteral("2001")));
  EXPECT_FALSE(codigos.contains(QStringLiteral("1001"))) << "products of other lines' programmes stay out";
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("2002"));
  EXPECT_TRUE(tela->produtoCarregado());
  EXPECT_EQ(tela->Label5->text(), QStringLiteral("CORAÇÃO BOVINO CONGELADO"));
  lookup::freeLookupDialogs();
}

TEST_F(Entrada, PesquisaRecusadaComPreEtiqueta) {
  abrir(102);
  iniciarProducao();
  // Set directly in the state instead of reading a pre-label; with it set, the lookup button
  // answers with the message.
  tela->estado.vPreEtiquetasID = 42;
  prompter.expectStandardMessage(QStringLiteral("Produto informado pelo processo de Pré-Etiqueta"));
  tela->SpeedButton1->click();
  EXPECT_EQ(prompter.shown().back().fontSize, 15);
  EXPECT_FALSE(prompter.shown().back().errorSound);
}

TEST_F(Entrada, EtiquetaInternaDe22Digitos) {
  abrir(102);
  iniciarProducao();
  tela->Edit2->setFocus();
  // Digits 11 to 18 name the product.
  QTest::keyClicks(tela->Edit2, QStringLiteral("0000000001000020020001"));
  // Return makes the screen take the reading. The digits split as 0000000001, 00002002 and 0001,
  // and the middle eight without their leading zeros give 2002.
  QTest::keyClick(tela->Edit2, Qt::Key_Return);
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("2002"));
  EXPECT_TRUE(tela->produtoCarregado());
  EXPECT_TRUE(tela->estado.codigoProtudoEtiquetaInterna.isEmpty());
}

TEST_F(Entrada, ItemConcluidoQuandoAQuantidadeEAtingida) {
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  // The statements below name item 22 outright, so the product entry must have picked that item.
  ASSERT_EQ(tela->estado.id_item_tabela_pcp_new, QStringLiteral("22"));
  // 150 boxes to produce, none produced: the item stays.
  tela->entrada().VerificaQuantidadeProduzida();
  EXPECT_EQ(db::toText(conexao().selectValue(
                QStringLiteral("SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 22"))),
            QStringLiteral("A"));
  // Two boxes recorded for an item of two boxes conclude it.
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 2 WHERE ID_ITEM_TABELA_PCP = 22"));
  // Gives ids 900001 and 900002 with box numbers T900001 and T900002, both tied to item 22.
  for (int i = 1; i <= 2; ++i)
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                       " ID_TABELA_PCP, ID_ITEM_TABELA_PCP, PRODUCAO) VALUES (%1, 'T%1', 6, 10, 2, 22, 1)")
            .arg(900000 + i));
  // Two boxes against a quantity of 2 now move the item from A to C.
  tela->entrada().VerificaQuantidadeProduzida();
  EXPECT_EQ(db::toText(conexao().selectValue(
                QStringLiteral("SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 22"))),
            QStringLiteral("C"));
}

TEST_F(Entrada, PesoPadraoAutomatico) {
  // Net 10 registered, tare 0.5 (the box only).
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', PESO_LIQUIDO = 10,"
                     " EMBALAGEM_INDIVIDUAL = 0, EMBALAGEM_COLETIVA = 0 WHERE CODIGO_PRODUTO = 2002"));
  sql(QStringLiteral("UPDATE ZENTA_VEN.EMBALAGEM SET PESO = 0.5 WHERE ID_EMBALAGEM = 2"));
  sql(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET UTILIZA_PESO_PADRAO = 1 WHERE USERNAME = 'DEMO'"));
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->CheckBox5->isChecked());
  EXPECT_FALSE(tela->CheckBox2->isChecked()) << "standard weight switches automatic weighing off";
  // Gross is derived from the registered net plus tare: 10 + 0.5 = 10.5.
  EXPECT_DOUBLE_EQ(tela->ndtPesoPadrao->value(), 10.5);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("10.500"));
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("10.000"));
  tela->captura().ndtPesoPadraoExit();
  // The weight to record is the net 10, not the gross 10.5 held in the standard weight field.
  EXPECT_DOUBLE_EQ(tela->estado.Peso_Gravar, 10);
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
  // Scale frames are ignored meanwhile.
  pesar(3, true);
  // pesar() returns only once the frame was delivered, so an unchanged 10.500 means the 3 kg were
  // dropped, not late.
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("10.500"));
}
