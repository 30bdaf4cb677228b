// Production lots and slaughter lots on the offal line (product 2002, item 22 of order 2; lot
// 2402 of origin M, operation PR, checking pieces 4 to 6) and on the deboning line.
#include "station/pallets/estacao_producao.h"
#include "support/network_printer.h"
#include "host/login_liberacao.h"
#include "station/tela/pesagem_impressao.h"
#include "lookup/lookup_dialog.h"
#include "platform/ui/query_model.h"
#include "station/lotes/altera_lote.h"
#include "station/lotes/lotes_producao.h"
#include "station/lotes/paineis_lote.h"
#include "support/modal_script.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace station_test;
using station::TF_ImpressaoEtiquetasAlteraLote;
using testing_support::ModalScript;

namespace {

// Adds two lots with the same origin and operation as the offal line's 2402, of which only 2460 is
// linked to user DEMO, so tests can tell a permitted lot from a refused one. The accessors below
// go through tela and return references into the open screen, so use them only after a helper such
// as produto2002 has opened it, and do not keep them after tela is reset.
class Lotes : public EstacaoProducao {
 protected:
  void SetUp() override {
    // A second lot of the offal origin the demo user may choose.
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, DESCRICAO,"
                       " ORIGEM, OPERACAO, VALIDA_PESO, VALIDA_QTDE_PECA) VALUES (60, 1, 2460, 'Miúdos - segunda câmara',"
                       " 'M', 'PR', 0, 0)"));
    // This link is what makes 2460 selectable for DEMO. Lot 2461 deliberately gets no such row;
    // adding one would defeat the tests that expect it to be refused or absent from the lookup.
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, USUARIO) VALUES (60, 'DEMO')"));
    // A lot of the origin that is not the demo user's.
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, DESCRICAO,"
                       " ORIGEM, OPERACAO) VALUES (61, 1, 2461, 'Miúdos - outro usuário', 'M', 'PR')"));
  }
  station::LotesProducao& lotes() { return tela->lotes(); }
  station::PainelLoteAbate& painelLoteAbate() { return tela->lotes().painelLoteAbate(); }
  station::PainelResumoLote& painelResumoLote() { return tela->lotes().painelResumoLote(); }
  // The lot-change form: types the number and presses OK.
  static ModalScript::Action digitarLote(const QString& numero, bool definitivo = false) {
    // Captured by value because the action runs later, when the form opens, and by then the string
    // passed as numero may be gone.
    return [numero, definitivo](QWidget* w) {
      auto* f = qobject_cast<TF_ImpressaoEtiquetasAlteraLote*>(w);
      // A fatal assertion inside an action returns from the lambda only, not from the test; the
      // class name in the message tells which window opened instead.
      ASSERT_NE(f, nullptr) << w->metaObject()->className();
      f->Edit1->setText(numero);
      f->CheckBox1->setChecked(definitivo);
      f->SpeedButton2->click();
    };
  }
};

}  // namespace

// Entering the product alone picks the lot. The state must match the lot's own row, and the
// colours mark it as automatic, in contrast to the red of a lot chosen by the operator.
TEST_F(Lotes, LoteAutomaticoAzulComParametros) {
  produto2002();
  EXPECT_EQ(tela->Label22->text(), QStringLiteral("2402"));
  EXPECT_EQ(tela->Label16->text(), QStringLiteral("Miúdos - produção"));
  // The state holds the row's ID_PARAMETRO_LOTE (2), while the label shows NUMERO_LOTE (2402). The
  // same pairing is 60 and 2460 for the second lot.
  EXPECT_EQ(tela->estado.parametro_lote, 2);
  EXPECT_TRUE(tela->estado.valida_qtde_peca);
  EXPECT_TRUE(tela->estado.validaPesoMinimoMaximo);
  EXPECT_EQ(tela->estado.operacao_lote, QStringLiteral("PR"));
  EXPECT_TRUE(tela->Label22->styleSheet().contains(QStringLiteral("blue")));
  EXPECT_TRUE(tela->B_Lote->styleSheet().contains(QStringLiteral("navy")));
}

TEST_F(Lotes, SemLoteParaOUsuarioLimpaONumero) {
  // Removed before the screen opens, so neither of the two lookups that follow can find a lot for
  // the user.
  sql(QStringLiteral("DELETE FROM ZENTA_PCP.PARAMETRO_LOTE_USUARIO WHERE USUARIO = 'DEMO'"));
  abrir(102);
  // At production start and at the lot lookup that ends the product's entry.
  for (int i = 0; i < 2; ++i)
    prompter.expectStationMessage(
        QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem permissão "
                       "para o mesmo!"),
        1);
  // The first of the two expected messages belongs to this call and the second to the product
  // entry, so both expectations have to be queued beforehand.
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  EXPECT_TRUE(tela->Label22->text().isEmpty());
}

TEST_F(Lotes, LoteZeroOuVazioNaoCarregaNada) {
  produto2002();
  for (const char* numero : {"0", ""}) {
    // 99 is a marker that no lot in these tests uses. If it is still there after the call,
    // CarregaParametroLote returned without touching the state; a reset to 0 would also be caught.
    tela->estado.parametro_lote = 99;
    tela->Label22->setText(QString::fromLatin1(numero));
    lotes().CarregaParametroLote();
    EXPECT_EQ(tela->estado.parametro_lote, 99) << numero;
  }
  // A number that is neither blank nor zero but matches no lot takes the other path and is
  // reported to the operator.
  tela->Label22->setText(QStringLiteral("9999"));
  prompter.expectStationMessage(QStringLiteral("Lote inválido!"), 1);
  lotes().CarregaParametroLote();
}

TEST_F(Lotes, TrocaTemporariaFicaVermelhaEVoltaAoAutomatico) {
  produto2002();
  ModalScript modais;
  // The answer is queued before the key press because the form is modal: tecla comes back only
  // after the form has closed.
  modais.then(digitarLote(QStringLiteral("2460")));
  tecla(Qt::Key_F9, Qt::AltModifier);
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_TRUE(tela->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
  EXPECT_EQ(tela->Label22->text(), QStringLiteral("2460"));
  EXPECT_EQ(tela->estado.parametro_lote, 60);
  // The piece check follows the lot. 2460 was inserted with VALIDA_QTDE_PECA 0, so the true value
  // loaded from lot 2402 has to be replaced, not kept.
  EXPECT_FALSE(tela->estado.valida_qtde_peca);
  EXPECT_EQ(tela->B_Lote->text(), QStringLiteral("<F9>&Voltar Lote"));
  EXPECT_TRUE(tela->Label22->styleSheet().contains(QStringLiteral("red")));
  // Weighing must be active again once the form has closed, or the station would take no more
  // boxes after a lot change.
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  // The operator's lot survives the lot lookups after each box and product.
  lotes().BuscaLote();
  EXPECT_EQ(tela->Label22->text(), QStringLiteral("2460"));
  // Pressed again: back to the automatic lot.
  tecla(Qt::Key_F9, Qt::AltModifier);
  // With an operator lot in force the same key opens no form: it clears the flag and looks up the
  // automatic lot. No second modal action is queued for it.
  EXPECT_FALSE(tela->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
  EXPECT_EQ(tela->Label22->text(), QStringLiteral("2402"));
  EXPECT_EQ(tela->B_Lote->text(), QStringLiteral("<F9>&Lote"));
  EXPECT_TRUE(tela->Label22->styleSheet().contains(QStringLiteral("blue")));
}

TEST_F(Lotes, LoteDeOutroUsuarioMantemOFormularioAberto) {
  produto2002();
  ModalScript modais;
  modais.then([&](QWidget* w) {
    auto* f = qobject_cast<TF_ImpressaoEtiquetasAlteraLote*>(w);
    ASSERT_NE(f, nullptr);
    f->Edit1->setText(QStringLiteral("2461"));
    // This click raises the message registered further down, before the key is pressed. The form
    // stays open, so the script has to cancel it itself; otherwise the modal form would never
    // return to the test.
    f->SpeedButton2->click();
    EXPECT_TRUE(f->isVisible()) << "OK does not close the form on an invalid lot";
    f->SpeedButton1->click();
  });
  prompter.expectStationMessage(QStringLiteral("Lote inválido ou não permitido para o usuário!"), 1);
  tecla(Qt::Key_F9, Qt::AltModifier);
  // After a refused number and a cancel nothing may have changed: no operator lot, the label still
  // at 2402 and weighing active.
  EXPECT_FALSE(tela->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
  EXPECT_EQ(tela->Label22->text(), QStringLiteral("2402"));
  EXPECT_TRUE(tela->estado.pesagemAtiva);
}

TEST_F(Lotes, F3NoFormularioEscolheEntreOsLotesDoUsuario) {
  produto2002();
  ModalScript modais;
  modais.then([&](QWidget* w) {
    auto* f = qobject_cast<TF_ImpressaoEtiquetasAlteraLote*>(w);
    ASSERT_NE(f, nullptr);
    // The click opens the lookup inside this action, and the second queued action answers it
    // before click returns. That is why the checks below already see the chosen lot, and why the
    // two actions are queued in this order.
    f->SpeedButton3->click();
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("2460"));
    EXPECT_EQ(f->Label16->text(), QStringLiteral("Miúdos - segunda câmara"));
    f->SpeedButton2->click();
  });
  modais.then<lookup::TF_PesquisaGlobal5>([&](lookup::TF_PesquisaGlobal5* d) {
    QStringList numeros;
    // Stays -1 when 2460 is not listed. The assertion before the selection then stops the action
    // instead of selecting an invalid row.
    int linha = -1;
    for (int r = 0; r < d->model()->rowCount(); ++r) {
      numeros << d->model()->index(r, 0).data().toString();
      if (numeros.back() == QLatin1String("2460")) linha = r;
    }
    EXPECT_TRUE(numeros.contains(QStringLiteral("2402")));
    // 2461 shares origin and operation with the lots that are offered and differs by the missing
    // user link, so its absence shows that the user filter works.
    EXPECT_FALSE(numeros.contains(QStringLiteral("2461"))) << "another user's lot";
    EXPECT_FALSE(numeros.contains(QStringLiteral("2401"))) << "another origin's lot";
    ASSERT_GE(linha, 0);
    d->DBGrid1->setCurrentIndex(d->model()->index(linha, 0));
    d->B_OK->click();
  });
  tecla(Qt::Key_F9, Qt::AltModifier);
  EXPECT_TRUE(modais.finished());
  EXPECT_EQ(tela->Label22->text(), QStringLiteral("2460"));
  EXPECT_TRUE(tela->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
}

TEST_F(Lotes, AlterarDefinitivoGravaNoItemDaOrdem) {
  produto2002();
  ModalScript modais;
  modais.then(digitarLote(QStringLiteral("2460"), true));
  tecla(Qt::Key_F9, Qt::AltModifier);
  EXPECT_FALSE(tela->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario) << "a definitive change is no operator lot";
  // Read from the order item itself, since a definitive change is meant to last beyond this
  // screen. The item stores the lot's id, 60, not its number 2460.
  EXPECT_EQ(db::toInteger(conexao().selectValue(
                QStringLiteral("SELECT ID_PARAMETRO_LOTE FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 22"))),
            60);
  // The button does not switch to its go-back caption, because there is no temporary lot to go
  // back from.
  EXPECT_EQ(tela->B_Lote->text(), QStringLiteral("<Alt+F9>&Lote"));
}

// One row sets the rights of the worker and of the releasing user, says how the release login is
// answered and gives the expected outcome. The name becomes part of the test name, so it must be
// unique and made of letters and digits.
struct CasoPermissao {
  const char* nome;
  int permite;
  int solicitaSenha;
  const char* liberador;   // user of the release login; null: no release
  // False cancels the release login instead of filling it in. Read only when liberador is set.
  bool liberaConecta;
  int liberadorPermite;
  // Serves twice: it queues the answer for the lot form and is also the expected operator-lot flag
  // at the end, because that answer always makes a temporary change.
  bool abreFormulario;
  const char* recusa;      // refusal panel, null when none
};

class LotesPermissao : public Lotes, public ::testing::WithParamInterface<CasoPermissao> {};

TEST_P(LotesPermissao, DireitosDoFuncionarioELiberacao) {
  const auto& c = GetParam();
  sql(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET PERMITE_ALTERAR_LOTE_IMP_EQTA = %1, SOLICITA_SENHA_ALTERA_LOTE = %2"
                     " WHERE USERNAME = 'DEMO'")
          .arg(c.permite)
          .arg(c.solicitaSenha));
  // TENDAL's right is written in every case, also when no release is asked for, so the outcome
  // never depends on what the plant data holds for that user.
  sql(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET PERMITE_ALTERAR_LOTE_IMP_EQTA = %1 WHERE USERNAME = 'TENDAL'")
          .arg(c.liberadorPermite));
  produto2002();
  ModalScript modais;
  // The release login comes before the lot form, so its action is queued first. In
  // LiberadorSemPermissao the worker has the right but needs a release, TENDAL logs in without the
  // right, and the refusal takes the place of the form.
  if (c.liberador) {
    const QString usuario = QString::fromLatin1(c.liberador);
    const bool conecta = c.liberaConecta;
    // The values are copied into the action because these locals end with the block, before the
    // key press that runs it.
    modais.then([usuario, conecta](QWidget* w) {
      auto* l = qobject_cast<host::TF_LoginLiberacaoPesagemDesossa*>(w);
      ASSERT_NE(l, nullptr) << w->metaObject()->className();
      if (!conecta) {
        l->SpeedButton1->click();
        return;
      }
      l->Edit1->setText(usuario);
      l->Edit2->setText(QString::fromLatin1(testing_support::TestPlant::DemoPassword));
      l->SpeedButton2->click();
    });
  }
  if (c.abreFormulario) modais.then(digitarLote(QStringLiteral("2460")));
  if (c.recusa) prompter.expectStationMessage(QString::fromUtf8(c.recusa), 1);
  tecla(Qt::Key_F9, Qt::AltModifier);
  // Fails when a queued form did not appear, for example when the release login was skipped and
  // the lot form opened at once.
  EXPECT_TRUE(modais.finished());
  EXPECT_EQ(tela->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario, c.abreFormulario);
}

// The refusal names the user whose right was decisive: DEMO when the worker lacks it, TENDAL when
// the release does. A cancelled login ends the change without a message, even though TENDAL has
// the right.
INSTANTIATE_TEST_SUITE_P(
    Casos, LotesPermissao,
    ::testing::Values(
        CasoPermissao{"SemPermissao", 0, 0, nullptr, false, 0, false, "O usuário \"DEMO\" não possui permissão para alterar o lote!"},
        CasoPermissao{"PermitidoSemSenha", 1, 0, nullptr, false, 0, true, nullptr},
        CasoPermissao{"LiberacaoCancelada", 1, 1, "TENDAL", false, 1, false, nullptr},
        CasoPermissao{"LiberadorComPermissao", 1, 1, "TENDAL", true, 1, true, nullptr},
        CasoPermissao{"LiberadorSemPermissao", 1, 1, "TENDAL", true, 0, false,
                      "O usuário \"TENDAL\" não possui permissão para alterar o lote!"}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- Piece range

struct CasoPecas {
  const char* nome;
  int pecas;
  // False switches off the piece check on the lot itself; the item's range of 4 to 6 stays
  // configured.
  bool validaLote;
  bool recusa;
};

class LotesPecas : public Lotes, public ::testing::WithParamInterface<CasoPecas> {};

TEST_P(LotesPecas, FaixaDePecasInclusivaEZeroSempreAceito) {
  const auto& c = GetParam();
  // Has to come before produto2002, because the product's entry loads the lot's check into the
  // screen's state; a later update would not reach this test.
  if (!c.validaLote) sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_LOTE SET VALIDA_QTDE_PECA = 0 WHERE ID_PARAMETRO_LOTE = 2"));
  produto2002();
  tela->AdrockSpinEdit1->setValue(c.pecas);
  // Switched off by hand so that the exit handler's effect shows: an accepted count turns weighing
  // on, a refused one leaves it off and keeps the focus in the field.
  tela->estado.pesagemAtiva = false;
  if (c.recusa)
    prompter.expectStationMessage(
        QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação de Produção - "
                       "Detalhes Programação de Produção - Aba - Produtos a Produzir (4 a 6) !"),
        1);
  lotes().AdrockSpinEdit1Exit();
  EXPECT_EQ(tela->estado.pesagemAtiva, !c.recusa);
  if (c.recusa) EXPECT_TRUE(tela->AdrockSpinEdit1->hasFocus());
  const auto& mostrados = prompter.shown();
  if (c.recusa) {
    ASSERT_FALSE(mostrados.empty());
    // value_or(0) makes a message without its own font size fail the comparison instead of reading
    // an empty optional.
    EXPECT_EQ(mostrados.back().station.panelFontSize.value_or(0), 13);
  }
}

// Both ends are covered from each side: 4 and 6 pass, 3 and 7 are refused. 0 passes although it
// lies below the range, and 9 passes because the lot does not check pieces.
INSTANTIATE_TEST_SUITE_P(Casos, LotesPecas,
                         ::testing::Values(CasoPecas{"Minimo", 4, true, false}, CasoPecas{"Maximo", 6, true, false},
                                           CasoPecas{"Zero", 0, true, false}, CasoPecas{"AbaixoDoMinimo", 3, true, true},
                                           CasoPecas{"AcimaDoMaximo", 7, true, true},
                                           CasoPecas{"ForaSemValidacaoDoLote", 9, false, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- Slaughter lots (deboning line: order 1 has slaughter lots 1 and 2 as raw material)

namespace {

// Prepares order 1 so that sequence 2 is ambiguous: lot id 40 joins the lots the order already
// has. Tests that enter sequence 2 on this order therefore expect id 40 and would change meaning
// without these rows.
class LotesAbate : public Lotes {
 protected:
  void SetUp() override {
    // The base rows come first, so tests here have the offal lots as well as the slaughter lots.
    Lotes::SetUp();
    sql(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET LOTE_ABATE_ETIQUETA = 1 WHERE ID_TABELA_PCP = 1"));
    // A second lot with sequence 2 (the higher lot number wins) and a lot outside the order.
    sql(QStringLiteral("INSERT INTO ZENTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, CODIGO_EMPRESA, NUMERO_LOTE, SEQUENCIA, DATA_ABATE)"
                       " VALUES (40, 1, 5090, 2, SYSDATE)"));
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.ORDEM_PRODUCAO_LOTE (ID_ORDEM_PRODUCAO_LOTE, ID_ORDEM_PRODUCAO, ID_LOTE_ABATE,"
                       " QUANTIDADE_PECA) VALUES (40, 1, 40, 10)"));
  }
  void produto1001() { produzir(101, QStringLiteral("1001")); }
};

}  // namespace

TEST_F(LotesAbate, PainelAparecePeloProdutoEPeloDestino) {
  produto1001();
  EXPECT_TRUE(painelLoteAbate().isVisible());
  EXPECT_TRUE(painelResumoLote().isVisible());
  EXPECT_TRUE(tela->AdrockSpinEdit1->isReadOnly()) << "the grid owns the piece count";
  // The line asks for the destination check: the sales order's destination prints no lots.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET LOTE_ABATE_ETIQUETA_OP_DESTINO = 1 WHERE ID_LINHA_PRODUCAO = 101"));
  sql(QStringLiteral("UPDATE ZENTA_PEC.DESTINO_ABATE SET LOTE_ABATE_TESTEIRA = 0 WHERE ID_DESTINO_ABATE = 1"));
  // The line was changed by SQL behind the open query. Reopening reads the new values, and the
  // line is selected again before the rule is evaluated; without this the rule would work on the
  // old row.
  tela->sessao().Q_Linha().close();
  tela->sessao().Q_Linha().open();
  tela->sessao().selecionarLinha(101);
  lotes().regraPainelLoteAbate();
  EXPECT_FALSE(painelLoteAbate().isVisible());
}

// While the slaughter lots are typed the weights and tares cannot be changed, neither by the
// operator nor by the scale; the confirmation (F5) gives them back.
TEST_F(LotesAbate, PesosETarasSomenteLeituraEnquantoOsLotesSaoDigitados) {
  produto1001();
  tela->cmbRecipienteIndustrial->addItem(QStringLiteral("Caixa plástica"));
  // The combo must start out enabled, otherwise finding it disabled later would prove nothing.
  tela->cmbRecipienteIndustrial->setEnabled(true);
  // Types the standard weight as the operator does: everything selected, then the digits (the
  // field is not left, so that nothing reacts to the new value).
  auto editaveis = [&](double padrao) {
    // Keystrokes are used because setValue changes a spin box even when it is read-only. The
    // number is formatted in the field's own locale so that the decimal separator is accepted.
    tela->ndtPesoPadrao->setFocus();
    tela->ndtPesoPadrao->selectAll();
    QTest::keyClicks(tela->ndtPesoPadrao, tela->ndtPesoPadrao->locale().toString(padrao, 'f', 3));
    return tela->ndtPesoPadrao->value() == padrao && !tela->edtVaras->isReadOnly() &&
           tela->cmbRecipienteIndustrial->isEnabled();
  };
  // Shows that the check can succeed while nothing is locked, which gives the later false results
  // their meaning. It also leaves 21.5 in the field for the comparison further down.
  ASSERT_TRUE(editaveis(21.5));
  pesoEstavel(21.0);
  const QString bruto = tela->lblPesoBruto->text();
  ASSERT_EQ(bruto, QStringLiteral("21.000"));

  // F3 from the piece field, where the product entry leaves the focus: into the slaughter-lot
  // group (leaving the piece field does not resume weighing).
  tela->AdrockSpinEdit1->setFocus();
  ASSERT_TRUE(tela->AdrockSpinEdit1->hasFocus());
  tecla(Qt::Key_F3);
  ASSERT_TRUE(painelLoteAbate().gridLoteAbate->hasFocus());
  EXPECT_TRUE(lotes().digitandoLotesAbate());
  EXPECT_FALSE(tela->estado.pesagemAtiva);
  EXPECT_TRUE(painelLoteAbate().b_confirmaLote->isEnabled());
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  EXPECT_FALSE(editaveis(30.0));
  // The false above could come from the rods field or the combo alone; the unchanged 21.5 shows
  // that the typed 30 did not get into the standard weight.
  EXPECT_DOUBLE_EQ(tela->ndtPesoPadrao->value(), 21.5);
  EXPECT_TRUE(tela->edtVaras->isReadOnly());
  EXPECT_FALSE(tela->cmbRecipienteIndustrial->isEnabled());
  pesoEstavel(25.0);
  EXPECT_EQ(tela->lblPesoBruto->text(), bruto) << "the scale is not read meanwhile";

  // At least one lot with pieces is needed here, since confirming an empty grid is refused and the
  // fields would stay locked.
  ASSERT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("1"), QStringLiteral("3")));
  tecla(Qt::Key_F5);   // "Confirma (F5)"
  EXPECT_TRUE(lotes().lotesConfirmados());
  EXPECT_FALSE(lotes().digitandoLotesAbate());
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  EXPECT_FALSE(painelLoteAbate().b_confirmaLote->isEnabled());
  EXPECT_TRUE(editaveis(30.0));
  pesoEstavel(25.0);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("25.000"));

  // Typing lots again, then the product no longer carries them: the panel goes, the weights are
  // the operator's again.
  tecla(Qt::Key_F3);
  ASSERT_TRUE(lotes().digitandoLotesAbate());
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET LOTE_ABATE_ETIQUETA_OP_DESTINO = 1 WHERE ID_LINHA_PRODUCAO = 101"));
  sql(QStringLiteral("UPDATE ZENTA_PEC.DESTINO_ABATE SET LOTE_ABATE_TESTEIRA = 0"));
  tela->sessao().Q_Linha().close();
  tela->sessao().Q_Linha().open();
  tela->sessao().selecionarLinha(101);
  lotes().regraPainelLoteAbate();
  ASSERT_FALSE(painelLoteAbate().isVisible());
  // The typing state must end with the panel. The confirm button belongs to that panel, so a state
  // left on would keep the weights locked with no button in sight to release them.
  EXPECT_FALSE(lotes().digitandoLotesAbate());
  EXPECT_TRUE(editaveis(12.0));
}

TEST_F(LotesAbate, LoteForaDaMateriaPrimaDaOrdemEPecasZeradas) {
  produto1001();
  prompter.expectStandardMessage(QStringLiteral("Lote de Abate 3 não informado na Matéria-Prima da OP!"));
  // Sequence 3 is not among the order's raw material, so the call returns false and the row gets
  // no lot id.
  EXPECT_FALSE(lotes().informarLoteAbate(0, QStringLiteral("3"), QStringLiteral("5")));
  EXPECT_FALSE(lotes().idLoteAbate(0).isValid());
  prompter.expectStandardMessage(QStringLiteral("É necessário Informar a Quantidade de Peças!"));
  EXPECT_FALSE(lotes().informarLoteAbate(0, QStringLiteral("1"), QStringLiteral("-2")));
  // The same sequence twice among the raw material: the highest lot number.
  EXPECT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("2"), QStringLiteral("4")));
  // Sequence 2 matches more than one lot of the order; id 40 wins because its lot number, 5090, is
  // the highest.
  EXPECT_EQ(db::toInteger(lotes().idLoteAbate(0)), 40);
  EXPECT_TRUE(lotes().informarLoteAbate(1, QStringLiteral("1"), QStringLiteral("3")));
  EXPECT_EQ(db::toInteger(lotes().idLoteAbate(1)), 1);
  // 4 pieces in row 0 plus 3 in row 1. The refused attempts before them, 5 and -2 pieces, left
  // nothing in the total.
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 7);
}

TEST_F(LotesAbate, EditarPecasDeUmaLinhaRecontaOTotal) {
  produto1001();
  ASSERT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("1"), QStringLiteral("10")));
  ASSERT_TRUE(lotes().informarLoteAbate(1, QStringLiteral("2"), QStringLiteral("20")));
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 30);
  // Entering row 0 again replaces its pieces instead of adding to them: 10 + 20 = 30 becomes 12 +
  // 20 = 32.
  ASSERT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("1"), QStringLiteral("12")));
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 32);
  painelLoteAbate().gridLoteAbate->setFocus();
  painelLoteAbate().gridLoteAbate->setCurrentCell(1, 0);
  // Ctrl+Delete removes the row of the current cell, here row 1 with its 20 pieces, and the total
  // falls back to the 12 of the remaining row.
  lotes().navegarGradeLote(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(lotes().linhasLoteAbate(), 1);
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 12);
}

TEST_F(LotesAbate, ConfirmarGradeVaziaRecusaEACaixaExigeOsLotes) {
  produto1001();
  prompter.expectStandardMessage(QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"));
  lotes().b_confirmaLoteClick();
  EXPECT_FALSE(lotes().lotesConfirmados());
  prompter.expectStandardMessage(QStringLiteral("É necessário confirmar os Lotes <F3> "));
  // Asked before a box is made. It returns false and tells the operator to confirm while the grid
  // has not been confirmed.
  EXPECT_FALSE(lotes().lotesAbateProntos());
}

TEST_F(LotesAbate, LotesVaoParaARegistroDaCaixaEF3CopiaOsDaCaixaAnterior) {
  produto1001();
  lotes().entrarGrupoLoteAbate();
  EXPECT_TRUE(painelLoteAbate().b_confirmaLote->isEnabled());
  EXPECT_FALSE(tela->estado.pesagemAtiva);
  ASSERT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("1"), QStringLiteral("3")));
  // Zero pieces are accepted on entry, unlike a negative count, and do not block the confirmation.
  // The row is dropped only when lotesAbateProntos prepares the box, which leaves one of the two.
  ASSERT_TRUE(lotes().informarLoteAbate(1, QStringLiteral("2"), QStringLiteral("0")));
  lotes().b_confirmaLoteClick();
  EXPECT_TRUE(lotes().lotesConfirmados());
  EXPECT_FALSE(painelLoteAbate().b_confirmaLote->isEnabled());
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  ASSERT_TRUE(lotes().lotesAbateProntos());
  EXPECT_EQ(lotes().linhasLoteAbate(), 1) << "rows without pieces leave before the box";
  labels::TEtiqueta e;
  // Hands the rows over to the label and empties the grid, so a second call for the same box would
  // find nothing to pass on.
  lotes().lotesAbateEtiqueta(e);
  ASSERT_EQ(e.listaLoteAbate.size(), 1u);
  EXPECT_EQ(db::toInteger(e.listaLoteAbate[0].idLoteAbate), 1);
  EXPECT_EQ(db::toInteger(e.listaLoteAbate[0].quantidadePeca), 3);
  EXPECT_EQ(lotes().linhasLoteAbate(), 0) << "the rows went with the box";

  // The box as the label job stores it, then F3 on the empty grid brings its lots back.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, ID_TABELA_PCP,"
                     " ID_ITEM_TABELA_PCP) VALUES (950001, 'X1', 1, 20, 1, 11)"));
  // The lots are stored with id 40 first. The copy is expected in that order, and the piece field
  // becomes 5 + 2 = 7.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE (ID_LOTE_ENTRADA_LOTE_ABATE, ID_LOTE_ENTRADA, ID_LOTE_ABATE,"
                     " QUANTIDADE_PECA) VALUES (1, 950001, 40, 5), (2, 950001, 1, 2)"));
  tecla(Qt::Key_F3);
  ASSERT_EQ(lotes().linhasLoteAbate(), 2);
  EXPECT_EQ(db::toInteger(lotes().idLoteAbate(0)), 40);
  EXPECT_EQ(db::toInteger(lotes().idLoteAbate(1)), 1);
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 7);
  // On a grid with rows F3 only moves the focus.
  tecla(Qt::Key_F3);
  EXPECT_EQ(lotes().linhasLoteAbate(), 2);
}

TEST_F(LotesAbate, OJobDeEtiquetaGravaOsLotesDaCaixa) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal jobs(*this, semPausa());
  produto1001();
  lotes().entrarGrupoLoteAbate();
  ASSERT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("1"), QStringLiteral("3")));
  ASSERT_TRUE(lotes().informarLoteAbate(1, QStringLiteral("2"), QStringLiteral("1")));
  lotes().b_confirmaLoteClick();
  ASSERT_EQ(tela->AdrockSpinEdit1->value(), 4);
  passagem(20.0);
  // The job records the box and its lots, so the tables are read only after it has ended.
  ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  ASSERT_TRUE(etiquetasRecebidas(impressora.sink, 1));
  // Sorted by lot id, so the checks by position do not depend on the order in which the job
  // inserted the rows.
  const db::Rows r = conexao().select(QStringLiteral(
      "SELECT LELA.ID_LOTE_ABATE, LELA.QUANTIDADE_PECA FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE LELA"
      " JOIN ZENTA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = LELA.ID_LOTE_ENTRADA"
      " WHERE LE.NOME_TERMINAL = 'DEMO-STATION' ORDER BY LELA.ID_LOTE_ABATE"));
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(db::toInteger(r.rows[0][0]), 1);
  EXPECT_EQ(db::toInteger(r.rows[0][1]), 3);
  EXPECT_EQ(db::toInteger(r.rows[1][0]), 40) << "sequence 2 resolved to the highest lot number";
  EXPECT_EQ(db::toInteger(r.rows[1][1]), 1);
  EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral(
                "SELECT QUANTIDADE FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'DEMO-STATION'"))),
            4)
      << "the box's pieces are the grid's total";
  // The rows went with the box, and the piece field, their total, with them; F3 brings the
  // box's lots back for the next box.
  EXPECT_EQ(lotes().linhasLoteAbate(), 0);
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 0);
  EXPECT_TRUE(tela->AdrockSpinEdit1->isReadOnly());
  tecla(Qt::Key_F3);
  EXPECT_EQ(lotes().linhasLoteAbate(), 2);
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 4);
}

namespace {

// Types a cell of the slaughter-lot grid as the grid's editor commits it.
void digitarNaGrade(QTableWidget* g, int linha, int coluna, const QString& texto) {
  while (g->rowCount() <= linha) g->insertRow(g->rowCount());
  // The cell is made current before its text changes, as it would be while an operator edits it.
  g->setCurrentCell(linha, coluna);
  // An existing item is changed in place; a blank cell gets a new one, which the table then owns.
  if (QTableWidgetItem* i = g->item(linha, coluna)) i->setText(texto);
  else g->setItem(linha, coluna, new QTableWidgetItem(texto));
}

struct CasoDigitado {
  const char* sequencia;
  const char* pecas;
  // A key, not the text itself: null stands for the unknown-lot message, "pecas" for the missing
  // count and "inteiras" for pieces that are not a whole number.
  const char* mensagem;
};

}  // namespace

TEST_F(LotesAbate, SequenciaEPecasSoEmNumerosInteiros) {
  produto1001();
  lotes().entrarGrupoLoteAbate();
  QTableWidget* g = painelLoteAbate().gridLoteAbate;
  const QString lote = QStringLiteral("Lote de Abate %1 não informado na Matéria-Prima da OP!");
  // Pieces that are not a whole number say so; a whole number that is not a count asks for one.
  const QString pecas = QStringLiteral("É necessário Informar a Quantidade de Peças!");
  const QString inteiras = QStringLiteral("A Quantidade de Peças deve ser um número inteiro!");
  const CasoDigitado casos[] = {
      {"x", "3", nullptr},     {"1a", "3", nullptr},     {"1,0", "3", nullptr},  {"0", "3", nullptr},
      {"1", "2.5", "inteiras"}, {"1", "3x", "inteiras"}, {"1", "-1", "pecas"},
  };
  for (const CasoDigitado& c : casos) {
    SCOPED_TRACE(std::string(c.sequencia) + " / " + c.pecas);
    // Registered before the cells are typed, because the message appears while they are being
    // filled in.
    prompter.expectStandardMessage(!c.mensagem                             ? lote.arg(QString::fromLatin1(c.sequencia))
                                   : QLatin1String(c.mensagem) == "pecas" ? pecas
                                                                           : inteiras);
    digitarNaGrade(g, 0, 0, QString::fromLatin1(c.sequencia));
    digitarNaGrade(g, 0, 1, QString::fromLatin1(c.pecas));
    EXPECT_FALSE(lotes().idLoteAbate(0).isValid()) << "no lot is linked to a mistyped row";
    // The total depends on the pieces alone: with a bad sequence and 3 valid pieces it is 3, while
    // pieces that are refused count as 0.
    EXPECT_EQ(tela->AdrockSpinEdit1->value(), c.mensagem ? 0 : 3);
    g->setFocus();
    g->setCurrentCell(0, 0);
    // Each case removes its row, so the next one starts from an empty grid and no earlier lot or
    // total can carry over.
    lotes().navegarGradeLote(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(lotes().linhasLoteAbate(), 0);
  }
  EXPECT_TRUE(prompter.allShown());
  // Blanks around a whole number are no typing fault; the label gets the pieces the total counts.
  digitarNaGrade(g, 0, 0, QStringLiteral(" 2 "));
  digitarNaGrade(g, 0, 1, QStringLiteral("4 "));
  EXPECT_EQ(db::toInteger(lotes().idLoteAbate(0)), 40);
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 4);
  labels::TEtiqueta e;
  lotes().lotesAbateEtiqueta(e);
  ASSERT_EQ(e.listaLoteAbate.size(), 1u);
  EXPECT_EQ(e.listaLoteAbate[0].quantidadePeca.toDouble(), 4.0);
}

TEST_F(LotesAbate, UmPesoQueOJobRecusaNaoApagaOsLotesDaCaixa) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal jobs(*this, semPausa());
  produto1001();
  lotes().entrarGrupoLoteAbate();
  ASSERT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("1"), QStringLiteral("3")));
  lotes().b_confirmaLoteClick();
  // The label job refuses the weight (outside the product's limits): the box is not recorded.
  prompter.expectStandardMessage(QStringLiteral("Peso inválido!\rDeve estar entre"), test_support::Match::Contains);
  passagem(500.0);
  ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  EXPECT_TRUE(prompter.allShown());
  // The box weighed again goes with the lots typed for it.
  passagem(20.0);
  ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  ASSERT_TRUE(etiquetasRecebidas(impressora.sink, 1));
  const db::Rows r = conexao().select(QStringLiteral(
      "SELECT LELA.ID_LOTE_ABATE, LELA.QUANTIDADE_PECA FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE LELA"
      " JOIN ZENTA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = LELA.ID_LOTE_ENTRADA WHERE LE.NOME_TERMINAL = 'DEMO-STATION'"));
  // One row in all: the refused weight recorded no lots for this station, and the second box took
  // them once, not twice.
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(r.rows[0][0]), 1);
  EXPECT_EQ(db::toInteger(r.rows[0][1]), 3);
  EXPECT_EQ(lotes().linhasLoteAbate(), 0) << "the recorded box took them";
}

TEST_F(LotesAbate, AEtiquetaDaFilialSulTrazOLoteDeAbateDaCaixa) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal jobs(*this, semPausa());
  produzir(201, QStringLiteral("1003"));
  ASSERT_TRUE(painelLoteAbate().isVisible());
  lotes().entrarGrupoLoteAbate();
  // Sequence 2 gives lot 5002 on this line. The competing lot 5090 is attached only to order 1 by
  // the fixture.
  ASSERT_TRUE(lotes().informarLoteAbate(0, QStringLiteral("2"), QStringLiteral("4")));
  lotes().b_confirmaLoteClick();
  passagem(20.0);
  ASSERT_TRUE(jobs->aguardar(std::chrono::seconds(30)));
  ASSERT_TRUE(etiquetasRecebidas(impressora.sink, 1));
  EXPECT_EQ(etiquetasCom(impressora.sink, QByteArray("Lote abate: 5002")).size(), 1u);
}

TEST_F(Lotes, TrocaCanceladaDeixaOLoteEmVigorComoEstava) {
  produto2002();
  ModalScript modais;
  modais.then([&](QWidget* w) {
    auto* f = qobject_cast<TF_ImpressaoEtiquetasAlteraLote*>(w);
    ASSERT_NE(f, nullptr);
    f->activateWindow();
    f->Edit1->setFocus();
    QTest::keyClicks(f->Edit1, QStringLiteral("2460"));
    // Leaving the field (Tab) shows the lot it found.
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    // The event is sent straight to the field, so its leave handling runs without depending on how
    // the window system moves the focus.
    QCoreApplication::sendEvent(f->Edit1, &saida);
    EXPECT_EQ(f->Label16->text(), QStringLiteral("Miúdos - segunda câmara"));
    f->SpeedButton1->click();
  });
  tecla(Qt::Key_F9, Qt::AltModifier);
  ASSERT_TRUE(modais.finished());
  EXPECT_FALSE(tela->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
  EXPECT_EQ(tela->Label22->text(), QStringLiteral("2402"));
  EXPECT_EQ(tela->Label16->text(), QStringLiteral("Miúdos - produção"));
  // The form has already looked up and displayed 2460, so this checks that the lookup stayed in
  // the form. Lot 2460 has both checks at 0; had it leaked, the id would be 60 and the two flags
  // below false.
  EXPECT_EQ(tela->estado.parametro_lote, 2);
  EXPECT_TRUE(tela->estado.valida_qtde_peca);
  EXPECT_TRUE(tela->estado.validaPesoMinimoMaximo);
  // The next box is in the lot in force.
  passagem(10.0);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  // The label carries the lot's id, so 2 here means lot 2402.
  EXPECT_EQ(iniciador.etiquetas[0].idParametroLote, 2);
}
