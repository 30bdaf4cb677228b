#include "erp/history_generator.h"

#include "erp/stored_units.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/session.h"
#include "platform/db/statement.h"

#include <QDateTime>
#include <algorithm>
#include <random>

namespace erp {

namespace {

constexpr int ProductsInHistory = 240;
constexpr int LinesInHistory = 6;
constexpr int ItemsPerOrder = 24;
constexpr qint64 BoxesPerOrderDay = 4000;
constexpr qint64 FirstProduct = 900001;
constexpr qint64 FirstLine = 9001;

// One INSERT text run for many rows.
class BulkInsert {
 public:
  BulkInsert(db::Connection& c, QString sql) : c_(c), sql_(std::move(sql)) {}
  void run(const db::Params& params) { c_.execute(sql_, params); }

 private:
  db::Connection& c_;
  QString sql_;
};

// Makes the sequence's next value follow `atLeast`.
void raiseSequence(db::Connection& c, const QString& name, qint64 atLeast) {
  if (c.isServer()) {
    c.execNative(QStringLiteral("SELECT setval('%1', GREATEST(%2, (SELECT last_value FROM %1)))").arg(name.toLower()).arg(atLeast));
    return;
  }
  c.execute(QStringLiteral("UPDATE SYS_SEQUENCES SET LAST_VALUE = MAX(LAST_VALUE, :v) WHERE NAME = :n"),
            {{QStringLiteral("v"), atLeast}, {QStringLiteral("n"), name}});
}

qint64 maxOf(db::Connection& c, const QString& table, const QString& column) {
  return db::toInteger(c.selectValue(QStringLiteral("SELECT NVL(MAX(%1), 0) FROM %2").arg(column, table)));
}

}  // namespace

void generateHistory(const QString& path, qint64 boxes, const Progress& progress) {
  registerStoredUnits();
  auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  auto& c = session->connection();
  const QDateTime today = QDateTime(session->plant().clock().now().date(), QTime(0, 0));
  std::mt19937_64 random(20261215);

  c.begin();
  try {
    // Master data the history refers to; existing rows are kept.
    c.execute(QStringLiteral("INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                             "SELECT 1, 'Empresa do histórico' FROM DUAL "
                             "WHERE NOT EXISTS (SELECT 1 FROM ZENTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1)"));
    for (int l = 0; l < LinesInHistory; ++l)
      c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, "
                               "DESCRICAO, TIPO_PROCESSO) SELECT :id, 1, :descricao, :tipo FROM DUAL "
                               "WHERE NOT EXISTS (SELECT 1 FROM ZENTA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :id)"),
                {{QStringLiteral("id"), FirstLine + l},
                 {QStringLiteral("descricao"), QStringLiteral("Linha histórica %1").arg(l + 1)},
                 {QStringLiteral("tipo"), QString(QStringLiteral("DMTEI")[l % 5])}});
    for (int p = 0; p < ProductsInHistory; ++p)
      c.execute(QStringLiteral("INSERT INTO ZENTA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                               "PESO_LIQUIDO) SELECT :seq, :codigo, :descricao, 20 FROM DUAL "
                               "WHERE NOT EXISTS (SELECT 1 FROM ZENTA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :seq)"),
                {{QStringLiteral("seq"), FirstProduct + p},
                 {QStringLiteral("codigo"), FirstProduct + p},
                 {QStringLiteral("descricao"), QStringLiteral("Produto histórico %1").arg(p + 1)}});

    const qint64 orderDays = std::max<qint64>(1, (boxes + BoxesPerOrderDay - 1) / BoxesPerOrderDay);
    qint64 orderId = maxOf(c, QStringLiteral("ZENTA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"));
    qint64 itemId = maxOf(c, QStringLiteral("ZENTA_PCP.ITEM_TABELA_PCP"), QStringLiteral("ID_ITEM_TABELA_PCP"));
    qint64 entryId = maxOf(c, QStringLiteral("ZENTA_PCP.LOTE_ENTRADA"), QStringLiteral("ID_LOTE_ENTRADA"));
    qint64 boxNumber = 0;

    // The bulk rows: the connection rewrites and prepares each text once and keeps it.
    BulkInsert order(c, QStringLiteral(
        "INSERT INTO ZENTA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, DESCRICAO, SITUACAO, "
        "DATA_PROGRAMACAO, DATA_PRODUCAO, DATA_CADASTRO, DATA_ENCERRAMENTO) VALUES (:ID, 1, :LINHA, :DESCRICAO, 'E', "
        ":DATA, :DATA, :DATA, :FIM)"));
    BulkInsert item(c, QStringLiteral(
        "INSERT INTO ZENTA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, "
        "QUANTIDADE_PRODUZIR) VALUES (:ID, :ORDEM, :PRODUTO, 'E', 100000)"));
    BulkInsert entry(c, QStringLiteral(
        "INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, PESO, "
        "QUANTIDADE, TARA_TOTAL, TARA_EMBALAGEM, TARA_CAIXA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, DATA_VALIDADE, "
        "ID_LINHA_PRODUCAO, NOME_TERMINAL, PRODUCAO, USUARIO_CRIACAO, DATA_ETIQUETA) VALUES (:ID, :CAIXA, :DATA, "
        ":PRODUTO, :PESO, :PECAS, :TARA, 0.1, :TARA_CAIXA, :ORDEM, :ITEM, :VALIDADE, :LINHA, 'HISTORICO', 1, 'SYSTEM', "
        ":MOMENTO)"));

    std::uniform_real_distribution<double> weight(8.0, 32.0);
    std::uniform_int_distribution<int> pieces(1, 12);
    std::uniform_int_distribution<int> productPick(0, ProductsInHistory - 1);
    qint64 done = 0;
    for (qint64 d = 0; d < orderDays && done < boxes; ++d) {
      const QDateTime day = today.addDays(-(orderDays - d));
      const qint64 line = FirstLine + (d % LinesInHistory);
      order.run({{QStringLiteral("ID"), ++orderId},
                     {QStringLiteral("LINHA"), line},
                     {QStringLiteral("DESCRICAO"), QStringLiteral("OP histórica %1").arg(orderId)},
                     {QStringLiteral("DATA"), day},
                     {QStringLiteral("FIM"), day.addSecs(20 * 3600)}});
      std::vector<std::pair<qint64, qint64>> items;   // (item, product)
      for (int i = 0; i < ItemsPerOrder; ++i) {
        const qint64 product = FirstProduct + productPick(random);
        item.run({{QStringLiteral("ID"), ++itemId}, {QStringLiteral("ORDEM"), orderId}, {QStringLiteral("PRODUTO"), product}});
        items.emplace_back(itemId, product);
      }
      const qint64 today_boxes = std::min(BoxesPerOrderDay, boxes - done);
      for (qint64 b = 0; b < today_boxes; ++b) {
        const auto& [itemKey, product] = items[static_cast<size_t>(b % ItemsPerOrder)];
        const double w = std::round(weight(random) * 1000.0) / 1000.0;
        entry.run({{QStringLiteral("ID"), ++entryId},
                       {QStringLiteral("CAIXA"), QStringLiteral("%1").arg(++boxNumber + 100000000LL, 12, 10, QChar('0'))},
                       {QStringLiteral("DATA"), day},
                       {QStringLiteral("PRODUTO"), product},
                       {QStringLiteral("PESO"), w},
                       {QStringLiteral("PECAS"), pieces(random)},
                       {QStringLiteral("TARA"), 0.9},
                       {QStringLiteral("TARA_CAIXA"), 0.8},
                       {QStringLiteral("ORDEM"), orderId},
                       {QStringLiteral("ITEM"), itemKey},
                       {QStringLiteral("VALIDADE"), day.addDays(365)},
                       {QStringLiteral("LINHA"), line},
                       {QStringLiteral("MOMENTO"), day.addSecs(6 * 3600 + b * 14)}});
        if (++done % 20000 == 0 && progress) progress(done, boxes);
      }
    }
    // The sequences continue above the history.
    raiseSequence(c, QStringLiteral("ZENTA_PCP.SQ_LOTE_ENTRADA"), entryId);
    raiseSequence(c, QStringLiteral("ZENTA_PCP.SQ_NUMERO_CAIXA"), boxNumber + 100000000LL);
    c.commit();
    if (progress) progress(done, boxes);
  } catch (...) {
    c.rollback();
    throw;
  }
  c.execNative(c.isServer() ? QStringLiteral("ANALYZE") : QStringLiteral("PRAGMA optimize"));
}

}  // namespace erp
