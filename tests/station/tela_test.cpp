// The station screen: showing, the button rules, the parameter check, production start, the
// function keys.
#include "estacao_fixture.h"
#include "host/languages.h"
#include "station/widgets_estacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace station_test;

namespace {

class Tela : public EstacaoFixture {};

}  // namespace

TEST_F(Tela, AbreBloqueadaNaLinhaDeMiudos) {
  abrir(102);
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Saída da Produção"));
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Miúdos"));
  EXPECT_EQ(tela->Label14->text(), QStringLiteral("DEMO"));
  EXPECT_EQ(tela->estado.Origem, QStringLiteral("M"));
  EXPECT_EQ(tela->estado.Operacao, QStringLiteral("PR"));
  EXPECT_FALSE(tela->Edit2->isEnabled());
  EXPECT_FALSE(tela->AdrockSpinEdit1->isEnabled());
  EXPECT_FALSE(tela->BitBtn3->isEnabled()) << "outside D and E lines the print button is locked";
  EXPECT_TRUE(tela->B_Producao->isEnabled());
  EXPECT_FALSE(tela->cmbBalanca->isEnabled()) << "one scale: the picker is disabled";
  EXPECT_TRUE(tela->B_Estorno->isEnabled());
  EXPECT_TRUE(tela->b_EstornaUltimaEtiqueta->isEnabled());
  EXPECT_EQ(tela->estado.tipo_movimento, 10);
  EXPECT_EQ(tela->estado.v_especieMovimento.isEmpty(), false);
  EXPECT_EQ(tela->lblConfirmaPesagem->text(), QStringLiteral("Pesagem\r\nRealizada"));
  EXPECT_EQ(tela->estado.nomeTerminal, QStringLiteral("DEMO-STATION"));
}

TEST_F(Tela, NaDesossaOBotaoDeImpressaoFicaHabilitado) {
  abrir(101);
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Desossa"));
  EXPECT_EQ(tela->estado.Origem, QStringLiteral("P"));
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
  EXPECT_TRUE(tela->pnlProdutosProcessos->isVisibleTo(tela.get()));
}

TEST_F(Tela, SemParametroDeProducaoAbreComEntradaBloqueada) {
  // The parameter is emptied before the screen opens because the check runs during opening; the
  // expected message is registered beforehand for the same reason.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET PRODUCAO = NULL WHERE CODIGO_EMPRESA = 1"));
  prompter.expectMessage(
              QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!"))
      .withType(ui::MessageType::Error);
  abrir(102);
  // A failed check does not close the screen. It stays visible with entry locked, and the empty
  // line caption shows that the check comes before the step that fills it.
  EXPECT_TRUE(tela->isVisible());
  EXPECT_FALSE(tela->Edit2->isEnabled());
  EXPECT_TRUE(tela->Label15->text().isEmpty()) << "the steps after the check are skipped";
}

TEST_F(Tela, CodigoDeFabricaObrigatorioQuandoONumeroLevaAEmpresa) {
  // This check runs later than the one for the production parameter: there the line caption stays
  // empty, here it already reads "Miúdos" when the message comes.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = NULL WHERE ID_LINHA_PRODUCAO = 102"));
  prompter.expectMessage(QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"));
  abrir(102);
  EXPECT_TRUE(tela->isVisible());
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Miúdos")) << "the steps before stay done";
}

TEST_F(Tela, SemBalancaF1NaoFazNada) {
  // The scale list has to be empty before opening, since the warning is expected while the screen
  // opens.
  fonte->linhas.clear();
  prompter.expectMessage(QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."))
      .withType(ui::MessageType::Warning);
  abrir(102);
  EXPECT_FALSE(tela->B_Producao->isEnabled());
  // The key is tried as well as the button: a disabled button alone would not prove that the F1
  // shortcut is blocked too.
  tecla(Qt::Key_F1);
  EXPECT_FALSE(tela->estado.producao);
  EXPECT_FALSE(tela->Edit2->isEnabled());
}

TEST_F(Tela, DireitoDeEstornoDaUltimaEtiquetaETrocaDeLinha) {
  abrir(103, QStringLiteral("TENDAL"));
  EXPECT_FALSE(tela->B_Estorno->isEnabled());
  EXPECT_TRUE(tela->b_EstornaUltimaEtiqueta->isEnabled());
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Tendal"));
  // After a line change both reversal buttons follow the right being present.
  sessao->selecionarLinha(101);
  // Selecting the line in the session comes first; trocaLinha then brings the buttons and the
  // caption in step with it.
  tela->trocaLinha();
  EXPECT_TRUE(tela->B_Estorno->isEnabled());
  EXPECT_TRUE(tela->b_EstornaUltimaEtiqueta->isEnabled());
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Desossa"));
}

TEST_F(Tela, F1IniciaAProducaoEConectaABalanca) {
  abrir(102);
  iniciarProducao();
  EXPECT_TRUE(tela->estado.producao);
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  EXPECT_TRUE(tela->estado.Nova_Pesagem);
  EXPECT_TRUE(tela->Edit2->isEnabled());
  EXPECT_FALSE(tela->B_Producao->isEnabled());
  // No weight of the scale yet: the print key waits for a stable reading of this connection.
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("0.000"));
  // The connection is reported through the event loop, so the lamp is polled for up to two seconds
  // instead of being read once.
  EXPECT_TRUE(aguardar([this] { return tela->StatusBalanca->ligada(); }, 2000)) << "the lamp follows the connection";
  // The scale goes away: the lamp goes off, nothing is shown.
  balanca.cliente->abort();
  // The drop also arrives as an event; reading the lamp right after the abort could still find it
  // on.
  EXPECT_TRUE(aguardar([this] { return !tela->StatusBalanca->ligada(); }, 2000));
}

TEST_F(Tela, EnterNumCampoSemTratamentoNaoMudaOFoco) {
  abrir(102);
  iniciarProducao();
  // The check box must hold the focus before the key is sent, otherwise the last expectation would
  // say nothing about Return.
  tela->CheckBox2->setFocus();
  tecla(Qt::Key_Return);
  EXPECT_TRUE(tela->CheckBox2->hasFocus());
}

TEST_F(Tela, PainelDeProdutosMantemOProdutoSelecionado) {
  abrir(101, QStringLiteral("DEMO"), 1);
  ASSERT_TRUE(tela->Q_ProdutosProcessos.active());
  // Row 1 is selected below, so at least two products are needed; stopping here avoids misleading
  // failures later.
  ASSERT_GE(tela->ctrlProdutos->rowCount(), 2);
  // An item without boxes shows no box and 0 %; the list follows the ordering chosen.
  EXPECT_EQ(tela->Q_ProdutosProcessos.fieldByName(QStringLiteral("PERCENTUAL_PRODUZIDO")).asFloat(), 0);
  tela->Q_ProdutosProcessos.first();
  EXPECT_EQ(tela->Q_ProdutosProcessos.fieldByName(QStringLiteral("CAIXAS")).asInteger(), 0);
  tela->ctrlProdutos->setCurrentCell(1, 0);
  // The table's current row and the query's cursor are moved separately, so both are put on row 1
  // before the product code is read.
  tela->Q_ProdutosProcessos.moveTo(1);
  // The code is remembered, not the row number, because the new ordering may move the product to
  // another row.
  const QString escolhido = tela->Q_ProdutosProcessos.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
  tela->cmbClassificar->setCurrentIndex(1);
  tela->atualizarProdutos();
  // Rows of the table and records of the query share their order, so the current row leads back to
  // the selected record. A refresh that kept only the row number could land on another product
  // here.
  tela->Q_ProdutosProcessos.moveTo(tela->ctrlProdutos->currentRow());
  EXPECT_EQ(tela->Q_ProdutosProcessos.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(), escolhido);
  // A concluded item shows 100 %.
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = 11"));
  tela->atualizarProdutos();
  // Without this flag the test would pass unnoticed if product 1001 were absent and the loop never
  // reached its expectation.
  bool achou = false;
  auto& q = tela->Q_ProdutosProcessos;
  for (q.first(); !q.eof(); q.next())
    if (q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString() == QLatin1String("1001")) {
      achou = true;
      EXPECT_EQ(q.fieldByName(QStringLiteral("PERCENTUAL_PRODUZIDO")).asFloat(), 100);
    }
  EXPECT_TRUE(achou);
}

TEST_F(Tela, LegendasNasOutrasLinguas) {
  abrir(102);
  // Language 3 is English, 2 Spanish and 1 Portuguese. The line's name in Label15 is translated
  // along with the fixed captions.
  tela->aplicarIdioma(3);
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Production Output"));
  EXPECT_EQ(tela->B_Producao->text(), QStringLiteral("<F1> Pr&oduction"));
  EXPECT_EQ(tela->CheckBox2->text(), QStringLiteral("&Automatic Weighing"));
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Offal"));
  tela->aplicarIdioma(2);
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Salida de la Producción"));
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Menudencias"));
  EXPECT_EQ(tela->cmbItens->itemText(1), QStringLiteral("Mi Estación"));
  // Going back to 1 after two other languages proves that the Portuguese texts can still be
  // restored once they were replaced.
  tela->aplicarIdioma(1);
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Saída da Produção"));
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Miúdos"));
}

TEST_F(Tela, LegendasVemDosArquivosDeTraducaoDaPastaConfigurada) {
  // The build's translation files, one of them replaced in a folder of the plant's own: the
  // setting's folder wins over the build's (a plant corrects a language without a new build).
  const QString build = qEnvironmentVariable("SAIDA_BINARY_DIR") + QStringLiteral("/src/translations");
  ASSERT_TRUE(QFileInfo::exists(build + QStringLiteral("/saida_producao_en.qm"))) << build.toStdString();
  ASSERT_TRUE(QFileInfo::exists(build + QStringLiteral("/saida_producao_es.qm")));
  QTemporaryDir planta;
  // The Spanish file is stored under the English name. Asking for English and getting Spanish text
  // can then only mean that the plant's folder was used.
  ASSERT_TRUE(QFile::copy(build + QStringLiteral("/saida_producao_es.qm"), planta.filePath(QStringLiteral("saida_producao_en.qm"))));
  abrir(102);
  // The variable is set after the screen opened, so the test relies on the folder being looked up
  // when the language is applied.
  qputenv("SAIDA_TRANSLATIONS_DIR", planta.path().toLocal8Bit());
  tela->aplicarIdioma(3);
  // The setting is removed at once because the environment belongs to the whole process and would
  // reach later tests.
  qunsetenv("SAIDA_TRANSLATIONS_DIR");
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Salida de la Producción"));
  EXPECT_TRUE(host::translationDirs().contains(QDir::cleanPath(build)));
  // The same language is applied again on purpose: the files have to be looked up anew, even
  // though the language number did not change.
  tela->aplicarIdioma(3);
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Production Output")) << "without the setting: the build's files";
}

TEST_F(Tela, EntrarNaCaixaDaLinhaLimpaOProduto) {
  abrir(102);
  iniciarProducao();
  tela->Edit2->setText(QStringLiteral("2002"));
  // The focus arrives with the Tab reason, as it would from the keyboard, and entering the box
  // must discard the product code typed before.
  tela->DBLookupComboBox2->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(tela->Edit2->text().isEmpty());
}
