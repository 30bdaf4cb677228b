/*
 * Decides whether a label may be issued by running a fixed sequence of checks on its fields and on
 * the database. The first failure clears valid_, and the later checks then return at once, so
 * their order decides which message the operator sees; only the raw-material return still reads
 * its balance after a failure. A database error has different effects: some checks reject the
 * label, some only log it, and the tracked-origin lookup lets it leave ValidaEtiqueta() as an
 * exception. One check also writes, closing an order item whose planned quantity has been passed.
 */
#include "labels/validacao_etiqueta.h"

#include "host/error_form.h"

#include "host/session_services.h"
#include "labels/formato_numero.h"
#include "labels/leituras_guardadas.h"
#include "labels/parametros_etiqueta.h"
#include "platform/db/query.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcValidacao, "saida.labels.validation")

namespace labels {

namespace {

// Compared exactly, case included, with the text the database package returns.
const QString kIniciada = QStringLiteral("Iniciada");

// Text made only of spaces counts as null too, so numero() binds it as NULL instead of trying to
// read a number from it.
bool nulo(const QVariant& v) { return db::isNull(v) || db::toText(v).trimmed().isEmpty(); }

// A missing key is bound as NULL. An SQL comparison with NULL matches no row, so such a query
// finds nothing rather than the row with key 0.
void numero(db::Query& q, const QString& nome, const QVariant& v) {
  if (nulo(v))
    q.paramByName(nome).setNull(db::FieldType::Float);
  else
    q.paramByName(nome).setFloat(db::toFloat(v));
}

// An invalid date gives an empty string, which leaves a gap in a message instead of failing.
QString data(const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// A number as messages show it ("12", "12.5").
QString textoNumero(long double v) { return QString::number(static_cast<double>(v), 'g', 15); }

// The order's state as production control sees it (first 30 characters).
QString situacaoOrdem(db::Database& database, const QVariant& idTabelaPcp) {
  db::Query q(database);
  q.setSql(QStringLiteral(
      "SELECT /*PRG #8214*/ SUBSTR(ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(:ID_TABELA_PCP), 1, 30) SITUACAO FROM DUAL"));
  numero(q, QStringLiteral("ID_TABELA_PCP"), idTabelaPcp);
  q.open();
  // No row gives an empty string. That differs from kIniciada, so callers treat an order without a
  // state as not started.
  return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("SITUACAO")).asString();
}

const QString kMensagemOrdemNaoIniciada = QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!");

// The order item's remaining pieces (piece traceability).
const QStringList kSqlRastreabilidade = {
    QStringLiteral("WITH IT AS ("),
    QStringLiteral("  SELECT I.ID_TABELA_PCP, NVL(I.FATOR_RASTREABILIDADE_DESOSSA, 0) FATOR, P.SEQUENCIAL_PRODUTO,"),
    QStringLiteral("         P.ID_GRUPO_PRODUTO, T.ID_LINHA_PRODUCAO, OV.ID_DESTINO_ABATE"),
    QStringLiteral("    FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
    QStringLiteral("    JOIN ZENTA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
    QStringLiteral("    JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP"),
    QStringLiteral("    LEFT JOIN ZENTA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = T.ID_ORDEM_VENDA"),
    QStringLiteral("   WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP),"),
    // heads of the deboning weighings of the order on deboning lines
    QStringLiteral("CABECAS AS ("),
    QStringLiteral("  SELECT NVL(SUM(PD.QUANTIDADE_CABECA), 0) N"),
    QStringLiteral("    FROM ZENTA_PEC.PESAGEM_DESOSSA PD"),
    QStringLiteral("    JOIN ZENTA_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO"),
    QStringLiteral("    JOIN IT ON IT.ID_TABELA_PCP = OP.ID_TABELA_PCP"),
    QStringLiteral("    JOIN ZENTA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = PD.ID_LINHA_PRODUCAO"),
    QStringLiteral("   WHERE L.TIPO_PROCESSO = 'D'),"),
    // carcasses received by the order's offal line in a classification its destination accepts
    QStringLiteral("CARCACAS AS ("),
    QStringLiteral("  SELECT COUNT(1) N"),
    QStringLiteral("    FROM ZENTA_PEC.REGISTRO_ABATE RA"),
    QStringLiteral("    JOIN IT ON IT.ID_LINHA_PRODUCAO = RA.ID_LINHA_PRODUCAO"),
    QStringLiteral("    JOIN ZENTA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = RA.ID_LINHA_PRODUCAO"),
    QStringLiteral("    JOIN ZENTA_PEC.DESTINO_ABATE_CLASSIFICACAO DC"),
    QStringLiteral("      ON DC.ID_DESTINO_ABATE = IT.ID_DESTINO_ABATE AND DC.CLASSIFICACAO = RA.CLASSIFICACAO"),
    QStringLiteral("   WHERE L.TIPO_PROCESSO = 'M'),"),
    // pieces of the order per product, also divided by the product's own item factor
    QStringLiteral("SAIDAS AS ("),
    QStringLiteral("  SELECT LE.SEQUENCIAL_PRODUTO, P.ID_GRUPO_PRODUTO, G.ID_FAMILIA_PRODUTO, NVL(F.COMPOSICAO, 0) COMPOSICAO,"),
    QStringLiteral("         SUM(LE.QUANTIDADE) PECAS,"),
    QStringLiteral("         SUM(LE.QUANTIDADE * 1.0 / DECODE(NVL(I2.FATOR_RASTREABILIDADE_DESOSSA, 0), 0, 1, I2.FATOR_RASTREABILIDADE_DESOSSA)) PECAS_FATOR"),
    QStringLiteral("    FROM ZENTA_PCP.LOTE_ENTRADA LE"),
    QStringLiteral("    JOIN IT ON IT.ID_TABELA_PCP = LE.ID_TABELA_PCP"),
    QStringLiteral("    JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
    QStringLiteral("    LEFT JOIN ZENTA_VEN.GRUPO_PRODUTO G ON G.ID_GRUPO_PRODUTO = P.ID_GRUPO_PRODUTO"),
    QStringLiteral("    LEFT JOIN ZENTA_VEN.FAMILIA_PRODUTO F ON F.ID_FAMILIA_PRODUTO = G.ID_FAMILIA_PRODUTO"),
    QStringLiteral("    LEFT JOIN ZENTA_PCP.ITEM_TABELA_PCP I2 ON I2.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP"),
    QStringLiteral("   GROUP BY LE.SEQUENCIAL_PRODUTO, P.ID_GRUPO_PRODUTO, G.ID_FAMILIA_PRODUTO, F.COMPOSICAO)"),
    QStringLiteral("SELECT /*PRG #8214*/ ROUND(IT.FATOR * ((SELECT N FROM CABECAS) + (SELECT N FROM CARCACAS))"),
    // own output
    QStringLiteral("     - (NVL((SELECT SUM(S.PECAS) FROM SAIDAS S WHERE S.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO), 0)"),
    // group output: the other products of the group
    QStringLiteral("      + ROUND(NVL((SELECT SUM(S.PECAS_FATOR) FROM SAIDAS S WHERE S.ID_GRUPO_PRODUTO = IT.ID_GRUPO_PRODUTO"),
    QStringLiteral("                    AND S.SEQUENCIAL_PRODUTO <> IT.SEQUENCIAL_PRODUTO AND S.COMPOSICAO = 0), 0) * IT.FATOR, 2)"),
    // composition output: the largest product total of the group's composition families ...
    QStringLiteral("      + NVL((SELECT MAX(S.PECAS) FROM SAIDAS S WHERE S.ID_FAMILIA_PRODUTO IN"),
    QStringLiteral("               (SELECT GFC.ID_FAMILIA_PRODUTO FROM ZENTA_VEN.GRUPO_FAMILIA_COMPOSICAO GFC"),
    QStringLiteral("                 WHERE GFC.ID_GRUPO_PRODUTO = IT.ID_GRUPO_PRODUTO)), 0)"),
    // ... plus the entries of the group's products that belong to a composition family
    QStringLiteral("      + NVL((SELECT SUM(S.PECAS) FROM SAIDAS S WHERE S.ID_GRUPO_PRODUTO = IT.ID_GRUPO_PRODUTO"),
    QStringLiteral("               AND S.SEQUENCIAL_PRODUTO <> IT.SEQUENCIAL_PRODUTO AND S.COMPOSICAO = 1), 0)), 2)"),
    QStringLiteral("       QUANTIDADE_PC_RESTANTE"),
    QStringLiteral("  FROM IT")};

// One object judges one label: valida_ only ever goes from true to false, and nothing resets it.
// The label, the database and both callbacks are held by reference, so the object must not outlive
// the call that supplied them.
class Validacao {
 public:
  Validacao(const TEtiqueta& e, db::Database& d, const MostraMensagemFn& m, const MostraErroFn& erro)
      : e_(e), db_(d), mostra_(m), mostraErro_(erro) {}

  bool executa() {
    // The server's clock is read once, before the checks that need it, so the production-date
    // horizon and the expiry are judged against the same moment.
    agora_ = host::DataHoraServidor();
    // Lines of origin 'T' skip the block of checks on order, lot, weight, pieces, item state and
    // language. Traceability before it and the date, yield and return checks after it are still
    // called for them.
    const bool tendal = e_.origemProcessoLinha == QLatin1String("T");
    rastreabilidadePecas();
    // Tested only while the label is valid, so that a traceability failure is not followed by a
    // second message.
    if (valida_ && tendal && e_.imprimeCodigoFabricaCodBar && e_.codigoFabricaCodBar.isEmpty())
      falha(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => ") +
                textoNumero(e_.idLinhaProducao),
            20);
    if (!tendal) {
      ordemELote();
      tarasEPeso();
      quantidadePecas();
      situacaoItem();
      quantidadeProgramada();
      idioma();
      limitesPeso();
    }
    // From here on the checks are called for every line origin, and each one looks at its own
    // flags to decide whether it applies.
    horizonteDataProducao();
    validade();
    rendimento();
    rastreioOrigem();
    retornoMateriaPrima();
    return valida_;
  }

 private:
  void falha(const QString& texto, int fonte) {
    valida_ = false;
    // The callback may be empty; the label is then rejected without a message.
    if (mostra_) mostra_(texto, fonte, true);
  }

  // A check whose statement fails (a table or column the plant lacks, for instance) cannot vouch
  // for the label: the label is rejected and the operator sees the database's error on the error
  // form. A statement that runs and finds nothing is not a failure.
  void falhaDoBanco(const char* verificacao, const std::exception& ex) {
    valida_ = false;
    qCWarning(lcValidacao) << verificacao << "failed:" << ex.what();
    // Without an error callback the exception goes to the host's general handler, so the
    // operator's side still hears of it.
    if (mostraErro_)
      mostraErro_(ex);
    else
      host::handleUncaughtError(ex);
  }

  // 1. Piece traceability of the order item.
  void rastreabilidadePecas() {
    if (!valida_ || !e_.validaPcPrdRastreabilidade) return;
    QVariant restante;
    try {
      db::Query q(db_);
      // The query multiplies the item's factor by heads plus carcasses and subtracts what the
      // order has already put out. With factor 2, 10 heads and 5 carcasses, 30 pieces are
      // possible. If 12 of the product itself exist, and 6 of another product of the group whose
      // factor is 3, those 6 count as 6 / 3 * 2 = 4, and 14 remain. A factor of 0 makes nothing
      // possible.
      q.setSql(kSqlRastreabilidade);
      q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(e_.codigoProduto);
      numero(q, QStringLiteral("ID_ITEM_TABELA_PCP"), e_.idItemTabelaPcp);
      q.open();
      // Without the item the remaining pieces read as 0.
      restante = q.isEmpty() ? QVariant(0.0) : q.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).value();
      // A null result becomes 0, so the comparisons below and the message both have a number to
      // work with.
      if (db::isNull(restante)) restante = 0.0;
    } catch (const std::exception& ex) {
      return falhaDoBanco("piece traceability", ex);
    }
    const double r = db::toFloat(restante);
    // A return label is measured by its number of labels first. If that fits, the pieces are still
    // compared below, so both must stay within the remainder. Reaching it exactly passes: 10
    // remaining allows 10, not 11.
    if (e_.etiquetaRetornoMateriaPrima && r < e_.qtdEtiquetas) {
      falha(MensagemRastreabilidade(e_.qtdEtiquetas, restante), 18);
      return;
    }
    if (r < e_.qtdPC) falha(MensagemRastreabilidade(e_.qtdPC, restante), 18);
  }

  // 3, 4. Order, lot, product and pieces.
  void ordemELote() {
    if (!valida_) return;
    // The order and the lot the station named exist for as long as it keeps them: found once,
    // they are not looked for again until the station names another product, order or lot.
    const auto busca = [this](const QString& tabela, const QString& coluna, const QVariant& chave) {
      try {
        // The key holds the table as well as the value, so an order 12 and a lot 12 are remembered
        // apart. Null results are marked as not found by the last lambda.
        return LeiturasGuardadas::instancia().lembra<QVariant>(
            db_, QStringLiteral("Existe|%1|%2").arg(tabela, db::toText(chave)),
            [&] { return host::BuscaValor(tabela, coluna, coluna, chave); }, [](const QVariant& v) { return !db::isNull(v); });
      } catch (const std::exception& ex) {
        qCWarning(lcValidacao) << "lookup in" << tabela << "failed:" << ex.what();
        // A failed lookup looks the same as a missing row from here on: the operator is asked for
        // the order or the lot, and only the log tells the real cause.
        return QVariant();
      }
    };
    // A blank order number is not looked up at all; it goes straight to the message about the
    // missing order.
    const QVariant ordem = nulo(e_.idTabelaPcp) ? QVariant() : busca(QStringLiteral("ZENTA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"), e_.idTabelaPcp);
    const QVariant lote = busca(QStringLiteral("ZENTA_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"), e_.numeroLote);
    // Both lookups have run by now, so this order only settles which message is shown: order
    // first, then lot, product and pieces.
    if (db::isNull(ordem)) return falha(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
    if (db::isNull(lote)) return falha(QStringLiteral("Informe o Lote!"), 35);
    if (e_.codigoProduto.trimmed().isEmpty()) return falha(QStringLiteral("Informe o Produto!"), 35);
    if (e_.qtdPC == 0) return falha(QStringLiteral("Informe a Quantidade de Peças!"), 35);
  }

  // 5. Tare and weight.
  void tarasEPeso() {
    if (!valida_) return;
    // A tare of exactly 0 is accepted.
    if (e_.validaTara && e_.tara < 0) return falha(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
    if (e_.validaPeso && e_.pesoLiquido == 0) return falha(QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30);
  }

  // 6. Pieces per box.
  void quantidadePecas() {
    if (!valida_) return;
    // Both limits are inclusive and each has its own flag: with a minimum of 5 and a maximum of
    // 10, boxes of 5 and of 10 pieces pass.
    if (e_.validaQtdMinima && e_.qtdPC < e_.qtdPcMinima)
      return falha(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: ") +
                       QString::number(e_.qtdPcMinima) + QStringLiteral(" )"),
                   20);
    if (e_.validaQtdMaxima && e_.qtdPC > e_.qtdPcMaxima)
      return falha(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ") +
                       QString::number(e_.qtdPcMaxima) + QStringLiteral(" )"),
                   20);
  }

  // 7. State of the order item.
  void situacaoItem() {
    if (!valida_) return;
    try {
      db::Query q(db_);
      q.setSql(QStringList{
          QStringLiteral("SELECT /*PRG #8214*/ I.SITUACAO, I.QUANTIDADE_PRODUZIDA"),
          QStringLiteral("  FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
          QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
          QStringLiteral(" WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO")});
      numero(q, QStringLiteral("ID_ITEM_TABELA_PCP"), e_.idItemTabelaPcp);
      q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(e_.codigoProduto);
      q.open();
      // The item must exist with this very product; when the pair is not found there is no state
      // to judge, and the check passes.
      if (q.isEmpty()) return;
      const QString situacao = q.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed();
      if (situacao == QLatin1String("P")) return falha(QStringLiteral("Item em Pausa!"), 35);
      // 'C' is also what quantidadeProgramada() writes when an item goes beyond its plan, so the
      // labels that follow the closing one are stopped here.
      if (situacao == QLatin1String("C")) return falha(QStringLiteral("Item já concluído!"), 35);
      // Production entered by hand on the item excludes labels for it: any quantity above 0
      // rejects the label.
      if (q.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat() > 0)
        return falha(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto ") +
                         e_.codigoProduto + QStringLiteral(" e OP ") + db::toText(e_.idTabelaPcp) + QStringLiteral(" !"),
                     18);
    } catch (const std::exception& ex) {
      // A database error rejects the label as well, but its text goes through the ordinary message
      // callback and not to the error form.
      falha(QString::fromUtf8(ex.what()), 12);
    }
  }

  // 8. Quantity planned for the item: the label that takes it beyond closes it.
  void quantidadeProgramada() {
    // Applies only when the OrdemProducaoGenerica flag is set. Despite its place among the checks,
    // it rejects return labels only; for an ordinary label its effect is to close the item.
    if (!valida_ || !e_.OrdemProducaoGenerica) return;
    try {
      db::Query q(db_);
      q.setSql(QStringList{
          QStringLiteral("SELECT /*PRG #8214*/ COUNT(1) QUANTIDADE, SUM(LE.PESO) PESO, I.SITUACAO,"),
          QStringLiteral("       I.QUANTIDADE_PRODUZIR * (1 + NVL(I.TOLERANCIA, 0) / 100.0) QUANTIDADE_PRODUZIR"),
          QStringLiteral("  FROM ZENTA_PCP.LOTE_ENTRADA LE"),
          QStringLiteral("  JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP"),
          QStringLiteral(" WHERE LE.ID_TABELA_PCP = :ID_TABELA_PCP AND LE.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
          QStringLiteral("   AND LE.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"),
          QStringLiteral(" GROUP BY I.SITUACAO, I.QUANTIDADE_PRODUZIR, I.TOLERANCIA")});
      numero(q, QStringLiteral("ID_TABELA_PCP"), e_.idTabelaPcp);
      numero(q, QStringLiteral("ID_ITEM_TABELA_PCP"), e_.idItemTabelaPcp);
      q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setFloat(e_.sequencialProduto);
      q.open();
      if (q.isEmpty()) return;   // the item's first entry
      // Only an item in state 'A' is measured against its plan and closed; in other states it is
      // left as it is.
      if (q.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed() != QLatin1String("A")) return;
      const db::Field limite = q.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR"));
      // An item without a planned quantity has no limit.
      if (limite.isNull()) return;
      long double total;
      // Products counted in units ('U') compare the number of entries, others the weight. The
      // label being checked is not yet among the entries, so its own weight, or 1, is added, and a
      // return label adds its return weight or its number of labels on top.
      if (e_.unidadeMedidaProduto != QLatin1String("U")) {
        total = q.fieldByName(QStringLiteral("PESO")).asFloat() + e_.pesoLiquido;
        if (e_.etiquetaRetornoMateriaPrima) total += e_.pesoRetornoMateriaPrima;
      } else {
        total = q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat() + 1;
        if (e_.etiquetaRetornoMateriaPrima) total += e_.qtdEtiquetas;
      }
      // The limit already includes the tolerance, and reaching it exactly does not close the item.
      // With 1000 planned and 5 percent tolerance it is 1050: entries of 1040 plus a label of 10
      // stay open, while a label of 12 makes 1052 and closes it.
      if (total <= limite.asFloat()) return;
      db::Query fecha(db_);
      fecha.setSql(QStringLiteral("UPDATE /*PRG #8214*/ ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' "
                                  "WHERE ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"));
      numero(fecha, QStringLiteral("ID_ITEM_TABELA_PCP"), e_.idItemTabelaPcp);
      fecha.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setFloat(e_.sequencialProduto);
      fecha.execSql();
      // The item is closed in either case, but an ordinary label that goes over the plan is still
      // accepted; a return label is refused.
      if (e_.etiquetaRetornoMateriaPrima)
        falha(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
    } catch (const std::exception& ex) {
      // An error in the reading or in the closing UPDATE is only logged, and the label stays
      // valid. If the UPDATE fails, the refusal of a return label above is not reached either.
      qCWarning(lcValidacao) << "programmed quantity of item" << e_.idItemTabelaPcp << "not checked:" << ex.what();
    }
  }

  // 9. The product's description in the label language.
  void idioma() {
    if (!valida_ || !e_.validaIdiomaProduto) return;
    QVariant descricao;
    // The language is a number; anything else finds no description (it never reaches the SQL).
    bool numerico = false;
    const double idioma = db::toText(e_.idIdioma).trimmed().toDouble(&numerico);
    if (numerico && !nulo(e_.idIdioma)) {
      try {
        descricao = host::BuscaValor(QStringLiteral("ZENTA_VEN.PRODUTO_PCP"), QStringLiteral("DESCRICAO"),
                                     QStringLiteral("SEQUENCIAL_PRODUTO"), e_.sequencialProduto,
                                     QStringLiteral("ID_IDIOMA = ") + QString::number(idioma, 'g', 15));
      } catch (const std::exception& ex) {
        qCWarning(lcValidacao) << "product description not read:" << ex.what();
      }
    }
    // Three cases end here with the same message: a language that is not a number, a product
    // without a description in it, and a read that failed.
    if (db::isNull(descricao)) falha(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
  }

  // 10. Net weight within the lot's limits (the limits pass).
  void limitesPeso() {
    if (!valida_ || !e_.validaPesoMinimoMaximo) return;
    if (e_.pesoLiquido > e_.pesoMaximo || e_.pesoLiquido < e_.pesoMinimo) falha(MensagemLimitesPeso(e_.pesoMinimo, e_.pesoMaximo), 23);
  }

  // 11. Production date within the materials' future-stock horizon.
  void horizonteDataProducao() {
    if (!valida_ || !e_.validarDataValidade) return;
    try {
      db::Query q(db_);
      q.setSql(QStringList{
          QStringLiteral("SELECT /*PRG #8214*/ MP.DIAS_FUTUROS_ESTOQUE"),
          QStringLiteral("  FROM ZENTA_VEN.PRODUTO P"),
          QStringLiteral("  JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
          QStringLiteral("  JOIN ZENTA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO"),
          QStringLiteral("  JOIN ZENTA_MAT.PARAMETROS MP ON MP.CODIGO_EMPRESA = A.CODIGO_EMPRESA"),
          QStringLiteral(" WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO")});
      q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setFloat(e_.sequencialProduto);
      q.open();
      // A product that is not linked through a material and its warehouse to the company's
      // parameters finds no row, and the check passes.
      if (q.isEmpty()) return;
      const db::Field dias = q.fieldByName(QStringLiteral("DIAS_FUTUROS_ESTOQUE"));
      // Without a configured number of days there is no horizon.
      if (dias.isNull()) return;
      // Fractions of a day are dropped and only dates are compared. With a server date of 10 March
      // and a parameter of 2.7, the limit is 12 March: a production date of the 12th passes and
      // the 13th fails.
      const QDate limite = agora_.date().addDays(static_cast<qint64>(std::floor(dias.asFloat())));
      if (limite < e_.dataProducao.date())
        falha(QStringLiteral("Data de Produção(") + data(e_.dataProducao) + QStringLiteral(") inválida!!") + QStringLiteral("\r") +
                  QStringLiteral("A maior data possível setada nos parâmetros de Materiais (parâmetro \"Dias Futuro Estoque\") é ") +
                  limite.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(".") + QStringLiteral("\r") +
                  QStringLiteral("Altere o parâmetro ou modifique a data de produção na Ordem de Produção."),
              20);
    } catch (const std::exception& ex) {
      falhaDoBanco("production-date horizon", ex);
    }
  }

  // 12. Expiry: earlier than now (date and time) fails; today at midnight is earlier than now.
  void validade() {
    if (!valida_) return;
    // Validity is tested first, so a missing date is rejected whatever the comparison would give.
    // An expiry of today at 00:00 fails at 08:00, since the time of day counts.
    if (!e_.dataValidade.isValid() || e_.dataValidade < agora_)
      falha(QStringLiteral("Data de Validade(") + textoValor(e_.dataValidade) + QStringLiteral(") inválida!!"), 20);
  }

  // 13. Yield control of deboning.
  void rendimento() {
    // Applies only with yield control switched on and on lines of origin 'D'.
    if (!valida_ || !e_.utilizaRendimento || e_.origemProcessoLinha != QLatin1String("D")) return;
    try {
      if (situacaoOrdem(db_, e_.idTabelaPcp) != kIniciada) return falha(kMensagemOrdemNaoIniciada, 25);
      // For any other value of producao a started order is enough; only production 1 also needs
      // the yield parameter.
      if (e_.producao != 1) return;
      db::Query q(db_);
      q.setSql(QStringList{
          QStringLiteral("SELECT /*PRG #8214*/ COUNT(1) N"),
          QStringLiteral("  FROM ZENTA_VEN.PRODUTO P"),
          QStringLiteral("  JOIN ZENTA_VEN.GRUPO_PRODUTO G ON G.ID_GRUPO_PRODUTO = P.ID_GRUPO_PRODUTO"),
          QStringLiteral("  JOIN ZENTA_VEN.FAMILIA_MATERIA_PRIMA FM ON FM.ID_FAMILIA_PRODUTO = G.ID_FAMILIA_PRODUTO"),
          QStringLiteral("  JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = FM.CODIGO_MATERIAL"),
          QStringLiteral("  JOIN ZENTA_VEN.PRODUTO PM ON PM.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
          QStringLiteral(" WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO")});
      q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setFloat(e_.sequencialProduto);
      q.open();
      // COUNT without GROUP BY returns a row even when nothing matches, so no test for an empty
      // result is needed. The count is above 0 when the product's family has a raw material that
      // is itself registered as a product.
      if (q.fieldByName(QStringLiteral("N")).asInteger() == 0)
        falha(QStringLiteral("Rendimento ativado!!!\rProduto ") + e_.codigoProduto +
                  QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") + QStringLiteral("\r") +
                  QStringLiteral("Processo abortado!"),
              25);
    } catch (const std::exception& ex) {
      falhaDoBanco("yield control", ex);
    }
  }

  // 14. Tracked raw material: the balance still to produce. Its errors end the job.
  void rastreioOrigem() {
    if (!valida_ || nulo(e_.idRastreioOrigem)) return;
    // Not wrapped in a try block: a database error here passes through executa() to the caller of
    // ValidaEtiqueta() instead of counting as a failed check.
    const TRastreioOrigem r = BuscaRastreioOrigem(e_);
    // The balance is a weight in kilograms, so it is compared only when the tracked product's unit
    // is KG, in any case of letters. Other units pass unchecked.
    if (r.unidadeMedida.toUpper() != QLatin1String("KG")) return;
    // Using up the balance exactly is allowed. With 500 received and 480 produced, 20 remain: a
    // label of 20 passes and one of 20.5 fails. The net weight is cast to double to match the
    // balance, because a wider long double 20.1 could otherwise compare as greater than the same
    // figure held as a double.
    const bool curto = e_.etiquetaRetornoMateriaPrima ? r.saldoProduzir < e_.pesoRetornoMateriaPrima
                                                      : static_cast<double>(e_.pesoLiquido) > r.saldoProduzir;
    if (curto)
      falha(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
                FormataNumero(r.pesoRecepcionado, QStringLiteral("#####0.00")) + QStringLiteral(" Kg, Quantidade Produzida ") +
                FormataNumero(r.pesoProduzido, QStringLiteral("#####0.00")) + QStringLiteral(" Kg. Ordem de Recebimento ") +
                textoNumero(r.idOrdemRecebimento) + QStringLiteral(" de ") + data(r.dataRecebimento) +
                QStringLiteral(" ID. Rastreio: ") + textoNumero(r.idRastreioOrigem),
            18);
  }

  // 15. Raw-material return: the order must be started, and there must be weight to return.
  void retornoMateriaPrima() {
    // Unlike the other checks, this one does not stop when the label has already failed, so its
    // balance message can follow an earlier one.
    if (!e_.etiquetaRetornoMateriaPrima) return;
    try {
      // The order's state is asked for only while the label is valid. If that query fails, the
      // error is logged and the balance below is still checked.
      if (valida_ && situacaoOrdem(db_, e_.idTabelaPcp) != kIniciada) falha(kMensagemOrdemNaoIniciada, 25);
    } catch (const std::exception& ex) {
      qCWarning(lcValidacao) << "order state not read:" << ex.what();
    }
    // Read whether or not the label is still valid.
    try {
      // For each production order of the table, the balance is the weight weighed in deboning,
      // limited to the piece types set up for this product's return, less the weight already
      // returned.
      db::Query q(db_);
      q.setSql(QStringList{
          QStringLiteral("SELECT /*PRG #8214*/ OP.ID_ORDEM_PRODUCAO,"),
          QStringLiteral("       NVL((SELECT SUM(PD.PESO)"),
          QStringLiteral("              FROM ZENTA_PEC.PESAGEM_DESOSSA PD"),
          QStringLiteral("              JOIN ZENTA_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO"),
          QStringLiteral("             WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"),
          QStringLiteral("               AND PP.TIPO_PECA IN (SELECT R.TIPO_PECA_RETORNO"),
          QStringLiteral("                                      FROM ZENTA_PCP.PARAMETROS_PRODUTO_RETORNO R"),
          QStringLiteral("                                      JOIN ZENTA_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA"),
          QStringLiteral("                                     WHERE R.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"),
          QStringLiteral("                                       AND PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA)), 0)"),
          QStringLiteral("     - NVL((SELECT SUM(EDR.PESO_RETORNO) FROM ZENTA_PEC.ENTRADA_DESOSSA_RETORNO EDR"),
          QStringLiteral("             WHERE EDR.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO), 0) SALDO_RETORNO"),
          QStringLiteral("  FROM ZENTA_PCP.ORDEM_PRODUCAO OP"),
          QStringLiteral("  JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP"),
          QStringLiteral(" WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP"),
          QStringLiteral(" ORDER BY SALDO_RETORNO DESC")});
      q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setFloat(e_.sequencialProduto);
      numero(q, QStringLiteral("ID_TABELA_PCP"), e_.idTabelaPcp);
      q.open();
      // With no production order there is no balance to compare, and the verdict stays as it was.
      if (q.isEmpty()) return;
      // The rows are sorted by balance, largest first, so the first one tells whether any single
      // production order can cover the return; balances are not added together.
      const double saldo = q.fieldByName(QStringLiteral("SALDO_RETORNO")).asFloat();
      // Returning the whole balance is allowed. With 120 weighed and 100 returned, 20 are left: a
      // return of 25 fails, and the message gives the missing 5.000 Kg.
      if (saldo - e_.pesoRetornoMateriaPrima < 0)
        falha(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos ") +
                  FormataNumero(e_.pesoRetornoMateriaPrima - saldo, QStringLiteral("#,##0.000")) +
                  QStringLiteral("Kg lançados na Entrada da Produção !"),
              25);
    } catch (const std::exception& ex) {
      // An error in reading the balance is logged and does not reject the label.
      qCWarning(lcValidacao) << "raw-material return balance not read:" << ex.what();
    }
  }

  const TEtiqueta& e_;
  db::Database& db_;
  const MostraMensagemFn& mostra_;
  const MostraErroFn& mostraErro_;
  QDateTime agora_;
  bool valida_ = true;
};

}  // namespace

// The same list the check runs. It lives as long as the program, so the reference can be kept.
const QStringList& SqlRastreabilidadePecas() { return kSqlRastreabilidade; }

QString MensagemRastreabilidade(qint64 quantidadeInformada, const QVariant& restante) {
  return QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (") +
         QString::number(quantidadeInformada) + QStringLiteral(") ultrapassou a quantidade restante possível(") + db::toText(restante) +
         QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
}

QString MensagemLimitesPeso(long double pesoMinimo, long double pesoMaximo) {
  return QStringLiteral("Peso inválido!\rDeve estar entre ") + FormataNumero(pesoMinimo, QStringLiteral("0.000 Kg")) +
         QStringLiteral(" e ") + FormataNumero(pesoMaximo, QStringLiteral("0.000 Kg"));
}

// Adds up the stock entries that carry this tracking id. Entries tied to a reception item count as
// received; those without one count as produced if they belong to an order and are not from a
// return lot. Entries of 300 and 200 received and 480 produced give a balance of 20.
TRastreioOrigem BuscaRastreioOrigem(const TEtiqueta& etiqueta) {
  // Runs on the host's own database connection, not on the one handed to ValidaEtiqueta().
  db::Query q(host::dataBase());
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG #8214*/ R.ID_RECEPCAO_PRODUTO, RP.DATA_RECEPCAO, R.ID_RECEPCAO_ITEM_RASTREADO,"),
      QStringLiteral("       P.CODIGO_UNIDADE_MEDIDA,"),
      QStringLiteral("       NVL(SUM(CASE WHEN LE.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN LE.PESO END), 0) PESO_RECEPCIONADO,"),
      QStringLiteral("       NVL(SUM(CASE WHEN LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL AND LE.ID_TABELA_PCP IS NOT NULL"),
      QStringLiteral("                     AND LE.ID_ITEM_LOTE_DEVOLUCAO IS NULL THEN LE.PESO END), 0) PESO_PRODUZIDO"),
      QStringLiteral("  FROM ZENTA_PCP.RECEPCAO_ITEM_RASTREADO R"),
      QStringLiteral("  JOIN ZENTA_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO"),
      QStringLiteral("  LEFT JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.LOTE_ENTRADA LE ON LE.ID_RASTREIO_ORIGEM = R.ID_RECEPCAO_ITEM_RASTREADO"),
      QStringLiteral(" WHERE R.ID_RECEPCAO_ITEM_RASTREADO = :ID_RASTREIO_ORIGEM AND NVL(R.IGNORAR_RECEPCAO, 0) = 0"),
      QStringLiteral(" GROUP BY R.ID_RECEPCAO_PRODUTO, RP.DATA_RECEPCAO, R.ID_RECEPCAO_ITEM_RASTREADO, P.CODIGO_UNIDADE_MEDIDA")});
  numero(q, QStringLiteral("ID_RASTREIO_ORIGEM"), etiqueta.idRastreioOrigem);
  q.open();
  TRastreioOrigem r;
  // An unknown id and a reception marked to be ignored both end here, and the caller gets a result
  // with none of its fields filled in. A tracked item without stock entries does return a row,
  // with both weights 0, because the entries are outer-joined.
  if (q.isEmpty()) return r;
  r.idOrdemRecebimento = q.fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).asFloat();
  r.dataRecebimento = q.fieldByName(QStringLiteral("DATA_RECEPCAO")).asDateTime();
  r.idRastreioOrigem = q.fieldByName(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO")).asFloat();
  r.pesoRecepcionado = q.fieldByName(QStringLiteral("PESO_RECEPCIONADO")).asFloat();
  r.pesoProduzido = q.fieldByName(QStringLiteral("PESO_PRODUZIDO")).asFloat();
  r.saldoProduzir = r.pesoRecepcionado - r.pesoProduzido;
  r.unidadeMedida = q.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString();
  return r;
}

bool ValidaEtiqueta(const TEtiqueta& etiqueta, db::Database& database, const MostraMensagemFn& mostraMensagem,
                    const MostraErroFn& mostraErro) {
  // The Validacao object is a temporary that ends with this statement, which keeps its references
  // to the arguments valid for its whole life.
  return Validacao(etiqueta, database, mostraMensagem, mostraErro).executa();
}

}  // namespace labels
