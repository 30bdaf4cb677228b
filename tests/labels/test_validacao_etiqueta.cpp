// ValidaEtiqueta: every check in its order, its message and font size, and its error policy.
// The demo plant's clock stands at 15/12/2026 08:30; the base label (label_job_fixture.h) is
// valid.
#include "label_job_fixture.h"

#include "labels/validacao_etiqueta.h"

#include <gtest/gtest.h>

using labels::TEtiqueta;
using labels_test::JobPlant;
using labels_test::Mensagem;

namespace {

// What a row expects of one message. The sound flag that the callback also delivers has no field
// here, because the loop demands true for each message.
struct Esperada {
  QString texto;
  int fonte;
};

// One row of the table. prepara receives the plant as well as the label, so a row can change
// database rows, label fields or both before the check runs. An empty mensagens is a demand too:
// the check must then stay silent.
struct Caso {
  const char* nome;
  std::function<void(JobPlant&, TEtiqueta&)> prepara;
  bool valida;
  std::vector<Esperada> mensagens;
};

// Runs the check without an error callback and gathers its messages in the order they arrive. The
// verdict goes out through resultado, which must point to a bool, so that a test can compare
// verdict and messages separately: a label may pass or fail whatever the messages say.
std::vector<Mensagem> valida(JobPlant& p, const TEtiqueta& e, bool* resultado) {
  std::vector<Mensagem> ms;
  *resultado = labels::ValidaEtiqueta(e, p.database(), [&](const QString& t, int f, bool s) { ms.push_back({t, f, s}); });
  return ms;
}

// Books one box entry directly in the table, as if another terminal had weighed it. The defaults
// make an ordinary production entry of order 1, with no reception item and no tracked origin. The
// item is a plain qint64, so {} passed there binds 0, whereas {} or QVariant() in the last three
// parameters is an empty value.
void entrada(JobPlant& p, qint64 id, qint64 produto, qint64 item, double peso, int pecas, const QVariant& itemRecepcao = {},
             const QVariant& rastreio = {}, const QVariant& ordem = 1) {
  p.c().execute(
      "INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, ID_TABELA_PCP, "
      "ID_ITEM_TABELA_PCP, ID_ITEM_RECEPCAO_PRODUTO, ID_RASTREIO_ORIGEM, NOME_TERMINAL) "
      "VALUES (:id, :n, :p, :peso, :q, :ordem, :item, :ir, :r, 'OUTRA')",
      {{"id", id}, {"n", QString("T%1").arg(id)}, {"p", produto}, {"peso", peso}, {"q", pecas}, {"ordem", ordem},
       {"item", item}, {"ir", itemRecepcao}, {"r", rastreio}});
}

// QString::arg fills the lowest-numbered marker first, so the pieces asked for must be given
// before the pieces left: .arg(4).arg("2.25"). The remainder is passed as text to pin its two
// decimals.
const QString kRastreio = QStringLiteral(
    "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (%1) ultrapassou a quantidade restante "
    "possível(%2) em Relação a Matéria Prima que Entrou na Produção!");

// Piece traceability: 20 heads entered order 1 (demo weighings); factor 0.5 gives 10 pieces;
// product 1001 already has 7, and product 1002 of the same group 4 pieces under a factor of 2
// (round(3 / 2 * 0.5, 2) = 0.75): 2.25 pieces remain.
void rastreabilidade(JobPlant& p, TEtiqueta& e) {
  e.validaPcPrdRastreabilidade = true;
  // The two factors must differ, otherwise the conversion between items would not show: pieces of
  // item 12 are divided by their own factor 2 and multiplied by the 0.5 of item 11.
  p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET FATOR_RASTREABILIDADE_DESOSSA = 0.5 WHERE ID_ITEM_TABELA_PCP = 11");
  p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET FATOR_RASTREABILIDADE_DESOSSA = 2 WHERE ID_ITEM_TABELA_PCP = 12");
  // The two entries of product 1 book 3 + 4 = 7 pieces. The entry of product 2 books 3 pieces,
  // which count as 3 / 2 * 0.5 = 0.75. That leaves 10 - 7 - 0.75 = 2.25, so the base label's 4
  // pieces are refused and a label of 2 passes.
  entrada(p, 9001, 1, 11, 20, 3);
  entrada(p, 9002, 1, 11, 20, 4);
  entrada(p, 9003, 2, 12, 20, 3);
}

// Tracked raw material 70 of receiving 7 (10/12/2026): 100 kg received, 90 kg produced.
void rastreio(JobPlant& p, TEtiqueta& e, const QString& unidade) {
  p.c().execute("INSERT INTO ZENTA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO) "
                "VALUES (7, 1, TO_DATE('10/12/2026', 'DD/MM/YYYY'))");
  p.c().execute("INSERT INTO ZENTA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, "
                "SEQUENCIAL_PRODUTO, PESO) VALUES (70, 7, 7, 100)");
  // The unit is set on product 7, the raw material, and not on the product being labelled. It
  // decides whether the balance counts at all: with the same weights "kg" is refused, in lower
  // case as well, while "CX" passes.
  p.c().execute("UPDATE ZENTA_VEN.PRODUTO SET CODIGO_UNIDADE_MEDIDA = :u WHERE SEQUENCIAL_PRODUTO = 7", {{"u", unidade}});
  // The entries are chosen so that a wrong filter changes the sum. Only 60 + 30 = 90 kg is
  // production; counting the receiving entry as well would give 190 kg, and counting the entry
  // without an order 140 kg.
  entrada(p, 9101, 7, {}, 100, 1, 555, 70, QVariant());   // the receiving itself
  entrada(p, 9102, 1, 11, 60, 3, {}, 70);                 // produced from it
  entrada(p, 9103, 1, 11, 30, 3, {}, 70);
  entrada(p, 9104, 1, {}, 50, 3, {}, 70, QVariant());     // no order: not production
  // Ties the label to the tracked row. The balance is 100 - 90 = 10 kg, so the base label's 18.5
  // kg is refused and a label of exactly 10 kg passes.
  e.idRastreioOrigem = 70;
}

// Raw-material return of product 1001 on order 1: 5 kg of its piece type weighed, none returned.
void retorno(JobPlant& p, TEtiqueta& e, double pesoRetorno) {
  p.c().execute("INSERT INTO ZENTA_PCP.PARAMETROS_PRODUTO_RETORNO (ID_PARAMETROS_PRODUTO_RETORNO, CODIGO_EMPRESA, "
                "SEQUENCIAL_PRODUTO, TIPO_PECA_RETORNO) VALUES (1, 1, 1, 'CF')");
  // The weighing carries 5 kg but 0 heads, so it supplies a balance for the return without adding
  // to the head count from which piece traceability starts.
  p.c().execute("INSERT INTO ZENTA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, CODIGO_EMPRESA, ID_ORDEM_PRODUCAO, ID_LINHA_PRODUCAO, "
                "SEQUENCIAL_PRODUTO, QUANTIDADE_CABECA, PESO) VALUES (50, 1, 1, 101, 1, 0, 5)");
  e.etiquetaRetornoMateriaPrima = true;
  // The return weight is measured against the 5 kg weighed above: 5 passes because it uses up the
  // balance exactly, and 7.5 is refused with the missing 2.500 kg in the message.
  e.pesoRetornoMateriaPrima = pesoRetorno;
}

// The same text serves both sides: it names the two limits whichever of them was broken, with
// three decimals.
const QString kPesoForaDosLimites = QStringLiteral("Peso inválido!\rDeve estar entre 10.000 Kg e 30.000 Kg");

// Rows mostly change one thing on a valid label, so the message names the check under test. Where
// a row would trip a second check on the way, it switches that one off: the zero-weight row, for
// instance, disables the weight limits, which would refuse 0 kg first.
TEST(ValidaEtiqueta, EveryCheckWithItsMessageAndFontSize) {
  const std::vector<Caso> casos = {
      {"base label", [](JobPlant&, TEtiqueta&) {}, true, {}},
      // weight limits: the limits pass, one gram beyond fails
      {"weight at the maximum", [](JobPlant&, TEtiqueta& e) { e.pesoLiquido = 30; }, true, {}},
      {"weight at the minimum", [](JobPlant&, TEtiqueta& e) { e.pesoLiquido = 10; }, true, {}},
      {"one gram above the maximum", [](JobPlant&, TEtiqueta& e) { e.pesoLiquido = 30.001L; }, false, {{kPesoForaDosLimites, 23}}},
      {"one gram below the minimum", [](JobPlant&, TEtiqueta& e) { e.pesoLiquido = 9.999L; }, false, {{kPesoForaDosLimites, 23}}},
      {"limits not checked", [](JobPlant&, TEtiqueta& e) { e.pesoLiquido = 99; e.validaPesoMinimoMaximo = false; }, true, {}},
      // pieces per box
      {"pieces at the minimum", [](JobPlant&, TEtiqueta& e) { e.qtdPC = 3; }, true, {}},
      {"pieces below the minimum", [](JobPlant&, TEtiqueta& e) { e.qtdPC = 2; }, false,
       {{"Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 3 )", 20}}},
      {"pieces above the maximum", [](JobPlant&, TEtiqueta& e) { e.qtdPC = 6; }, false,
       {{"Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 5 )", 20}}},
      // expiry: today at midnight is earlier than now (08:30)
      {"expiry today at midnight", [](JobPlant&, TEtiqueta& e) { e.dataValidade = QDateTime(QDate(2026, 12, 15), QTime(0, 0)); }, false,
       {{"Data de Validade(15/12/2026) inválida!!", 20}}},
      {"expiry today at 23:59", [](JobPlant&, TEtiqueta& e) { e.dataValidade = QDateTime(QDate(2026, 12, 15), QTime(23, 59)); }, true, {}},
      // order, lot, product, pieces
      {"no order", [](JobPlant&, TEtiqueta& e) { e.idTabelaPcp = QVariant(); }, false,
       {{"Ordem de Produção não informada!\rÉ necessário Informar!", 24}}},
      {"unknown order", [](JobPlant&, TEtiqueta& e) { e.idTabelaPcp = 999; }, false,
       {{"Ordem de Produção não informada!\rÉ necessário Informar!", 24}}},
      {"no lot", [](JobPlant&, TEtiqueta& e) { e.numeroLote = 9999; }, false, {{"Informe o Lote!", 35}}},
      {"no product", [](JobPlant&, TEtiqueta& e) { e.codigoProduto = "  "; }, false, {{"Informe o Produto!", 35}}},
      {"no pieces", [](JobPlant&, TEtiqueta& e) { e.qtdPC = 0; }, false, {{"Informe a Quantidade de Peças!", 35}}},
      // tare and weight
      {"negative tare", [](JobPlant&, TEtiqueta& e) { e.tara = -0.001L; }, false, {{"Tara inválida, não pode ser negativa!", 30}}},
      {"negative tare not checked", [](JobPlant&, TEtiqueta& e) { e.tara = -1; e.validaTara = false; }, true, {}},
      {"zero weight", [](JobPlant&, TEtiqueta& e) { e.pesoLiquido = 0; e.validaPesoMinimoMaximo = false; }, false,
       {{"Peso inválido!\rPeso 0(zerado)!", 30}}},
      // the order item's state
      {"item paused", [](JobPlant& p, TEtiqueta&) { p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'P' WHERE ID_ITEM_TABELA_PCP = 11"); },
       false, {{"Item em Pausa!", 35}}},
      {"item concluded", [](JobPlant& p, TEtiqueta&) { p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = 11"); },
       false, {{"Item já concluído!", 35}}},
      {"manual production booked",
       [](JobPlant& p, TEtiqueta&) { p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIDA = 12 WHERE ID_ITEM_TABELA_PCP = 11"); },
       false, {{"Operação não permitida! Já existe lançamento de produção manual para este produto 1001 e OP 1 !", 18}}},
      // label language
      {"language with a description", [](JobPlant&, TEtiqueta& e) { e.validaIdiomaProduto = true; e.idIdioma = 3; }, true, {}},
      {"language without a description", [](JobPlant&, TEtiqueta& e) { e.validaIdiomaProduto = true; e.idIdioma = 2; }, false,
       {{"Idioma não cadastrado para o produto selecionado!", 20}}},
      {"language that is no number never reaches the SQL",
       [](JobPlant&, TEtiqueta& e) { e.validaIdiomaProduto = true; e.idIdioma = QStringLiteral("1 OR 1=1"); }, false,
       {{"Idioma não cadastrado para o produto selecionado!", 20}}},
      // carcass rail: no order, lot, product, weight or piece checks, but the factory code
      {"carcass rail without order, lot or weight",
       [](JobPlant&, TEtiqueta& e) {
         // Origin "T" marks the carcass rail. The values below would be refused on the base
         // label's line, such as 99 pieces against a maximum of 5 or a negative tare, so one
         // silent pass shows that these checks are all skipped.
         e.origemProcessoLinha = "T";
         e.idTabelaPcp = QVariant();
         e.numeroLote = 0;
         e.pesoLiquido = 0;
         e.qtdPC = 99;
         e.tara = -5;
       },
       true, {}},
      {"carcass rail without factory code",
       [](JobPlant&, TEtiqueta& e) {
         e.origemProcessoLinha = "T";
         // The line number is set because the expected message quotes it. The order, lot and
         // weight stay valid here, which leaves the empty factory code as the reason for the
         // refusal.
         e.idLinhaProducao = 103;
         e.codigoFabricaCodBar.clear();
       },
       false, {{"É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 103", 20}}},
      // production-date horizon: 30 days for the company of the product's warehouse
      {"production date at the horizon", [](JobPlant&, TEtiqueta& e) { e.dataProducao = QDateTime(QDate(2027, 1, 14), QTime(0, 0)); }, true, {}},
      {"production date beyond the horizon",
       [](JobPlant&, TEtiqueta& e) { e.dataProducao = QDateTime(QDate(2027, 1, 15), QTime(0, 0)); }, false,
       {{"Data de Produção(15/01/2027) inválida!!\rA maior data possível setada nos parâmetros de Materiais (parâmetro "
         "\"Dias Futuro Estoque\") é 14/01/2027.\rAltere o parâmetro ou modifique a data de produção na Ordem de Produção.",
         20}}},
      {"production date not checked",
       [](JobPlant&, TEtiqueta& e) {
         e.dataProducao = QDateTime(QDate(2027, 6, 1), QTime(0, 0));
         // This flag switches off the production-date horizon. Counted from 15/12/2026, 30 days
         // end on 14/01/2027, so 01/06/2027 would be refused with the flag on.
         e.validarDataValidade = false;
       },
       true, {}},
      // yield control
      {"yield with a started order", [](JobPlant&, TEtiqueta& e) { e.utilizaRendimento = true; }, true, {}},
      {"yield with an order not started",
       [](JobPlant&, TEtiqueta& e) {
         e.utilizaRendimento = true;
         // Order 7 gets past the check that turns away the unknown order 999, so the message is
         // the one for an order that exists but has not been started.
         e.idTabelaPcp = 7;
       },
       false, {{"Ordem de Produção não Iniciada pelo Controle de Produção!", 25}}},
      {"yield without raw-material family",
       [](JobPlant& p, TEtiqueta& e) {
         e.utilizaRendimento = true;
         // Emptying the whole table leaves product 1001 without a yield parameter while the table
         // itself still exists. The statement therefore runs and finds nothing, which gives the
         // check's own message and not a database error.
         p.c().execute("DELETE FROM ZENTA_VEN.FAMILIA_MATERIA_PRIMA");
       },
       false,
       {{"Rendimento ativado!!!\rProduto 1001 não possui \"parâmetro de rendimento\" cadastrado.\rProcesso abortado!", 25}}},
      {"yield only on deboning lines",
       [](JobPlant& p, TEtiqueta& e) {
         e.utilizaRendimento = true;
         // The family rows are deleted here as well, so the pass depends on this origin alone:
         // with the base label's origin the same deletion is refused.
         e.origemProcessoLinha = "M";
         p.c().execute("DELETE FROM ZENTA_VEN.FAMILIA_MATERIA_PRIMA");
       },
       true, {}},
      // piece traceability
      {"traceability: pieces left", [](JobPlant& p, TEtiqueta& e) { rastreabilidade(p, e); e.qtdPC = 2; e.validaQtdMinima = false; }, true, {}},
      {"traceability: more pieces than left", [](JobPlant& p, TEtiqueta& e) { rastreabilidade(p, e); }, false, {{kRastreio.arg(4).arg("2.25"), 18}}},
      {"traceability: raw-material return labels counted",
       [](JobPlant& p, TEtiqueta& e) {
         rastreabilidade(p, e);
         e.etiquetaRetornoMateriaPrima = true;
         // For a return the pieces are multiplied by the number of labels: 3 labels of 1 piece
         // make 3, more than the 2.25 left, although a single piece would fit. The minimum check
         // is off because 1 piece is below the minimum of 3 per box.
         e.qtdEtiquetas = 3;
         e.qtdPC = 1;
         e.validaQtdMinima = false;
       },
       false, {{kRastreio.arg(3).arg("2.25"), 18}}},
      // tracked raw material
      {"tracked raw material short in kg",
       [](JobPlant& p, TEtiqueta& e) { rastreio(p, e, "kg"); }, false,
       {{"Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 100.00 Kg, Quantidade Produzida 90.00 Kg. "
         "Ordem de Recebimento 7 de 10/12/2026 ID. Rastreio: 70",
         18}}},
      {"tracked raw material within the balance", [](JobPlant& p, TEtiqueta& e) { rastreio(p, e, "KG"); e.pesoLiquido = 10; }, true, {}},
      {"tracked raw material in another unit is never short", [](JobPlant& p, TEtiqueta& e) { rastreio(p, e, "CX"); }, true, {}},
      {"tracked raw material without a row", [](JobPlant&, TEtiqueta& e) { e.idRastreioOrigem = 71; }, true, {}},
      // raw-material return
      {"raw-material return with balance", [](JobPlant& p, TEtiqueta& e) { retorno(p, e, 5); }, true, {}},
      {"raw-material return without balance after an earlier failure: two messages",
       [](JobPlant& p, TEtiqueta& e) {
         retorno(p, e, 7.5);
         // 31 kg breaks the maximum of 30, yet the return check still runs and adds its own
         // message. A failed check does not always end the validation, and the messages keep the
         // order of the checks.
         e.pesoLiquido = 31;
       },
       false,
       {{kPesoForaDosLimites, 23},
        {"Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos "
         "2.500Kg lançados na Entrada da Produção !",
         25}}},
      {"raw-material return on an order not started",
       [](JobPlant& p, TEtiqueta& e) {
         retorno(p, e, 1);
         // Closing the order's time history makes it count as not started. The return of 1 kg is
         // well within the 5 kg weighed, so the balance cannot be what refuses the label. Yield
         // control is not needed for this check to apply to a return.
         p.c().execute("UPDATE ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = SYSDATE WHERE ID_TABELA_PCP = 1");
       },
       false, {{"Ordem de Produção não Iniciada pelo Controle de Produção!", 25}}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Each row gets its own plant, so the updates and deletes of one row cannot reach the next.
    JobPlant p;
    TEtiqueta e = p.etiqueta();
    caso.prepara(p, e);
    bool resultado = false;
    const auto ms = valida(p, e, &resultado);
    EXPECT_EQ(resultado, caso.valida);
    // Must be an ASSERT, since the loop below uses one index for both vectors. A mismatch leaves
    // the test at once, so the rows after it are not run.
    ASSERT_EQ(ms.size(), caso.mensagens.size());
    for (size_t i = 0; i < ms.size(); ++i) {
      EXPECT_EQ(ms[i].texto, caso.mensagens[i].texto);
      EXPECT_EQ(ms[i].fonte, caso.mensagens[i].fonte);
      EXPECT_TRUE(ms[i].som) << "messages of the check always sound";
    }
  }
}

// A check whose statement fails on the plant (a table it lacks) rejects the label and shows the
// database's error; a statement that runs and finds nothing keeps the checks' own outcome.
TEST(ValidaEtiqueta, AChecksFailingStatementRejectsTheLabelWithTheDatabasesError) {
  const struct {
    const char* nome;
    // Used twice: to rename the table and to look for its name in the error text, which proves
    // that the failure came from the statement that reads this table.
    const char* tabela;   // renamed away
    std::function<void(JobPlant&, TEtiqueta&)> prepara;
  } casos[] = {
      {"piece traceability", "ZENTA_PEC__PESAGEM_DESOSSA", rastreabilidade},
      {"production-date horizon", "ZENTA_MAT__PARAMETROS", [](JobPlant&, TEtiqueta&) {}},
      {"yield", "ZENTA_VEN__FAMILIA_MATERIA_PRIMA", [](JobPlant&, TEtiqueta& e) { e.utilizaRendimento = true; }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    JobPlant p;
    TEtiqueta e = p.etiqueta();
    caso.prepara(p, e);
    // execNative takes the table's stored name, schema and table joined by a double underscore,
    // where execute() is given SCHEMA.TABLE.
    p.c().execNative(QStringLiteral("ALTER TABLE %1 RENAME TO TABELA_FORA").arg(QLatin1String(caso.tabela)));
    QStringList erros;
    std::vector<Mensagem> ms;
    // With the fourth argument the check hands over the exception instead of a message. The caller
    // sees false, no message and exactly one error.
    const bool ok = labels::ValidaEtiqueta(
        e, p.database(), [&](const QString& t, int f, bool s) { ms.push_back({t, f, s}); },
        [&](const std::exception& erro) { erros << QString::fromUtf8(erro.what()); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ms.empty());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QLatin1String(caso.tabela))) << erros[0].toStdString();
  }
  // Without a row of the materials parameters the horizon is not checked: the label passes.
  JobPlant p;
  p.c().execute("DELETE FROM ZENTA_MAT.PARAMETROS");
  bool ok = false;
  EXPECT_TRUE(valida(p, p.etiqueta(), &ok).empty());
  EXPECT_TRUE(ok);
}

// The validation is not read-only: it can set the item's SITUACAO to "C". The calls below share
// one plant and depend on their order, each one starting from the item state left by the one
// before.
TEST(ValidaEtiqueta, ALabelThatTakesTheItemBeyondItsQuantityClosesItAndStillPasses) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.OrdemProducaoGenerica = true;
  bool ok = false;
  EXPECT_TRUE(valida(p, e, &ok).empty()) << "before the item's first entry nothing happens";
  EXPECT_TRUE(ok);
  // 2000 kg planned + 5 % tolerance = 2100 kg.
  entrada(p, 9001, 1, 11, 2081.5, 4);
  EXPECT_TRUE(valida(p, e, &ok).empty());
  EXPECT_TRUE(ok) << "2081.5 + 18.5 = 2100 is within";
  EXPECT_EQ(p.valor("SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 11").toString(), "A");
  // One gram more gives 2081.5 + 18.501 = 2100.001 kg, the smallest step past the limit. The next
  // call closes the item but still accepts this label.
  e.pesoLiquido = 18.501L;
  EXPECT_TRUE(valida(p, e, &ok).empty());
  EXPECT_TRUE(ok) << "an ordinary label that closes the item stays valid";
  EXPECT_EQ(p.valor("SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 11").toString(), "C");
  // Nothing about the label has changed since the accepted call. It is refused now because that
  // call left the item concluded.
  const auto ms = valida(p, e, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].texto, "Item já concluído!");
}

// A return adds its own weight to the label's: 2080 + 18.5 = 2098.5 kg would fit under 2100, but
// with the 5 kg return it is 2103.5. Unlike an ordinary label, the return is refused, and the item
// is closed all the same. The 5 kg are covered by the weighing, so the balance check adds no
// second message.
TEST(ValidaEtiqueta, ARawMaterialReturnThatOverrunsTheItemFails) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  retorno(p, e, 5);
  e.OrdemProducaoGenerica = true;
  entrada(p, 9001, 1, 11, 2080, 4);
  // Starts as true so that the false expected below must have been written by the call.
  bool ok = true;
  const auto ms = valida(p, e, &ok);   // 2080 + 18.5 + 5 > 2100
  EXPECT_FALSE(ok);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].texto, "Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!");
  EXPECT_EQ(ms[0].fonte, 35);
  EXPECT_EQ(p.valor("SELECT SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 11").toString(), "C");
}

// Two different error policies without an error callback: a failing item-state statement becomes a
// message and a false result, while a failure in the tracked raw-material lookup leaves as an
// exception.
TEST(ValidaEtiqueta, ErrorsOfTheItemStateShowTheirOwnTextAndOfTheTrackedItemLeave) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  p.c().execNative("ALTER TABLE ZENTA_PCP__ITEM_TABELA_PCP RENAME TO ITEM_FORA");
  bool ok = true;
  auto ms = valida(p, e, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(ms.size(), 1u);
  // None of the other messages expected here uses size 12, so it tells a database error from a
  // refusal. The wording comes from the database, hence only the test for non-empty text.
  EXPECT_EQ(ms[0].fonte, 12);
  EXPECT_FALSE(ms[0].texto.isEmpty());
  // The table goes back so that the second half can fail only on the tracked raw material.
  p.c().execNative("ALTER TABLE ITEM_FORA RENAME TO ZENTA_PCP__ITEM_TABELA_PCP");

  rastreio(p, e, "KG");
  // Must come after rastreio(), which inserts into this table.
  p.c().execNative("ALTER TABLE ZENTA_PCP__RECEPCAO_ITEM_RASTREADO RENAME TO RASTREIO_FORA");
  EXPECT_ANY_THROW(valida(p, e, &ok)) << "BuscaRastreioOrigem's errors end the job";
}

// Checks the lookup by itself, on the same rows that the balance cases use. It is given only the
// label and finds its row through idRastreioOrigem; the balance is received less produced, 100 -
// 90 = 10.
TEST(BuscaRastreioOrigem, SumsReceivedAndProducedWeights) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  rastreio(p, e, "KG");
  const auto r = labels::BuscaRastreioOrigem(e);
  EXPECT_EQ(r.idOrdemRecebimento, 7);
  EXPECT_EQ(r.dataRecebimento.date(), QDate(2026, 12, 10));
  EXPECT_EQ(r.idRastreioOrigem, 70);
  EXPECT_DOUBLE_EQ(r.pesoRecepcionado, 100);
  EXPECT_DOUBLE_EQ(r.pesoProduzido, 90);
  EXPECT_DOUBLE_EQ(r.saldoProduzir, 10);
  EXPECT_EQ(r.unidadeMedida, "KG");
  // The row stays in place and only its flag changes, yet the same label now gets a received
  // weight of 0 and an empty unit.
  p.c().execute("UPDATE ZENTA_PCP.RECEPCAO_ITEM_RASTREADO SET IGNORAR_RECEPCAO = 1 WHERE ID_RECEPCAO_ITEM_RASTREADO = 70");
  const auto ignorado = labels::BuscaRastreioOrigem(e);
  EXPECT_EQ(ignorado.pesoRecepcionado, 0);
  EXPECT_TRUE(ignorado.unidadeMedida.isEmpty());
}

}  // namespace
