#pragma once
// Helpers of the ERP stand-in tests: a plant with or without the demo, and short statements.
#include "support/test_plant.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/value.h"

#include <gtest/gtest.h>

namespace erp_test {

using testing_support::Backend;
using testing_support::TestPlant;

// Tests that run on a plant file and on a plant server alike: TEST_P on a suite derived from
// this class, and PLANT_BACKENDS(Suite) once per suite.
class OnBothBackends : public ::testing::TestWithParam<Backend> {};
#define PLANT_BACKENDS(Suite)                                                                        \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(Backend::File, Backend::Server),       \
                           [](const ::testing::TestParamInfo<Backend>& info) {                       \
                             return testing_support::backendName(info.param);                        \
                           })

inline QVariant value(db::Connection& c, const QString& sql, const db::Params& p = {}) { return c.selectValue(sql, p); }
inline qint64 integer(db::Connection& c, const QString& sql, const db::Params& p = {}) {
  return db::toInteger(c.selectValue(sql, p));
}
inline QString text(db::Connection& c, const QString& sql, const db::Params& p = {}) {
  return db::toText(c.selectValue(sql, p));
}

// The message of the db::Error that `f` raises; fails the test when it raises none.
template <typename F>
QString errorOf(F&& f) {
  try {
    f();
  } catch (const db::Error& e) {
    return e.message();
  }
  ADD_FAILURE() << "no error raised";
  return {};
}

// A box of the demo plant's deboning programme (order 1, item 11, product 1001).
inline void insertBox(db::Connection& c, qint64 id, const QString& caixa, double peso = 20.5, qint64 item = 11,
                      qint64 tabela = 1, qint64 seq = 1) {
  c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, DATA_PRODUCAO, "
                           "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, PRODUCAO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, "
                           "ID_LINHA_PRODUCAO, NOME_TERMINAL) VALUES (:id, :caixa, TRUNC(SYSDATE), :seq, :peso, 4, 1, "
                           ":tabela, :item, 101, 'DEMO-STATION')"),
            {{"id", id}, {"caixa", caixa}, {"seq", seq}, {"peso", peso}, {"tabela", tabela}, {"item", item}});
}

}  // namespace erp_test
