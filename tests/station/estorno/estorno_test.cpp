// Label reversal at the station: F11 with the detail form, Alt+F11 with its time limit on the
// database clock, the refusals, the statements and their guard against a second reversal.
#include "../estacao_fixture.h"
#include "host/error_form.h"
#include "platform/db/database.h"
#include "station/estorno/caixa_emitida.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/estorno/estorno_etiqueta.h"
#include "station/pallets/pallets_prateleiras.h"
#include "support/modal_script.h"

#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <atomic>
#include <thread>

using namespace station_test;
using station::TF_ImpressaoEtiquetasDetalhe;
using test_support::Match;

namespace {

const QString kCaixa = QStringLiteral("000000101007");

class Estorno : public EstacaoFixture {
 protected:
  // A box of the offal programme (2, item 22, product 2002) issued by this workstation.
  qint64 caixa(const QString& numero, const QDateTime& dataEtiqueta = QDateTime(QDate(2026, 12, 15), QTime(8, 29, 0)),
               int tabela = 2, int item = 22, const QString& terminal = QStringLiteral("DEMO-STATION")) {
    const qint64 id = ++ultimoId_;
    gravarCaixa(id, numero, dataEtiqueta, tabela, item, terminal);
    return id;
  }
  // The box hangs on a shelf slot and holds an internal label.
  void vincular(qint64 id) {
    conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.PRATELEIRA (ID_PRATELEIRA, CODIGO_EMPRESA, CORREDOR, NUMERO_PRATELEIRA) VALUES (:P, 1, 1, 1)"),
                      {{QStringLiteral("P"), id}});
    conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM, ID_LOTE_ENTRADA)"
                                     " VALUES (:P, :P, 1, :P)"),
                      {{QStringLiteral("P"), id}});
    conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA, ID_LOTE_ENTRADA)"
                                     " VALUES (:P, :C, :P)"),
                      {{QStringLiteral("P"), id}, {QStringLiteral("C"), QStringLiteral("I%1").arg(id)}});
  }
  QVariant valor(const QString& sql, const db::Params& p = {}) { return conexao().selectValue(sql, p); }
  qint64 inteiro(const QString& sql, qint64 id) { return db::toInteger(valor(sql, {{QStringLiteral("ID"), id}})); }
  qint64 estorno(qint64 id) {
    return inteiro(QStringLiteral("SELECT NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID"), id);
  }
  qint64 vinculos(qint64 id) {
    return inteiro(QStringLiteral("SELECT (SELECT COUNT(1) FROM ZENTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA = :ID) +"
                                  " (SELECT COUNT(1) FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_LOTE_ENTRADA = :ID) FROM DUAL"),
                   id);
  }
  // The detail form as the operator fills it: box typed, searched, reason, OK.
  void formulario(const QString& numero, const QString& motivo, bool confirma = true) {
    modais.then<TF_ImpressaoEtiquetasDetalhe>([=](TF_ImpressaoEtiquetasDetalhe* f) {
      EXPECT_EQ(f->windowTitle(), QStringLiteral("Estorno de Etiqueta"));
      EXPECT_TRUE(f->pnlMotivoEstorno->isVisible());
      EXPECT_FALSE(f->pnlMotivoSegundaVia->isVisible());
      EXPECT_TRUE(tela->estado.Estorno);
      f->Edit1->setText(numero);
      f->Pesquisar();
      f->edtMotivoEstorno->setText(motivo);
      if (!confirma || !f->Confirmar()) f->reject();
    });
  }
  void estacaoOciosa() {
    EXPECT_FALSE(tela->estado.Estorno);
    EXPECT_TRUE(tela->estado.producao);
    EXPECT_TRUE(tela->B_Producao->isEnabled());
    EXPECT_FALSE(tela->Edit2->isEnabled());
    EXPECT_TRUE(tela->B_Estorno->isEnabled());
  }

  testing_support::ModalScript modais;
  qint64 ultimoId_ = 90000;
};

TEST_F(Estorno, F11EstornaACaixaComOMotivoELiberaPrateleiraEEtiquetasInternas) {
  struct Caso {
    int workflow;
    const char* mensagem;
    int estorno;
  };
  for (const Caso& caso : {Caso{0, "Estorno de Etiqueta realizado com sucesso!", 1},
                           Caso{1, "Estorno encaminhado para aprovação!", 2}}) {
    SCOPED_TRACE(caso.mensagem);
    sql(QStringLiteral("UPDATE ZENTA.CONFIG_ZENTA SET UTILIZA_WF_PRODUCAO = %1").arg(caso.workflow));
    abrir(102);
    const QString numero = kCaixa.left(8) + QString::number(caso.workflow) + kCaixa.mid(9);
    const qint64 id = caixa(numero);
    vincular(id);
    formulario(numero, QStringLiteral("2"));
    prompter.expectStationMessage(QString::fromUtf8(caso.mensagem), 1);
    tecla(Qt::Key_F11);
    EXPECT_EQ(modais.shown(), caso.workflow + 1);
    EXPECT_EQ(estorno(id), caso.estorno);
    EXPECT_EQ(inteiro(QStringLiteral("SELECT ID_MOTIVO_ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID"), id), 2);
    EXPECT_EQ(vinculos(id), 0);
    estacaoOciosa();
    prompter.verifyAndClear();
    tela.reset();
  }
}

// The form acts on the box it looked up and showed: a box typed over it is not confirmed until
// it was looked up in turn, and then that box, with its own checks, is the one reversed. Two
// reversals in a row, typed with the keys as an operator does.
TEST_F(Estorno, F11ReverteACaixaMostradaNaoOTextoDigitadoPorCima) {
  abrir(102);
  const QString a = QStringLiteral("000000111007");
  const QString b = QStringLiteral("000000112007");
  const QString c = QStringLiteral("000000113007");
  const qint64 idA = caixa(a);
  const qint64 idB = caixa(b);
  const qint64 idC = caixa(c);
  // C is already allocated to a sales order: the form does not find it.
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_ITEM_PEDIDO_LOTE = 1 WHERE ID_LOTE_ENTRADA = %1").arg(idC));
  auto digitar = [](QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, texto);
  };
  // 1. A looked up and shown, then B typed over it: F5 does nothing; Enter looks B up; F5
  //    reverses B.
  modais.then<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe* f) {
    digitar(f->Edit1, a);
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->lblNumeroSerie->text(), a);
    ASSERT_TRUE(f->btnOK->isEnabled());
    digitar(f->edtMotivoEstorno, QStringLiteral("2"));
    digitar(f->Edit1, b);
    EXPECT_FALSE(f->btnOK->isEnabled()) << "the details shown are no longer those of the field";
    EXPECT_TRUE(f->lblNumeroSerie->text().isEmpty());
    QTest::keyClick(f->Edit1, Qt::Key_F5);
    EXPECT_TRUE(f->isVisible()) << "F5 confirmed a box that was not looked up";
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->lblNumeroSerie->text(), b);
    QTest::keyClick(f->Edit1, Qt::Key_F5);
  });
  prompter.expectStationMessage(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 1);
  tecla(Qt::Key_F11);
  ASSERT_EQ(modais.shown(), 1);
  EXPECT_EQ(estorno(idA), 0) << "the box shown first stays";
  EXPECT_EQ(estorno(idB), 1);
  prompter.verifyAndClear();

  // 2. A shown, then C (allocated to an order) typed over it: looking C up refuses it and OK
  //    stays off, so neither box is reversed; A looked up again is reversed.
  modais.then<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe* f) {
    digitar(f->Edit1, a);
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    ASSERT_EQ(f->lblNumeroSerie->text(), a);
    digitar(f->edtMotivoEstorno, QStringLiteral("2"));
    digitar(f->Edit1, c);
    QTest::keyClick(f->Edit1, Qt::Key_F5);
    EXPECT_TRUE(f->isVisible());
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_FALSE(f->btnOK->isEnabled());
    digitar(f->Edit1, a);
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->lblNumeroSerie->text(), a);
    QTest::keyClick(f->Edit1, Qt::Key_F5);
  });
  prompter.expectStationMessage(QStringLiteral("Número de Etiqueta inexistente ou já expedida!\rCaso a etiqueta for expedida, "
                                               "utilize a reimpressão."),
                                1);
  prompter.expectStationMessage(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 1);
  tecla(Qt::Key_F11);
  ASSERT_EQ(modais.shown(), 2);
  EXPECT_EQ(estorno(idA), 1);
  EXPECT_EQ(estorno(idC), 0);
  estacaoOciosa();
}

TEST_F(Estorno, F11RecusaCaixaDeOutraAreaJaEstornadaOuDeOrdemEncerrada) {
  abrir(102);
  const qint64 desossa = caixa(QStringLiteral("000000201007"), QDateTime(QDate(2026, 12, 15), QTime(8, 0)), 1, 11);
  const qint64 estornada = caixa(QStringLiteral("000000202007"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1 WHERE ID_LOTE_ENTRADA = %1").arg(estornada));
  struct Caso {
    QString numero;
    QString texto;
  };
  for (const Caso& c : {Caso{QStringLiteral("000000201007"), QStringLiteral("A Etiqueta 000000201007 deverá ser estornada pela Desossa!")},
                        Caso{QStringLiteral("000000202007"), QStringLiteral("A Etiqueta 000000202007 já passou pelo Estorno!")}}) {
    SCOPED_TRACE(c.texto.toStdString());
    formulario(c.numero, QStringLiteral("1"));
    prompter.expectStationMessage(c.texto, 1);
    tecla(Qt::Key_F11);
    prompter.verifyAndClear();
    estacaoOciosa();
  }
  EXPECT_EQ(estorno(desossa), 0);
  // A closed programme: the form refuses the box (OK stays disabled) and the operator cancels.
  const qint64 encerrada = caixa(QStringLiteral("000000203007"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET SITUACAO = 'E' WHERE ID_TABELA_PCP = 2"));
  modais.then<TF_ImpressaoEtiquetasDetalhe>([](TF_ImpressaoEtiquetasDetalhe* f) {
    f->Edit1->setText(QStringLiteral("000000203007"));
    f->Pesquisar();
    EXPECT_FALSE(f->btnOK->isEnabled());
    f->reject();
  });
  prompter.expectStationMessage(QStringLiteral("A Ordem de Produção 2 já foi encerrada."), 1);
  tecla(Qt::Key_F11);
  EXPECT_EQ(estorno(encerrada), 0);
  estacaoOciosa();
}

TEST_F(Estorno, ConfirmacaoDoFormularioCanceladaMotivoVazioEDesconhecido) {
  abrir(102);
  const qint64 cancelada = caixa(QStringLiteral("000000301007"));
  const qint64 automatica = caixa(QStringLiteral("000000302007"));
  const qint64 normal = caixa(QStringLiteral("000000303007"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA IN (%1, %2)").arg(cancelada).arg(automatica));
  conexao().execute(QStringLiteral("INSERT INTO ZENTA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA,"
                                   " PESAGEM_GERADA_PROCESSO_AUTOM) VALUES (9901, :ID, 1)"),
                    {{QStringLiteral("ID"), automatica}});
  struct Caso {
    const char* nome;
    QString numero;
    QString motivo;
    QString recusa;   // empty: accepted
  };
  const std::vector<Caso> casos{
      {"cancelled box", QStringLiteral("000000301007"), QStringLiteral("1"), QStringLiteral("Etiqueta está Cancelada!")},
      {"cancelled by an automatic weighing", QStringLiteral("000000302007"), QStringLiteral("1"), QString()},
      {"no reason", QStringLiteral("000000303007"), QString(), QStringLiteral("É necessário informar o motivo do Estorno!")},
      {"unknown reason", QStringLiteral("000000303007"), QStringLiteral("99"),
       QStringLiteral("O Motivo de Estorno informado(99) não foi encontrado!")},
      {"reason not a number", QStringLiteral("000000303007"), QStringLiteral("1'--"),
       QStringLiteral("O Motivo de Estorno informado(1'--) não foi encontrado!")},
      {"accepted", QStringLiteral("000000303007"), QStringLiteral("3"), QString()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto f = tela->estorno().criarDetalhe(true);
    f->FormShow();
    f->Edit1->setText(c.numero);
    f->Pesquisar();
    ASSERT_TRUE(f->identificada());
    f->edtMotivoEstorno->setText(c.motivo);
    if (!c.recusa.isEmpty()) prompter.expectMessage(c.recusa);
    EXPECT_EQ(f->Confirmar(), c.recusa.isEmpty());
    prompter.verifyAndClear();
  }
  (void)normal;
}

TEST_F(Estorno, UltimaEtiquetaNoLimiteDeTempoDoRelogioDoBanco) {
  struct Caso {
    const char* nome;
    QVariant limite;      // LIMITE_TEMPO_ESTORNO_ETIQUETA (null: the default)
    int segundos;         // age of the label by the database clock
    bool estorna;
  };
  const std::vector<Caso> casos{{"exactly the limit", 60, 60, true},
                                {"one second past the limit", 60, 61, false},
                                {"default limit of 5 seconds", QVariant(), 5, true},
                                {"one second past the default", QVariant(), 6, false}};
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET LIMITE_TEMPO_ESTORNO_ETIQUETA = :L"),
                      {{QStringLiteral("L"), c.limite}});
    abrir(102);
    const QString numero = QStringLiteral("0000004%1").arg(++n, 2, 10, QLatin1Char('0')) + QStringLiteral("007");
    const qint64 id = caixa(numero, testing_support::TestPlant::defaultClock().addSecs(-c.segundos));
    tela->BuscaResumoProducao(QStringLiteral("DEMO"), 2);
    prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
    if (!c.estorna)
      prompter.expectMessage(QStringLiteral("A mesma ultrapassou o limite de %1 segundos parametrizados")
                                 .arg(c.limite.isValid() ? c.limite.toInt() : 5),
                             ui::Button::Ok, Match::Contains)
          .withCaption(QStringLiteral("Atenção"));
    tecla(Qt::Key_F11, Qt::AltModifier);
    prompter.verifyAndClear();
    EXPECT_EQ(estorno(id), c.estorna ? 1 : 0);
    if (c.estorna)   // the reason of the production parameters
      EXPECT_EQ(inteiro(QStringLiteral("SELECT ID_MOTIVO_ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID"), id), 1);
    estacaoOciosa();
    tela.reset();
  }
}

TEST_F(Estorno, UltimaEtiquetaSemCaixaSemMotivoNosParametrosOuComPreEtiqueta) {
  abrir(102);
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  prompter.expectMessage(QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou esta O.P! "))
      .withCaption(QStringLiteral("Atenção"));
  tecla(Qt::Key_F11, Qt::AltModifier);
  prompter.verifyAndClear();
  // A box of a pre-label goes through F11 only.
  const qint64 id = caixa(QStringLiteral("000000501007"), testing_support::TestPlant::defaultClock());
  conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA)"
                                   " VALUES (9901, 77, :ID)"),
                    {{QStringLiteral("ID"), id}});
  tela->BuscaResumoProducao(QStringLiteral("DEMO"), 2);
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  prompter.expectStandardMessage(
      QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. Utilize o botão \"Estorno\" !"));
  tecla(Qt::Key_F11, Qt::AltModifier);
  prompter.verifyAndClear();
  EXPECT_EQ(estorno(id), 0);
  // No reason in the parameters.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET ID_MOTIVO_ESTORNO = 0"));
  tela->abrirParametros();
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  prompter.expectMessage(QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!"))
      .withCaption(QStringLiteral("Atenção"));
  tecla(Qt::Key_F11, Qt::AltModifier);
}

// Pressed from the product field, with a product entered: the fields are locked for the reversal
// without the focus passing through the piece field (which refuses to be entered without a
// product and would say so).
TEST_F(Estorno, UltimaEtiquetaDoCampoDoProdutoNaoPassaPeloCampoDePecas) {
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  const qint64 id = caixa(QStringLiteral("000000601007"), testing_support::TestPlant::defaultClock());
  tela->BuscaResumoProducao(QStringLiteral("DEMO"), 2);
  tela->Edit2->setFocus();
  ASSERT_TRUE(tela->Edit2->hasFocus());
  ASSERT_TRUE(tela->AdrockSpinEdit1->isEnabled());
  // Only the question: no other prompt on the way.
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::Yes);
  tecla(Qt::Key_F11, Qt::AltModifier);
  prompter.verifyAndClear();
  EXPECT_EQ(estorno(id), 1);
  EXPECT_FALSE(tela->AdrockSpinEdit1->hasFocus());
  estacaoOciosa();
}

TEST_F(Estorno, DireitoUApenasUltimaEtiquetaESemFormaDeLeituraRecusa) {
  // "U": F11 does nothing, Alt+F11 asks.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_USUARIO_ESTORNO SET TIPO_PERMISSAO_ESTORNO = 'U' WHERE USUARIO = 'DEMO'"));
  abrir(102);
  EXPECT_FALSE(tela->B_Estorno->isEnabled());
  tecla(Qt::Key_F11);
  EXPECT_EQ(modais.shown(), 0);
  prompter.expectMessage(QStringLiteral("Deseja estornar a última pesagem?"), ui::Button::No);
  tecla(Qt::Key_F11, Qt::AltModifier);
  prompter.verifyAndClear();
  // No reading form: the configuration warning, nothing opened.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_USUARIO_ESTORNO SET TIPO_PERMISSAO_ESTORNO = 'T', FORMA_LEITURA = NULL"
                     " WHERE USUARIO = 'DEMO'"));
  tela.reset();
  abrir(102);
  prompter.expectMessage(QStringLiteral("É necessário configurar a permissão de Estorno Produção"), ui::Button::Ok, Match::Contains)
      .withCaption(QStringLiteral("Atenção"));
  tecla(Qt::Key_F11);
  EXPECT_EQ(modais.shown(), 0);
}

TEST_F(Estorno, FalhaNoMeioDeixaAEstacaoOciosaEOOperadorAvisado) {
  abrir(102);
  const qint64 id = caixa(kCaixa);
  vincular(id);
  // The internal labels cannot be unlinked: the statement before stays, the entry is not reversed.
  sql(QStringLiteral("CREATE TRIGGER TRG_TESTE_FALHA BEFORE UPDATE ON ZENTA_PCP.ETIQUETA_INTERNA"
                     " BEGIN SELECT RAISE(ABORT, 'etiqueta interna bloqueada'); END"));
  formulario(kCaixa, QStringLiteral("1"));
  modais.then<host::TF_Erro>([](host::TF_Erro* f) {
    EXPECT_TRUE(f->sMensagemTecnica.contains(QStringLiteral("etiqueta interna bloqueada"))) << f->sMensagemTecnica.toStdString();
    f->close();
  });
  tecla(Qt::Key_F11);
  EXPECT_EQ(modais.shown(), 2);
  EXPECT_EQ(estorno(id), 0);
  EXPECT_EQ(vinculos(id), 1);   // the shelf slot was freed, the internal label was not
  estacaoOciosa();
}

TEST_F(Estorno, EstornarCaixaPeloNumeroPedeOMotivo) {
  abrir(102);
  const qint64 id = caixa(kCaixa);
  modais.then<TF_ImpressaoEtiquetasDetalhe>([](TF_ImpressaoEtiquetasDetalhe* f) {
    EXPECT_TRUE(f->btnOK->isEnabled());
    EXPECT_EQ(f->lblNumeroSerie->text(), kCaixa);
    f->edtMotivoEstorno->setText(QStringLiteral("3"));
    f->Confirmar();
  });
  prompter.expectStationMessage(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 1);
  EXPECT_TRUE(tela->estorno().estornarCaixa(kCaixa));
  EXPECT_EQ(estorno(id), 1);
  estacaoOciosa();
  // Once more: the box is refused, nothing changes.
  modais.then<TF_ImpressaoEtiquetasDetalhe>([](TF_ImpressaoEtiquetasDetalhe* f) {
    f->edtMotivoEstorno->setText(QStringLiteral("3"));
    f->Confirmar();
  });
  prompter.expectStationMessage(QStringLiteral("A Etiqueta ") + kCaixa + QStringLiteral(" já passou pelo Estorno!"), 1);
  EXPECT_FALSE(tela->estorno().estornarCaixa(kCaixa));
}

TEST_F(Estorno, EstornoConcorrenteOuExpedicaoNoMeioEstornaNoMaximoUmaVez) {
  sql(QStringLiteral("UPDATE ZENTA.CONFIG_ZENTA SET UTILIZA_WF_PRODUCAO = 1"));
  db::Database& banco = lib.module->Database1;
  // Two stations read the box before either reverses it.
  const qint64 id = caixa(kCaixa);
  const station::CaixaEmitida a = station::lerCaixaEmitida(banco, kCaixa);
  const station::CaixaEmitida b = station::lerCaixaEmitida(banco, kCaixa);
  ASSERT_EQ(a.estorno, 0);
  ASSERT_EQ(b.estorno, 0);
  station::executarEstorno(banco, {a.idLoteEntrada, 1, false, {}});
  EXPECT_ANY_THROW(station::executarEstorno(banco, {b.idLoteEntrada, 1, false, {}}));
  EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.SOLICITACAO_ESTORNO_PRODUCAO WHERE ID_LOTE_ENTRADA = :ID"), id), 1);

  // Shipped between the reading and the reversal: the box keeps its links and is not reversed.
  const qint64 expedida = caixa(QStringLiteral("000000601007"));
  vincular(expedida);
  const station::CaixaEmitida c = station::lerCaixaEmitida(banco, QStringLiteral("000000601007"));
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE ID_LOTE_ENTRADA = %1").arg(expedida));
  EXPECT_ANY_THROW(station::executarEstorno(banco, {c.idLoteEntrada, 1, true, QStringLiteral("x")}));
  EXPECT_EQ(estorno(expedida), 0);
  EXPECT_EQ(vinculos(expedida), 2);

  // Two threads, each on a connection of its own, on the same boxes: one reversal per box.
  sql(QStringLiteral("UPDATE ZENTA.CONFIG_ZENTA SET UTILIZA_WF_PRODUCAO = 0"));
  std::vector<QString> caixas;
  for (int i = 0; i < 20; ++i) {
    caixas.push_back(QStringLiteral("0000007%1007").arg(i, 2, 10, QLatin1Char('0')));
    caixa(caixas.back());
  }
  std::atomic<int> estornos{0};
  auto estacao = [&] {
    for (const QString& n : caixas) {
      try {
        const station::CaixaEmitida x = station::lerCaixaEmitida(banco, n);
        if (x.estorno != 0) continue;
        station::executarEstorno(banco, {x.idLoteEntrada, 1, false, {}});
        ++estornos;
      } catch (const std::exception&) {
      }
    }
  };
  std::thread t1(estacao), t2(estacao);
  t1.join();
  t2.join();
  EXPECT_EQ(estornos.load(), 20);
  EXPECT_EQ(db::toInteger(valor(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA LIKE '0000007%'"
                                               " AND ESTORNO = 1"))),
            20);
}

}  // namespace

namespace {

// The detail form of a reversal with a box identified, as the README shows it. With
// SAIDA_CAPTURAS set to a folder the picture is written there (docs/ keeps the one taken under
// Xvfb). The form fits a 1024x768 screen.
TEST_F(Estorno, CapturaDoFormularioDeEstorno) {
  abrir(101);
  conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                                   " TARA_TOTAL, QUANTIDADE, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO,"
                                   " ID_PARAMETRO_LOTE, NOME_TERMINAL, PRODUCAO, DATA_PRODUCAO, DATA_ETIQUETA, USUARIO_CRIACAO)"
                                   " SELECT 99001, '000000001007', 1, 20.35, 1.15, 4, 1, 11, 101,"
                                   " (SELECT MIN(ID_PARAMETRO_LOTE) FROM ZENTA_PCP.PARAMETRO_LOTE WHERE CODIGO_EMPRESA = 1),"
                                   " 'DEMO-STATION', 1, TRUNC(SYSDATE), SYSDATE, 'DEMO'"
                                   " FROM ZENTA_PCP.ITEM_TABELA_PCP I WHERE I.ID_ITEM_TABELA_PCP = 11"));
  auto f = tela->estorno().criarDetalhe(true);
  f->setModal(false);
  f->show();
  f->Edit1->setText(QStringLiteral("000000001007"));
  f->Pesquisar();
  ASSERT_TRUE(f->identificada());
  f->edtMotivoEstorno->setText(QStringLiteral("1"));
  QCoreApplication::processEvents();
  EXPECT_EQ(f->lblMotivoEstorno->text(), QStringLiteral("Peso incorreto"));
  EXPECT_LE(f->sizeHint().width(), 1024);
  EXPECT_LE(f->sizeHint().height(), 768);
  const QPixmap imagem = f->grab();
  ASSERT_FALSE(imagem.isNull());
  const QString pasta = qEnvironmentVariable("SAIDA_CAPTURAS");
  if (!pasta.isEmpty()) {
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(pasta + QStringLiteral("/estorno-etiqueta.png")));
  }
  f->reject();
}

}  // namespace

#include "platform/ui/sound_player.h"
#include "support/pty_pair.h"

namespace {

// The form's own serial reader: a reading ended by CR LF identifies the box through the bar code
// layout of its length, and the OK sound plays; a reading the layout cannot cut is refused; a
// reading without a layout for its length is ignored.
TEST_F(Estorno, LeitorSerialDoFormularioCortaOCodigoDeBarras) {
  abrir(102);
  caixa(kCaixa);
  // A 20-character code: 4 characters of prefix, the box number (9 + factory 3), 4 of suffix.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE)"
                     " VALUES (71, 20)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, ID_PARAMETRO_CODIGO_BARRAS,"
                     " COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS) VALUES (711, 71, 'NUMERO_CAIXA', 5, 9)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, ID_PARAMETRO_CODIGO_BARRAS,"
                     " COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS) VALUES (712, 71, 'CODIGO_FABRICA', 14, 3)"));
  // A 6-character code whose layout points past its end.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE)"
                     " VALUES (72, 6)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, ID_PARAMETRO_CODIGO_BARRAS,"
                     " COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS) VALUES (721, 72, 'NUMERO_CAIXA', 3, 9)"));
  test_support::PtyPair pty;
  sessao->parametroPeriferico().TipoLeitor = QStringLiteral("S");
  sessao->parametroPeriferico().PortaComunicacaoLeitor = pty.slavePath();
  sessao->parametroPeriferico().TerminalSemPortaSerial = 0;
  std::vector<ui::SoundPlayer::Outcome> sons;
  ui::SoundPlayer::setObserver([&](ui::SoundPlayer::Outcome o, const QString&) { sons.push_back(o); });
  auto f = tela->estorno().criarDetalhe(true);
  f->FormShow();
  ASSERT_TRUE(f->ComPortLeitor->connected());
  EXPECT_TRUE(f->rbLeitor->isChecked());

  prompter.expectStationMessage(QStringLiteral("Código de barra inválido !"), 1);
  pty.write("ABC123\r\n");
  ASSERT_TRUE(aguardar([&] { return prompter.allShown(); }));
  EXPECT_FALSE(f->btnOK->isEnabled());
  pty.write("1234567\r\n");   // no layout for 7 characters: ignored
  // Each reading empties the port's buffers once handled: the next code goes after it.
  ASSERT_TRUE(aguardar([&] { return f->DadosEntrada == QLatin1String("1234567"); }));
  pty.write("XXXX" + kCaixa.toLatin1() + "YYYY\r\n");
  ASSERT_TRUE(aguardar([&] { return f->identificada(); }));
  EXPECT_EQ(f->Edit1->text(), kCaixa);
  EXPECT_EQ(f->DadosEntrada, QStringLiteral("XXXX") + kCaixa + QStringLiteral("YYYY"));
  EXPECT_TRUE(f->btnOK->isEnabled());
  EXPECT_EQ(sons.size(), 1u);
  ui::SoundPlayer::setObserver({});
}

}  // namespace

namespace {

// Pre-labels: the row shows only with pre-weighing or an automated conveyor; a pre-label without
// production is refused with its last event; a box of a pre-label is reversed and its
// automatic-production row is unlinked with the reason.
TEST_F(Estorno, PreEtiquetaIdentificaACaixaEDesvinculaAProducaoAutomatica) {
  abrir(102);
  const qint64 id = caixa(kCaixa);
  conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA)"
                                   " VALUES (9801, 77, :ID)"),
                    {{QStringLiteral("ID"), id}});
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, MENSAGEM_ERRO)"
                     " VALUES (9802, 78, 'Peso fora da faixa')"));
  {
    auto f = tela->estorno().criarDetalhe(true);
    f->FormShow();
    EXPECT_TRUE(f->cbPreEtiqueta->isHidden());
  }
  auto f = tela->estorno().criarDetalhe(true);
  f->esteiraAutomatizada = true;
  f->FormShow();
  EXPECT_FALSE(f->cbPreEtiqueta->isHidden());
  f->cbPreEtiqueta->setChecked(true);
  f->Edit4->setText(QStringLiteral("78"));
  prompter.expectStationMessage(QStringLiteral("Pré-etiqueta não possui produção relacionada!\rÚltima ocorrência: Peso fora da faixa"), 1);
  f->Pesquisar();
  EXPECT_FALSE(f->btnOK->isEnabled());
  f->Edit4->setText(QStringLiteral("77"));
  f->Pesquisar();
  ASSERT_TRUE(f->identificada());
  EXPECT_EQ(f->numeroCaixa(), kCaixa);
  EXPECT_EQ(f->lblPreEtiqueta->text(), QStringLiteral("77"));
  f->edtMotivoEstorno->setText(QStringLiteral("2"));
  ASSERT_TRUE(f->Confirmar());
  station::executarEstorno(lib.module->Database1, {f->idLoteEntrada(), f->motivo(), true, f->descricaoMotivo()});
  EXPECT_EQ(estorno(id), 1);
  EXPECT_EQ(db::toText(valor(QStringLiteral("SELECT NVL(TO_CHAR(ID_LOTE_ENTRADA), 'nulo') || ' ' || MENSAGEM_ERRO"
                                            " FROM ZENTA_PCP.PRODUCAO_AUTOMATICA WHERE ID_PRODUCAO_AUTOMATICA = 9801"))),
            QStringLiteral("nulo REGISTRO ESTORNADO - < Produto trocado > "));
}

}  // namespace

namespace {

// In pallet mode a box of a closed pallet that holds other boxes asks first; No leaves it, Yes
// reverses it and prints the pallet's label again.
TEST_F(Estorno, CaixaDePalletFechadoPerguntaEReimprimeOPallet) {
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2001"));
  ASSERT_TRUE(tela->pallets().modoPallet());
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SITUACAO, ID_ITEM_TABELA_PCP, NOME_TERMINAL)"
                     " VALUES (880001, 'F', 21, 'DEMO-STATION')"));
  const qint64 id = caixa(QStringLiteral("000000801007"), QDateTime(QDate(2026, 12, 15), QTime(8, 0)), 2, 21);
  caixa(QStringLiteral("000000802007"), QDateTime(QDate(2026, 12, 15), QTime(8, 1)), 2, 21);
  sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PALLET = 880001 WHERE NUMERO_CAIXA IN ('000000801007', '000000802007')"));
  const QString pergunta = QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet 880001 já finalizado, caso confirme a operação"
                                          " uma nova Etiqueta de Pallet será impressa!");
  formulario(QStringLiteral("000000801007"), QStringLiteral("1"));
  prompter.expectMessage(pergunta, ui::Button::No);
  tecla(Qt::Key_F11);
  prompter.verifyAndClear();
  EXPECT_EQ(estorno(id), 0);
  const size_t antes = iniciador.etiquetas.size();
  tecla(Qt::Key_F1);
  formulario(QStringLiteral("000000801007"), QStringLiteral("1"));
  prompter.expectMessage(pergunta, ui::Button::Yes);
  prompter.expectStationMessage(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 1);
  tecla(Qt::Key_F11);
  prompter.verifyAndClear();
  EXPECT_EQ(estorno(id), 1);
  ASSERT_GT(iniciador.etiquetas.size(), antes);
  EXPECT_EQ(db::toInteger(iniciador.etiquetas.back().idPallet), 880001);
}

}  // namespace
