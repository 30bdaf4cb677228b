// Second copy (F10) and last-label reprint (F8): the permission of the person who confirms, the
// limit of second copies, the last label of this workstation and origin, the record of a reprint.
#include "../estacao_fixture.h"
#include "host/verifica_senha.h"
#include "station/estorno/caixa_emitida.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/reimpressao/reimpressao_etiqueta.h"
#include "support/modal_script.h"
#include "support/test_plant.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace station_test;
using station::TF_ImpressaoEtiquetasDetalhe;
using test_support::Match;

namespace {

// Boxes are written straight into the database and the labels requested by the screen are
// collected in iniciador.etiquetas, so the tests examine the request rather than printed output.
// The helpers prepare boxes, earlier copies and permissions, and queue the answers to the password
// and detail dialogs. Those answers must be queued in the order the dialogs open, before the key
// is pressed. Some tests press F10 or F8, while others call the reprint object directly to check
// its choice of box, its label record or its refusals.
class Reimpressao : public EstacaoFixture {
 protected:
  // The defaults describe a box of programme 2, item 22, labelled at 08:00 on this workstation; a
  // test overrides just the property it is about. The returned id is what the label record and
  // later updates refer to.
  qint64 caixa(const QString& numero, const QDateTime& dataEtiqueta = QDateTime(QDate(2026, 12, 15), QTime(8, 0)),
               int tabela = 2, int item = 22, const QString& terminal = QStringLiteral("DEMO-STATION")) {
    const qint64 id = ++ultimoId_;
    gravarCaixa(id, numero, dataEtiqueta, tabela, item, terminal, 3);
    return id;
  }
  // Builds the history of a box already copied n times: n rows with reason 1, and the mark on the
  // entry set once. With n = 2 there are two rows and SEGUNDA_VIA is 1, not 2; with n = 0 the box
  // stays as never copied.
  void copias(qint64 id, int n) {
    for (int i = 0; i < n; ++i)
      conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA) VALUES (:ID, 1)"),
                        {{QStringLiteral("ID"), id}});
    if (n > 0)
      conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET SEGUNDA_VIA = 1 WHERE ID_LOTE_ENTRADA = :ID"),
                        {{QStringLiteral("ID"), id}});
  }
  // The column name is formatted into the text because a bind variable cannot stand for an
  // identifier. DECODE gives DEMO the first value and every other employee the second, so (0, 1)
  // denies DEMO and allows TENDAL along with the rest.
  void permissoes(const char* coluna, int demo, int tendal) {
    conexao().execute(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET %1 = DECODE(USERNAME, 'DEMO', :D, :T)").arg(QLatin1String(coluna)),
                      {{QStringLiteral("D"), demo}, {QStringLiteral("T"), tendal}});
  }
  void senha(const QString& usuario, const QString& esperadoNaCaixa = {}) {
    // Captures by value, since the dialog opens after this helper has returned and its reference
    // parameters may be gone by then.
    modais.then<host::TF_VerificaSenha>([=](host::TF_VerificaSenha* s) {
      // Has to run before the user name is overwritten; an empty expectation skips the check of
      // the name the dialog offers.
      if (!esperadoNaCaixa.isEmpty()) EXPECT_EQ(s->Usuario->text(), esperadoNaCaixa);
      s->Usuario->setText(usuario);
      s->Senha->setText(QString::fromLatin1(testing_support::TestPlant::DemoPassword));
      s->OK();
    });
  }
  void detalhe(const QString& numero, const QString& motivo) {
    modais.then<TF_ImpressaoEtiquetasDetalhe>([=](TF_ImpressaoEtiquetasDetalhe* f) {
      // The same dialog class also serves reversals, so the title and the visible reason panel
      // prove that it opened for a second copy.
      EXPECT_EQ(f->windowTitle(), QStringLiteral("Segunda Via"));
      EXPECT_TRUE(f->pnlMotivoSegundaVia->isVisible());
      EXPECT_FALSE(f->pnlMotivoEstorno->isVisible());
      f->Edit1->setText(numero);
      f->Pesquisar();
      f->edtMotivoSegundaVia->setText(motivo);
      // When the confirmation is refused, the dialog is rejected here so that its modal loop ends
      // and the key press can return.
      if (!f->Confirmar()) f->reject();
    });
  }

  testing_support::ModalScript modais;
  qint64 ultimoId_ = 95000;
};

// A limit of 2 with two copies made refuses with a message, and with one copy it prints silently.
// A box never copied prints even when the limit is 0 or null, although the message is still shown.
TEST_F(Reimpressao, SegundaViaRespeitaOLimiteSalvoParaCaixaSemCopia) {
  struct Caso {
    const char* nome;
    // A QVariant, so that the null limit can be bound as a database NULL; in the expected message
    // toInt turns it into 0.
    QVariant limite;
    int copiasFeitas;
    // Kept apart from imprime because the two are not opposites: the last two cases expect both
    // the message and a label.
    bool mensagem;
    bool imprime;
  };
  const std::vector<Caso> casos{{"limit 2, two copies already", 2, 2, true, false},
                                {"limit 2, one copy", 2, 1, false, true},
                                {"limit 0, never copied", 0, 0, true, true},
                                {"no limit, never copied", QVariant(), 0, true, true}};
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET QUANTIDADE_SEGUNDA_VIA = :L"), {{QStringLiteral("L"), c.limite}});
    abrir(102);
    iniciador.etiquetas.clear();
    // The counter gives each case its own box, since the boxes and copies of earlier cases are not
    // deleted in the loop.
    const QString numero = QStringLiteral("0000008%1007").arg(++n, 2, 10, QLatin1Char('0'));
    const qint64 id = caixa(numero);
    copias(id, c.copiasFeitas);
    senha(QStringLiteral("DEMO"));
    detalhe(numero, QStringLiteral("2"));
    if (c.mensagem)
      prompter.expectStationMessage(QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"%1\" foi atingida. Limite: %2")
                                        .arg(numero)
                                        .arg(c.limite.toInt()),
                                    1);
    tecla(Qt::Key_F10);
    // Checked in each case, so that a message that did not appear is reported under its own case
    // name.
    prompter.verifyAndClear();
    ASSERT_EQ(iniciador.etiquetas.size(), c.imprime ? 1u : 0u);
    if (c.imprime) {
      const labels::TEtiqueta& e = iniciador.etiquetas[0];
      EXPECT_EQ(e.numeroCaixa, numero);
      // A second copy must not create another production entry, but it does carry the id of the
      // existing entry and the typed reason, unlike the plain reprint tested further down.
      EXPECT_FALSE(e.geraLoteEntrada);
      EXPECT_FALSE(e.validaTesteira);
      EXPECT_TRUE(e.seta2ViaImpressa);
      EXPECT_EQ(e.qtdEtiquetas, 1);
      EXPECT_EQ(db::toInteger(e.idLoteEntrada), id);
      EXPECT_EQ(db::toInteger(e.idMotivoSegundaVia), 2);
      EXPECT_EQ(e.nomeTerminal, QStringLiteral("DEMO-STATION"));
      EXPECT_EQ(e.portaImpressora, portaImpressora);
    }
    // Holds after a refusal as well as after a print: the screen returns to production either way.
    EXPECT_TRUE(tela->estado.producao);
    EXPECT_TRUE(tela->B_Producao->isEnabled());
    EXPECT_FALSE(tela->Edit2->isEnabled());
    // Destroys the screen so that the next case opens a new one after its own limit has been
    // written.
    tela.reset();
  }
}

// DEMO and TENDAL get opposite permissions in both cases while TENDAL confirms, so checking the
// wrong person would reverse the expected result.
TEST_F(Reimpressao, APermissaoEDeQuemDigitaASenha) {
  struct Caso {
    const char* nome;
    int demo;
    int tendal;
    bool imprime;
  };
  const std::vector<Caso> casos{{"confirmed by TENDAL, who may", 0, 1, true}, {"confirmed by TENDAL, who may not", 1, 0, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    iniciador.etiquetas.clear();
    abrir(102);
    const QString numero = QStringLiteral("00000090%1007").arg(c.demo);
    caixa(numero, testing_support::TestPlant::defaultClock());
    // Second copy.
    permissoes("PERMITE_IMPRESSAO_2_VIA", c.demo, c.tendal);
    senha(QStringLiteral("TENDAL"));
    // The detail dialog is queued just for the permitted case; a refusal comes right after the
    // password, and the detail is not expected to open.
    if (c.imprime) detalhe(numero, QStringLiteral("1"));
    else
      prompter.expectStationMessage(QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique as "
                                                   "permissões no cadastro de funcionário!"),
                                    1);
    tecla(Qt::Key_F10);
    prompter.verifyAndClear();
    EXPECT_EQ(iniciador.etiquetas.size(), c.imprime ? 1u : 0u);
    // Last-label reprint: the station's user is offered, TENDAL confirms.
    permissoes("PERMITE_REIMPRESSAO_ETIQUETAS", c.demo, c.tendal);
    tela->Habilita_Desabilita_Botoes(1);
    senha(QStringLiteral("TENDAL"), QStringLiteral("DEMO"));
    if (!c.imprime)
      prompter.expectStandardMessage(QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no "
                                                    "cadastro de Funcionários, aba \"Produção\"!"));
    tecla(Qt::Key_F8);
    prompter.verifyAndClear();
    // The list is not cleared between the two keys, so the permitted case holds the F10 label plus
    // the F8 label, and the refused case holds none.
    EXPECT_EQ(iniciador.etiquetas.size(), c.imprime ? 2u : 0u);
    tela.reset();
  }
}

// Each competing box differs from the expected one in one respect: workstation, origin, reversal
// or programme. The first three are newer than 08:00, so dropping any of those filters would
// select the wrong box.
TEST_F(Reimpressao, UltimaEtiquetaDestaEstacaoEOrigem) {
  abrir(102);
  // Programme 8: a second offal programme of the line.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, DESCRICAO, SITUACAO,"
                     " OPERACAO, ORIGEM, DATA_PROGRAMACAO) VALUES (8, 1, 102, 'Miúdos - outro', 'A', 'P', 'M', TRUNC(SYSDATE))"));
  // Item 88 copies the product of item 22, so the two programmes differ without the product
  // differing.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO)"
                     " SELECT 88, 8, SEQUENCIAL_PRODUTO, 'A' FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 22"));
  auto hora = [](int h, int m) { return QDateTime(QDate(2026, 12, 15), QTime(h, m)); };
  // It has the lowest id of the six boxes as well, so choosing the highest id instead of applying
  // the filters and label time would not find it.
  caixa(QStringLiteral("000001001007"), hora(8, 0));                                       // the one
  caixa(QStringLiteral("000001002007"), hora(8, 10), 2, 22, QStringLiteral("OUTRA-ESTACAO"));
  caixa(QStringLiteral("000001003007"), hora(8, 20), 1, 11);                               // origin P
  const qint64 estornada = caixa(QStringLiteral("000001004007"), hora(8, 25));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET PRODUCAO = 0, ESTORNO = 1 WHERE ID_LOTE_ENTRADA = %1").arg(estornada));
  caixa(QStringLiteral("000001005007"), hora(7, 0), 8, 88);                                // other programme, older
  caixa(QStringLiteral("000001006007"), hora(6, 0), 8, 88);

  // Selects programme 2, adding it first when the list does not offer it; findData returns -1 in
  // that case.
  const int i = tela->cmbPrioridadeOP->findData(2);
  if (i >= 0) {
    tela->cmbPrioridadeOP->setCurrentIndex(i);
  } else {
    tela->cmbPrioridadeOP->addItem(QStringLiteral("2"), 2);
    tela->cmbPrioridadeOP->setCurrentIndex(tela->cmbPrioridadeOP->count() - 1);
  }
  EXPECT_EQ(tela->reimpressao().ultimaEtiqueta(), QStringLiteral("000001001007"));
  // No programme: the newest box of any programme of the origin.
  tela->cmbPrioridadeOP->setCurrentIndex(-1);
  // At 08:29 this is the newest box of all, and it belongs to programme 8, so it can be found once
  // no programme restricts the search.
  caixa(QStringLiteral("000001007007"), hora(8, 29), 8, 88);
  EXPECT_EQ(tela->reimpressao().ultimaEtiqueta(), QStringLiteral("000001007007"));

  // F8 prints it; with nothing to print, "Etiqueta Inexistente!".
  senha(QStringLiteral("DEMO"), QStringLiteral("DEMO"));
  tela->Habilita_Desabilita_Botoes(1);
  tecla(Qt::Key_F8);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  const labels::TEtiqueta& e = iniciador.etiquetas[0];
  EXPECT_EQ(e.numeroCaixa, QStringLiteral("000001007007"));
  EXPECT_FALSE(e.geraLoteEntrada);
  EXPECT_TRUE(e.seta2ViaImpressa);
  // No reason and no entry id are sent, in contrast to the record of an F10 copy.
  EXPECT_FALSE(e.idMotivoSegundaVia.isValid());
  EXPECT_TRUE(db::isNull(e.idLoteEntrada)) << "a reprint does not count toward the box's second copies";
  EXPECT_TRUE(tela->estado.ultima_etiqueta);
  // Moving every box to another workstation leaves this one without a last label.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET NOME_TERMINAL = 'OUTRA-ESTACAO'"));
  senha(QStringLiteral("DEMO"));
  tela->Habilita_Desabilita_Botoes(1);
  prompter.expectStationMessage(QStringLiteral("Etiqueta Inexistente!"), 1);
  tecla(Qt::Key_F8);
  // Still the one label from the first F8: the failed search requested nothing.
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_TRUE(tela->B_Producao->isEnabled());
}

// Layouts 3 and 4 belong to the product and 55 to the station, so the number in the record tells
// where the layout came from. The record is built directly, without dialogs or printing.
TEST_F(Reimpressao, LayoutEIdiomaDaReimpressao) {
  abrir(102);
  const qint64 id = caixa(QStringLiteral("000001101007"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 3, ID_LAYOUT_EXP_SECUNDARIO = 4 WHERE ID_ITEM_TABELA_PCP = 22"));
  struct Caso {
    const char* nome;
    bool layoutPadrao;
    bool layoutDaCaixa;
    int idiomaEstacao;
    QVariant idiomaCaixa;
    double layout;
    int idioma;
  };
  // The first case takes layout 3 and language 3 from the product and box. The second takes 55 and
  // 2 from the station although the box has its own values. The third finds no product layout and
  // falls back to 55, with language 0. It must stay last, because the layouts it clears are not
  // restored.
  const std::vector<Caso> casos{{"product layout, box language", true, true, 0, 3, 3, 3},
                                {"station layout chosen, station language", false, true, 2, 3, 55, 2},
                                {"box without a layout, no language", true, false, 0, QVariant(), 55, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (!c.layoutDaCaixa)
      sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = NULL WHERE ID_ITEM_TABELA_PCP = 22;"));
    // The material can hold a layout too, so it is cleared as well to leave the station's layout
    // as the remaining choice.
    if (!c.layoutDaCaixa) sql(QStringLiteral("UPDATE ZENTA_MAT.MATERIAL SET ID_LAYOUT_EXP = NULL"));
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_IDIOMA = :I WHERE ID_LOTE_ENTRADA = :ID"),
                      {{QStringLiteral("I"), c.idiomaCaixa}, {QStringLiteral("ID"), id}});
    tela->estado.layout_padrao = c.layoutPadrao;
    tela->estado.layout_impressao = 55;
    tela->estado.idioma = c.idiomaEstacao;
    // Read again on each pass, because the updates above change the data the record is built from.
    const station::CaixaEmitida cx = station::lerCaixaEmitida(lib.module->Database1, QStringLiteral("000001101007"));
    const labels::TEtiqueta e = tela->reimpressao().registroReimpressao(cx, QVariant(), false);
    EXPECT_EQ(e.idLayoutImpressao, c.layout);
    // The secondary layout is checked just where the product's own layout applies.
    if (c.layout == 3) EXPECT_EQ(e.idLayoutImpressaoSecundaria, 4);
    EXPECT_EQ(db::toInteger(e.idIdioma), c.idioma);
  }
}

// No dialog answer is queued, because a reprint by number asks for neither password nor reason.
// The result tells the caller whether a label was requested: true for the valid box, false with a
// message for a reversed or unknown one.
TEST_F(Reimpressao, ReimprimirCaixaPeloNumero) {
  abrir(102);
  const qint64 id = caixa(QStringLiteral("000001201007"));
  EXPECT_TRUE(tela->reimpressao().reimprimirCaixa(QStringLiteral("000001201007")));
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  // A reprint, not a second copy: it names the box by its number only.
  EXPECT_TRUE(db::isNull(iniciador.etiquetas[0].idLoteEntrada));
  EXPECT_EQ(iniciador.etiquetas[0].numeroCaixa, QStringLiteral("000001201007"));
  EXPECT_FALSE(iniciador.etiquetas[0].geraLoteEntrada);
  // A reversed box is not printed again.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1, PRODUCAO = 0 WHERE ID_LOTE_ENTRADA = %1").arg(id));
  prompter.expectStandardMessage(QStringLiteral("A Etiqueta 000001201007 já passou pelo Estorno!"));
  EXPECT_FALSE(tela->reimpressao().reimprimirCaixa(QStringLiteral("000001201007")));
  // The count stays at 1 after each refusal, so a false result also means that no label was sent.
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
  prompter.expectStandardMessage(QStringLiteral("Etiqueta \"000009999007\" não localizada !"));
  EXPECT_FALSE(tela->reimpressao().reimprimirCaixa(QStringLiteral("000009999007")));
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
}

}  // namespace
