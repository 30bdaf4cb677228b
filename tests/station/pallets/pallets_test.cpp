// Pallets on the offal line: product 2001 (item 21 of order 2) goes on pallets of 5 boxes that are
// allocated to address 3 when they close. Boxes are put on a pallet by statements of the test
// (the recorded label jobs write nothing), then the screen refreshes the pallet as a label job does.
#include "station/pallets/estacao_producao.h"
#include "support/network_printer.h"
#include "erp/stored_units.h"
#include "platform/db/session.h"
#include "station/pallets/painel_pallet.h"
#include "station/pallets/pallet_banco.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/tela/pesagem_impressao.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "support/modal_script.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QGroupBox>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <map>
#include <set>

using namespace station_test;

namespace {

// Drives the station screen's pallet handling against a plant database. A test enters a product,
// which opens a pallet, then puts boxes on it and either refreshes the screen or presses a key,
// and compares the PALLET rows, the panel texts and the recorded labels. The current pallet is
// read from the screen's state, so it changes under the test whenever a refresh closes or reopens
// one. Expected messages are queued before the action that raises them. The last test starts this
// executable twice more as competing station processes.
class Pallets : public EstacaoProducao {
 protected:
  station::PalletsPrateleiras& pallets() { return tela->pallets(); }
  station::PainelPallet& painel() { return tela->pallets().painel(); }
  void produto2001() {
    // A failed ASSERT inside produzir leaves just that function, so the fatal failure is checked
    // here before the screen is used further.
    produzir(102, QStringLiteral("2001"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pallets().modoPallet());
  }
  // A recorded box of item 21 on the pallet.
  void caixa(double idPallet, double peso = 12.0) {
    // The counter keeps identifiers unique within a test: the first box is 900001 with number T1,
    // the second 900002 with T2. The reversal test relies on this when it takes box 900001 off its
    // pallet.
    ++caixas_;
    // The row is written behind the screen's back, so the panel and the pallet's state stay as
    // they were until the pallet is refreshed. Item 21 is fixed here, which makes the helper fit
    // for pallets of product 2001.
    conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,"
                                     " PESO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_PALLET, NOME_TERMINAL, PRODUCAO)"
                                     " VALUES (:ID, :N, 5, :PESO, 2, 21, :PALLET, 'DEMO-STATION', 1)"),
                      {{QStringLiteral("ID"), 900000 + caixas_},
                       {QStringLiteral("N"), QStringLiteral("T%1").arg(caixas_)},
                       {QStringLiteral("PESO"), peso},
                       {QStringLiteral("PALLET"), idPallet}});
  }
  QString situacao(double idPallet) {
    return db::toText(conexao().selectValue(QStringLiteral("SELECT SITUACAO FROM ZENTA_PCP.PALLET WHERE ID_PALLET = :P"),
                                            {{QStringLiteral("P"), idPallet}}));
  }
  // Box and pallet labels are recorded in one list; a pallet label is told apart by the text
  // ISENTO in its box number. The result is a copy, in the order of recording.
  std::vector<labels::TEtiqueta> etiquetasPallet() const {
    std::vector<labels::TEtiqueta> r;
    for (const auto& e : iniciador.etiquetas)
      if (e.numeroCaixa == QLatin1String("ISENTO")) r.push_back(e);
    return r;
  }
  // Zero means that the screen has no pallet. A test that needs the pallet it started with must
  // store the value before a refresh, since closing moves the screen on to the next one.
  double atual() const { return tela->estado.nId_Pallet; }
  int caixas_ = 0;
};

}  // namespace

TEST_F(Pallets, ProdutoDoItemAbreUmPalletEMostraOPainel) {
  produto2001();
  const double id = atual();
  ASSERT_GT(id, 0);
  EXPECT_EQ(situacao(id), QStringLiteral("I"));
  // The row is read back because the panel shows few of these columns. Product code 2001 is stored
  // under the sequence number 5, the same one that caixa() writes on its boxes.
  const db::Rows r = conexao().select(
      QStringLiteral("SELECT SEQUENCIAL_PRODUTO, USUARIO_ABERTURA, ORIGEM, TIPO, ID_ITEM_TABELA_PCP, NOME_TERMINAL,"
                     " CODIGO_ALMOXARIFADO FROM ZENTA_PCP.PALLET WHERE ID_PALLET = :P"),
      {{QStringLiteral("P"), id}});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(r.value(0, QStringLiteral("SEQUENCIAL_PRODUTO"))), 5);
  EXPECT_EQ(db::toText(r.value(0, QStringLiteral("USUARIO_ABERTURA"))), QStringLiteral("DEMO"));
  EXPECT_EQ(db::toText(r.value(0, QStringLiteral("ORIGEM"))), QStringLiteral("P"));
  EXPECT_EQ(db::toText(r.value(0, QStringLiteral("TIPO"))), QStringLiteral("N"));
  EXPECT_EQ(db::toInteger(r.value(0, QStringLiteral("ID_ITEM_TABELA_PCP"))), 21);
  EXPECT_EQ(db::toText(r.value(0, QStringLiteral("NOME_TERMINAL"))), QStringLiteral("DEMO-STATION"));
  EXPECT_TRUE(painel().isVisible());
  EXPECT_TRUE(painel().btnEtqPallet->isVisible());
  // The id is a double, so it is formatted with 'f' and no decimals; the default format keeps six
  // significant digits and would turn 1234567 into 1.23457e+06.
  EXPECT_EQ(painel().lb_Pallet->text(), QString::number(id, 'f', 0));
  EXPECT_EQ(painel().lblPalletProgramado->text(), QStringLiteral("5"));
  EXPECT_EQ(painel().lblPalletProduzido->text(), QStringLiteral("0"));
  EXPECT_EQ(painel().lb_UndSaldo->text(), QStringLiteral("Cx"));
  // The box record carries the pallet and the dataset the label job refreshes.
  labels::TEtiqueta e;
  pallets().palletEtiqueta(e);
  EXPECT_EQ(db::toFloat(e.idPallet), id);
  // Compares addresses: the label must point at the screen's own dataset, not at another one with
  // the same rows.
  EXPECT_EQ(e.Q_BuscaPallet.get(), &pallets().Q_BuscaPallet);
  // Entering the product again keeps the same pallet.
  pallets().atualizaPallet();
  // A refresh has to find the pallet that is already open; opening a new one on each refresh would
  // scatter the boxes of one item.
  EXPECT_EQ(atual(), id);
}

// The counterpart of product 2001: an item without pallets hides both the panel and its tool bar
// button, and leaves the current pallet at zero so that no box is tied to one.
TEST_F(Pallets, OutroItemSemPalletEsconde) {
  produzir(102, QStringLiteral("2002"));
  EXPECT_FALSE(pallets().modoPallet());
  EXPECT_FALSE(painel().isVisible());
  EXPECT_FALSE(painel().btnEtqPallet->isVisible());
  EXPECT_EQ(atual(), 0);
}

// One balance case: how many boxes go on a pallet programmed for 5, and whether the refresh must
// then close it.
struct CasoSaldo {
  const char* nome;
  int caixas;
  bool fecha;
};

class PalletsSaldo : public Pallets, public ::testing::WithParamInterface<CasoSaldo> {};

TEST_P(PalletsSaldo, SaldoZeroOuNegativoFechaEnderecaImprimeEAbreOProximo) {
  produto2001();
  const double id = atual();
  for (int i = 0; i < GetParam().caixas; ++i) caixa(id);
  // The refresh a label job runs after each label.
  pallets().Q_BuscaPallet.close();
  // Closing and opening the dataset runs its query again, so the boxes inserted above are counted
  // before the step after opening judges the balance.
  pallets().Q_BuscaPallet.open();
  pallets().Q_BuscaPalletAfterOpen();
  // With 4 boxes the balance is 5 - 4 = 1: the pallet stays open and no label is recorded. The
  // return skips the checks below, which hold for a closed pallet.
  if (!GetParam().fecha) {
    EXPECT_EQ(situacao(id), QStringLiteral("I"));
    EXPECT_EQ(atual(), id);
    EXPECT_EQ(painel().lblPalletSaldo->text(), QString::number(5 - GetParam().caixas));
    EXPECT_TRUE(etiquetasPallet().empty());
    return;
  }
  EXPECT_EQ(situacao(id), QStringLiteral("C"));
  EXPECT_EQ(db::toInteger(conexao().selectValue(
                QStringLiteral("SELECT ID_ENDERECO_ALMOXARIFADO FROM ZENTA_PCP.PALLET WHERE ID_PALLET = :P"),
                {{QStringLiteral("P"), id}})),
            3);
  const auto rotulos = etiquetasPallet();
  // Exactly one label is required, so a refresh that printed the closing twice would fail here,
  // before the fields of the label are looked at.
  ASSERT_EQ(rotulos.size(), 1u);
  EXPECT_EQ(db::toFloat(rotulos[0].idPallet), id);
  EXPECT_TRUE(rotulos[0].imprimeTesteira);
  EXPECT_FALSE(rotulos[0].geraLoteEntrada);
  EXPECT_FALSE(rotulos[0].validaTesteira);
  EXPECT_EQ(rotulos[0].qtdEtiquetas, 1);
  EXPECT_EQ(rotulos[0].idLayoutImpressao, 3) << "the default pallet layout of the parameters";
  EXPECT_EQ(rotulos[0].portaImpressora, portaImpressora);
  EXPECT_GT(atual(), id) << "the next pallet is open";
  EXPECT_EQ(situacao(atual()), QStringLiteral("I"));
  EXPECT_EQ(painel().lb_Pallet->text(), QString::number(atual(), 'f', 0));
  // Closing must leave a single open pallet for the item. Counting them catches a second one that
  // the screen's state would not show.
  EXPECT_EQ(db::toInteger(conexao().selectValue(
                QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.PALLET WHERE ID_ITEM_TABELA_PCP = 21 AND SITUACAO = 'I'"))),
            1);
}

// Six boxes give a balance of -1, so a test for exactly zero would miss that pallet. The case name
// becomes part of the test name, where googletest accepts letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(Casos, PalletsSaldo,
                         ::testing::Values(CasoSaldo{"SaldoUm", 4, false}, CasoSaldo{"SaldoZero", 5, true},
                                           CasoSaldo{"SaldoNegativo", 6, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// One unit case: the programme in that unit, the weights of the boxes put on the pallet, and the
// texts the panel must then show.
struct CasoUnidade {
  const char* nome;
  const char* unidade;
  double programado;
  std::vector<double> pesos;
  const char* textoProgramado;
  const char* textoProduzido;
  const char* textoSaldo;
  const char* textoUnidade;
};

class PalletsUnidade : public Pallets, public ::testing::WithParamInterface<CasoUnidade> {};

TEST_P(PalletsUnidade, CaixasEmInteirosPesoComTresDecimaisEMilhares) {
  const auto& c = GetParam();
  // The item is changed before the product is entered, so the pallet is opened and shown under the
  // new unit and programme from the start.
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET UNIDADE_PRODUZIDA_PALLET = '%1', QUANTIDADE_PRODUZIDA_PALLET = %2"
                     " WHERE ID_ITEM_TABELA_PCP = 21")
          .arg(QString::fromLatin1(c.unidade))
          .arg(c.programado));
  produto2001();
  // The screen is not refreshed inside the loop, so atual() stays the same pallet for all the
  // weights.
  for (double p : c.pesos) caixa(atual(), p);
  pallets().atualizaPallet();
  EXPECT_EQ(painel().lblPalletProgramado->text(), QString::fromUtf8(c.textoProgramado));
  EXPECT_EQ(painel().lblPalletProduzido->text(), QString::fromUtf8(c.textoProduzido));
  EXPECT_EQ(painel().lblPalletSaldo->text(), QString::fromUtf8(c.textoSaldo));
  EXPECT_EQ(painel().lb_UndProduzido->text(), QString::fromUtf8(c.textoUnidade));
}

// In boxes the weights do not matter: three boxes of 5 leave 2. By weight, 600.5 + 400 = 1000.5 is
// produced and 1500 - 1000.5 = 499.5 remains, shown with three decimals and a comma for thousands.
INSTANTIATE_TEST_SUITE_P(
    Casos, PalletsUnidade,
    ::testing::Values(CasoUnidade{"Caixas", "C", 5, {12.5, 13.25, 11}, "5", "3", "2", "Cx"},
                      CasoUnidade{"Peso", "P", 1500, {600.5, 400}, "1,500.000", "1,000.500", "499.500", "Kg"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Pallets, PalletNovoVazioOfereceOAnteriorEReabrirMarcaE) {
  produto2001();
  const double primeiro = atual();
  // Closed early (F4) with 2 of its 5 boxes.
  for (int i = 0; i < 2; ++i) caixa(primeiro);
  ASSERT_TRUE(pallets().ConcluirPallet(primeiro));
  // The second call must return false and change nothing; the result tells the caller whether it
  // was the one that closed the pallet.
  EXPECT_FALSE(pallets().ConcluirPallet(primeiro)) << "a pallet is closed once";
  pallets().atualizaPallet();
  const double novo = atual();
  ASSERT_NE(novo, primeiro);
  EXPECT_EQ(pallets().nId_PalletAnterior(), primeiro);
  EXPECT_TRUE(painel().b_reabrirpallet->isVisible());
  EXPECT_EQ(painel().b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir ") + QString::number(primeiro, 'f', 0));

  // Queued before the key, because the question is asked and answered while F6 is being handled.
  prompter.expectMessage(QStringLiteral("Deseja reabrir o Pallet: ") + QString::number(primeiro, 'f', 0) +
                             QStringLiteral(" ?"),
                         ui::Button::Yes)
      .withType(ui::MessageType::Confirmation);
  tecla(Qt::Key_F6);
  EXPECT_EQ(situacao(novo), QStringLiteral("E")) << "the empty pallet is discarded, never closed";
  EXPECT_EQ(situacao(primeiro), QStringLiteral("I"));
  EXPECT_EQ(atual(), primeiro);
  EXPECT_EQ(painel().lb_Pallet->text(), QString::number(primeiro, 'f', 0));
  EXPECT_FALSE(painel().b_reabrirpallet->isVisible()) << "the reopened pallet holds boxes";
}

TEST_F(Pallets, PalletComCaixaNaoOfereceOAnterior) {
  produto2001();
  const double primeiro = atual();
  // Five boxes fill the pallet, so the next refresh closes it and opens another. The single box
  // then put on the new pallet is what withdraws the offer: the previous pallet becomes 0, meaning
  // none.
  for (int i = 0; i < 5; ++i) caixa(primeiro);
  pallets().atualizaPallet();
  caixa(atual());
  pallets().atualizaPallet();
  EXPECT_EQ(pallets().nId_PalletAnterior(), 0);
  EXPECT_FALSE(painel().b_reabrirpallet->isVisible());
}

TEST_F(Pallets, ReabrirNaoDescartaUmPalletQueOutraEstacaoJaUsou) {
  produto2001();
  const double primeiro = atual();
  for (int i = 0; i < 5; ++i) caixa(primeiro);
  pallets().atualizaPallet();
  const double novo = atual();
  ASSERT_TRUE(painel().b_reabrirpallet->isVisible());
  // No refresh follows this insert, so the button still offers the previous pallet although the
  // current one is no longer empty. F6 therefore has to look at the database again and not rely on
  // what is displayed.
  caixa(novo);   // another station's box, after the offer was shown
  prompter.expectMessage(QStringLiteral("Deseja reabrir o Pallet: "), ui::Button::Yes, test_support::Match::Contains);
  // The refusal comes after the operator has said yes. Neither pallet may change: the new one
  // stays open and current, the previous one stays closed.
  prompter.expectStandardMessage(QStringLiteral("O Pallet ") + QString::number(novo, 'f', 0) +
                                 QStringLiteral(" já possui caixas e não pode ser descartado!"));
  tecla(Qt::Key_F6);
  EXPECT_EQ(situacao(novo), QStringLiteral("I"));
  EXPECT_EQ(situacao(primeiro), QStringLiteral("C"));
  EXPECT_EQ(atual(), novo);
}

TEST_F(Pallets, DuranteUmEstornoOPalletEsvaziadoDaLugarAoAnterior) {
  produto2001();
  const double primeiro = atual();
  for (int i = 0; i < 5; ++i) caixa(primeiro);
  pallets().atualizaPallet();
  const double novo = atual();
  // Without a reversal the previous pallet is only offered.
  pallets().atualizaPallet();
  // The same refresh as the one made below during a reversal, here without the flag, to show that
  // the flag and the missing box are what cause the switch.
  EXPECT_EQ(atual(), novo);
  // A reversal took a box off the full pallet: it is below its programme again.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PALLET = NULL WHERE ID_LOTE_ENTRADA = 900001"));
  // The flag is set by hand in place of a whole reversal and cleared right after the refresh. With
  // 4 of 5 boxes left the previous pallet has a balance of 1, so it becomes the current one again
  // without a question.
  tela->estado.Estorno = true;
  pallets().atualizaPallet();
  tela->estado.Estorno = false;
  EXPECT_EQ(atual(), primeiro);
  EXPECT_EQ(situacao(primeiro), QStringLiteral("I"));
  EXPECT_EQ(situacao(novo), QStringLiteral("I")) << "the empty pallet is left open";
  EXPECT_EQ(pallets().nId_PalletAnterior(), 0);
  EXPECT_EQ(painel().lb_Pallet->text(), QString::number(primeiro, 'f', 0));
  EXPECT_EQ(painel().lblPalletSaldo->text(), QStringLiteral("1"));
}

TEST_F(Pallets, DuranteUmEstornoUmAnteriorCheioNaoReabre) {
  produto2001();
  const double primeiro = atual();
  for (int i = 0; i < 5; ++i) caixa(primeiro);
  pallets().atualizaPallet();
  const double novo = atual();
  // Here the reversal took nothing off the previous pallet: it still holds 5 of 5, a balance of 0.
  // Reopening it would only make the next refresh close it again, so it stays closed and merely on
  // offer.
  tela->estado.Estorno = true;
  pallets().atualizaPallet();
  tela->estado.Estorno = false;
  EXPECT_EQ(atual(), novo);
  EXPECT_EQ(situacao(primeiro), QStringLiteral("C"));
  EXPECT_EQ(pallets().nId_PalletAnterior(), primeiro);
}

TEST_F(Pallets, F4RecusaPalletVazioEEncerraComConfirmacao) {
  produto2001();
  const double id = atual();
  // F4 is pressed three times: refused on an empty pallet, declined by the operator, then
  // confirmed. Only the last may change the stored state, which is checked after each press.
  prompter.expectStandardMessage(
      QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!"));
  tecla(Qt::Key_F4);
  EXPECT_EQ(situacao(id), QStringLiteral("I"));
  caixa(id);
  caixa(id);
  pallets().atualizaPallet();
  prompter.expectMessage(QStringLiteral("Deseja encerrar o Pallet: ") + QString::number(id, 'f', 0) +
                             QStringLiteral(" e emitir a etiqueta do mesmo?"),
                         ui::Button::No);
  tecla(Qt::Key_F4);
  EXPECT_EQ(situacao(id), QStringLiteral("I"));
  // Matches part of the text, since the full wording was already compared for the press answered
  // with No.
  prompter.expectMessage(QStringLiteral("Deseja encerrar o Pallet: "), ui::Button::Yes, test_support::Match::Contains);
  tecla(Qt::Key_F4);
  EXPECT_EQ(situacao(id), QStringLiteral("C"));
  EXPECT_EQ(etiquetasPallet().size(), 1u);
  EXPECT_GT(atual(), id);
}

TEST_F(Pallets, EtqPalletReimprimeOPalletAtual) {
  produto2001();
  // Reprinting has no condition on the contents: the pallet is still empty here, its label is
  // recorded all the same and the pallet stays open.
  painel().btnEtqPallet->click();
  const auto rotulos = etiquetasPallet();
  ASSERT_EQ(rotulos.size(), 1u);
  EXPECT_EQ(db::toFloat(rotulos[0].idPallet), atual());
  EXPECT_EQ(situacao(atual()), QStringLiteral("I"));
}

TEST_F(Pallets, LayoutDoPalletInativoNaoImprime) {
  produto2001();
  // The layout is switched off after the product was entered, so the refusal must come from the
  // printing step itself, which has to look at the layout again.
  sql(QStringLiteral("UPDATE ZENTA_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 3"));
  prompter.expectMessage(QStringLiteral("O Layout (3) encontra-se inativo! Por favor, verifique! "))
      .withType(ui::MessageType::Error);
  pallets().ImprimeEtiquetaPallet(atual());
  EXPECT_TRUE(etiquetasPallet().empty());
}

TEST_F(Pallets, ItemSemLayoutESemPadraoAtivoTravaAEstacao) {
  // Changed before the screen is opened. The steps of produzir() are then written out, because the
  // message must be expected before the product is entered and because that helper would require
  // the product to be loaded.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET LAYOUT_PALLET_HOMOGENEO = NULL WHERE CODIGO_EMPRESA = 1"));
  abrir(102);
  iniciarProducao();
  prompter.expectStandardMessage(QStringLiteral(
      "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se Inativo!"));
  entrarProduto(QStringLiteral("2001"));
  EXPECT_FALSE(pallets().modoPallet());
  EXPECT_FALSE(painel().isVisible());
  EXPECT_FALSE(tela->Edit2->isEnabled()) << "the action buttons are locked";
}

TEST_F(Pallets, PalletDistintoPorEstacao) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET PALLET_DISTINTO = 1 WHERE ID_ITEM_TABELA_PCP = 21"));
  // Another station's open pallet of the same item.
  station::pallet::NovoPallet outra;
  // The pallet is opened directly on the database under another terminal's name, without a second
  // screen. The id passed, 777001, comes back because a new pallet was created.
  outra.idItemTabelaPcp = 21;
  outra.nomeTerminal = QStringLiteral("OUTRA-ESTACAO");
  outra.palletDistinto = true;
  const double daOutra = station::pallet::abrir(conexao(), 777001, outra);
  ASSERT_EQ(daOutra, 777001);
  produto2001();
  const double meu = atual();
  EXPECT_NE(meu, daOutra) << "each station builds its own pallet";
  // Four boxes on the other station's pallet must not show up in this station's count, even though
  // both pallets belong to item 21.
  for (int i = 0; i < 4; ++i) caixa(daOutra);
  pallets().atualizaPallet();
  EXPECT_EQ(atual(), meu);
  EXPECT_EQ(painel().lblPalletProduzido->text(), QStringLiteral("0")) << "the other station's boxes do not count here";
  // Shared pallets: the same open pallet for both.
  outra.palletDistinto = false;
  outra.nomeTerminal = QStringLiteral("TERCEIRA");
  outra.idItemTabelaPcp = 21;
  // Closes the pallets left open above, so that the shared part starts with no open pallet of the
  // item to be picked up by mistake.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PALLET SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = 21"));
  const double a = station::pallet::abrir(conexao(), 777002, outra);
  outra.nomeTerminal = QStringLiteral("QUARTA");
  // An open shared pallet exists, so the id offered, 777003, is not used and the existing pallet
  // is returned to the second terminal.
  EXPECT_EQ(station::pallet::abrir(conexao(), 777003, outra), a);
}

// ---- Shelves

struct CasoPrateleira {
  // One shelf case: the setting in the parameters, the free positions on the product's shelf, and
  // the decision expected from them.
  const char* nome;
  int utilizaMiudos;
  int vagasLivres;   // -1: the product has no shelves
  bool controla;
  const char* tipo;
};

class Prateleiras : public Pallets, public ::testing::WithParamInterface<CasoPrateleira> {};

TEST_P(Prateleiras, VerificaPrateleiraDecideOTipoDaVaga) {
  const auto& c = GetParam();
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET UTILIZA_ESTOCAGEM_MIUDOS = %1").arg(c.utilizaMiudos));
  if (c.vagasLivres >= 0) {
    // The shelf belongs to product sequence 6 and must exist before the decision is asked for; the
    // case with -1 skips it, so that the product has no shelf at all.
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.PRATELEIRA (ID_PRATELEIRA, CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, CORREDOR,"
                       " NUMERO_PRATELEIRA, NIVEL) VALUES (80, 1, 6, 1, 1, 1)"));
    // Two positions are created, and the first vagasLivres of them hold no box. With 1, position
    // 801 is free and 802 holds box 5002; with 0, both are taken.
    for (int i = 1; i <= 2; ++i)
      sql(QStringLiteral("INSERT INTO ZENTA_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM, POSICAO,"
                         " ID_LOTE_ENTRADA) VALUES (%1, 80, %1, %1, %2)")
              .arg(800 + i)
              .arg(i <= c.vagasLivres ? QStringLiteral("NULL") : QString::number(5000 + i)));
  }
  produzir(102, QStringLiteral("2002"));
  pallets().VerificaPrateleira();
  EXPECT_EQ(tela->estado.controla_prateleira, c.controla);
  // The type has a meaning when the shelf is controlled, so it is not compared in the other cases.
  if (c.controla) EXPECT_EQ(tela->estado.tipo_prateleira, QString::fromLatin1(c.tipo));
}

// The first case has two free positions and still expects no control, since the setting is off.
// With it on, a free position of the product gives P, and a product whose positions are all taken
// gives A.
INSTANTIATE_TEST_SUITE_P(Casos, Prateleiras,
                         ::testing::Values(CasoPrateleira{"SemEstocagem", 0, 2, false, ""},
                                           CasoPrateleira{"SemPrateleiraDoProduto", 1, -1, false, ""},
                                           CasoPrateleira{"VagaDoProduto", 1, 1, true, "P"},
                                           CasoPrateleira{"PrateleirasCheias", 1, 0, true, "A"}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- The real label job: boxes until the pallet closes, its label at the printer

TEST_F(Pallets, CaixasAteFecharOPalletEEtiquetaDoPalletNaImpressora) {
  // Declared before the label job, so it is destroyed after it and the job still has a printer to
  // talk to while it shuts down. The port is set before the screen opens.
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal jobs(*this, semPausa());
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIDA_PALLET = 2 WHERE ID_ITEM_TABELA_PCP = 21"));
  produto2001();
  const double primeiro = atual();
  for (int i = 0; i < 2; ++i) {
    tela->AdrockSpinEdit1->setValue(3);
    passagem(12.0);
    // Waits for the job of this box to finish before the next weighing, since it is the job that
    // writes the box and refreshes the pallet.
    ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  }
  // Two box labels and the pallet label.
  ASSERT_TRUE(aguardar([&] { return situacao(primeiro) == QLatin1String("C"); }, 10000));
  ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  ASSERT_TRUE(etiquetasRecebidas(impressora.sink, 3));
  EXPECT_EQ(db::toInteger(conexao().selectValue(
                QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_PALLET = :P"), {{QStringLiteral("P"), primeiro}})),
            2);
  // Box labels reach the same printer, so the pallet's label is found by its text. The id is
  // converted to an integer first, to be written without exponent or decimals.
  EXPECT_EQ(etiquetasCom(impressora.sink, QByteArray("PALLET ") + QByteArray::number(static_cast<qint64>(primeiro))).size(), 1u);
  EXPECT_GT(atual(), primeiro);
  EXPECT_EQ(situacao(atual()), QStringLiteral("I"));
}

TEST_F(Pallets, OPalletSegueAOrdemEscolhidaCaixaAposCaixa) {
  // The deboning line lets the operator choose the order: product 1002 is made by order 1 (item
  // 12, pallets of 3) and by order 11 (item 111, no pallets), which the operator picks.
  produzir(101, QStringLiteral("1002"));
  ASSERT_TRUE(pallets().modoPallet());
  QComboBox* ordens = tela->cmbPrioridadeOP;
  // Moves through the list with the arrow keys, as the operator would, instead of setting the
  // index from code. Pending events are then served so that the screen has reacted before the test
  // goes on.
  auto escolher = [&](qint64 ordem) {
    const int i = ordens->findData(ordem);
    ASSERT_GE(i, 0) << ordem;
    ordens->setFocus();
    while (ordens->currentIndex() != i) QTest::keyClick(ordens, ordens->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
    QCoreApplication::processEvents();
  };
  escolher(11);
  EXPECT_FALSE(pallets().modoPallet());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    passagem(18.0);
    // The recorder grows by one label per weighing, so the last entry is certain to be the box
    // just weighed and not an older one.
    ASSERT_EQ(iniciador.etiquetas.size(), static_cast<size_t>(i + 1));
    const labels::TEtiqueta& e = iniciador.etiquetas.back();
    EXPECT_EQ(db::toInteger(e.idItemTabelaPcp), 111);
    EXPECT_FALSE(e.palletItem.ativo);
    EXPECT_TRUE(db::isNull(e.idPallet) || db::toFloat(e.idPallet) == 0) << "no pallet of another item";
    EXPECT_FALSE(painel().isVisible());
  }
  escolher(1);
  ASSERT_TRUE(pallets().modoPallet());
  // Back on order 1, each box must carry a pallet of item 12. The pallet's own row is read as
  // well, since an id above zero could still be that of another item's pallet.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    passagem(18.0);
    const labels::TEtiqueta& e = iniciador.etiquetas.back();
    EXPECT_EQ(db::toInteger(e.idItemTabelaPcp), 12);
    EXPECT_TRUE(e.palletItem.ativo);
    EXPECT_EQ(e.palletItem.idItemTabelaPcp, 12);
    EXPECT_EQ(e.palletItem.programado, 3);
    ASSERT_GT(db::toFloat(e.idPallet), 0);
    EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral("SELECT ID_ITEM_TABELA_PCP FROM ZENTA_PCP.PALLET WHERE ID_PALLET = :P"),
                                                  {{QStringLiteral("P"), e.idPallet}})),
              12);
    EXPECT_TRUE(painel().isVisible());
  }
}

// The closed pallet holds 2 of 5 boxes, so it is below its programme, which in a reversal can
// bring a previous pallet back. The box reversed here was never on it, so it must stay closed and
// the new pallet must stay current.
TEST_F(Pallets, F11DeOutraCaixaNaoReabreOPalletEncerradoComF4) {
  produto2001();
  const double primeiro = atual();
  caixa(primeiro);
  caixa(primeiro);
  pallets().atualizaPallet();
  prompter.expectMessage(QStringLiteral("Deseja encerrar o Pallet: "), ui::Button::Yes, test_support::Match::Contains);
  tecla(Qt::Key_F4);
  const double novo = atual();
  ASSERT_NE(novo, primeiro);
  ASSERT_EQ(situacao(primeiro), QStringLiteral("C"));
  // F11 on a box of another item, on no pallet.
  gravarCaixa(95001, QStringLiteral("000000951007"), QDateTime(QDate(2026, 12, 15), QTime(8, 29)), 2, 22,
              QStringLiteral("DEMO-STATION"));
  testing_support::ModalScript modais;
  // The script is queued before F11 because the form blocks until it is closed. If confirming
  // fails the form is rejected, so the test goes on to its checks instead of waiting on an open
  // form.
  modais.then<station::TF_ImpressaoEtiquetasDetalhe>([](station::TF_ImpressaoEtiquetasDetalhe* f) {
    f->Edit1->setText(QStringLiteral("000000951007"));
    f->Pesquisar();
    f->edtMotivoEstorno->setText(QStringLiteral("1"));
    if (!f->Confirmar()) f->reject();
  });
  prompter.expectStationMessage(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 1);
  tecla(Qt::Key_F11);
  ASSERT_EQ(modais.shown(), 1);
  EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral("SELECT ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 95001"))),
            1);
  EXPECT_EQ(situacao(primeiro), QStringLiteral("C")) << "the pallet closed early stays closed";
  EXPECT_EQ(situacao(novo), QStringLiteral("I"));
  EXPECT_EQ(atual(), novo);
  EXPECT_EQ(pallets().nId_PalletAnterior(), primeiro) << "F6 still offers it";
}

// ---- Two station processes on one plant file

namespace {

// Linux link to the running executable, so the children are started from the same test program.
QString programa() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }

}  // namespace

// A station process: closes the pallets of PF_PALLETS (comma separated) as soon as it can and
// prints "FECHOU <id>" for each one it closed itself.
TEST(PalletConcorrenciaFilho, Fecha) {
  const QString planta = qEnvironmentVariable("PF_PLANTA");
  // In an ordinary run of the tests the variable is not set and this test is skipped; the parent
  // test sets it for its children.
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as a child of PalletConcorrencia";
  erp::registerStoredUnits();
  auto sessao = db::Session::trusted(planta, QStringLiteral("DEMO"));
  // Both processes start together on a marker file.
  const QString marca = qEnvironmentVariable("PF_MARCA");
  while (!QFile::exists(marca)) QThread::msleep(1);
  // Both processes go through the same list in the same order, so they compete for the same
  // pallets.
  for (const QString& p : qEnvironmentVariable("PF_PALLETS").split(',')) {
    // The line is printed on a true result alone, so it states which process did the closing. The
    // 3 is the address the parent later looks for in the rows.
    if (station::pallet::concluir(sessao->connection(), p.toDouble(), 3, QVariant())) std::printf("FECHOU %s\n", qPrintable(p));
  }
  std::fflush(stdout);
}

TEST_F(Pallets, DuasEstacoesFechamCadaPalletUmaSoVez) {
  constexpr int Quantos = 40;
  QStringList ids;
  for (int i = 0; i < Quantos; ++i) {
    const int id = 880000 + i;
    // The pallets have no boxes; at this level closing depends on the stored state, and the
    // refusal of empty pallets belongs to the F4 key.
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SITUACAO, ID_ITEM_TABELA_PCP, ORIGEM) VALUES (%1, 'I', 21, 'P')")
            .arg(id));
    ids << QString::number(id);
  }
  QTemporaryDir pasta;
  const QString marca = pasta.filePath(QStringLiteral("vai"));
  std::vector<std::unique_ptr<QProcess>> filhos;
  for (int i = 0; i < 2; ++i) {
    auto f = std::make_unique<QProcess>();
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PF_PLANTA"), lib.plant.path());
    ambiente.insert(QStringLiteral("PF_PALLETS"), ids.join(','));
    ambiente.insert(QStringLiteral("PF_MARCA"), marca);
    f->setProcessEnvironment(ambiente);
    // The filter limits the child to the one test that closes pallets; without it, each child
    // would run the whole suite.
    f->start(programa(), {QStringLiteral("--gtest_filter=PalletConcorrenciaFilho.Fecha")});
    ASSERT_TRUE(f->waitForStarted(10000));
    filhos.push_back(std::move(f));
  }
  // Gives both children time to open their sessions and reach the wait for the marker. Creating
  // the empty file then releases them at nearly the same moment.
  QThread::msleep(300);
  QFile(marca).open(QIODevice::WriteOnly);
  std::map<QString, int> fechados;
  for (auto& f : filhos) {
    ASSERT_TRUE(f->waitForFinished(120000));
    const QByteArray saida = f->readAllStandardOutput();
    ASSERT_EQ(f->exitCode(), 0) << saida.toStdString() << f->readAllStandardError().toStdString();
    // The output also holds googletest's own lines, which are passed over. From "FECHOU 880007"
    // the text after the seventh character is the id, and its count goes up by one for each
    // process that claims it.
    for (const QByteArray& l : saida.split('\n'))
      if (l.startsWith("FECHOU ")) ++fechados[QString::fromLatin1(l.mid(7).trimmed())];
  }
  // The size of the map shows that no pallet was left out, and the counts that none was claimed by
  // both. The query then confirms the stored state and address of all 40, independently of what
  // the children printed.
  ASSERT_EQ(static_cast<int>(fechados.size()), Quantos) << "every pallet closed by one of the stations";
  for (const auto& [id, vezes] : fechados) EXPECT_EQ(vezes, 1) << "pallet " << id.toStdString() << " closed twice";
  EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral(
                "SELECT COUNT(1) FROM ZENTA_PCP.PALLET WHERE ID_PALLET >= 880000 AND SITUACAO = 'C'"
                " AND ID_ENDERECO_ALMOXARIFADO = 3"))),
            Quantos);
}
