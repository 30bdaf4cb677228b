// A number is stored with the scale its column declares, as Oracle's NUMBER(p,s) stores it: a tare
// computed as 0.0720000000000001 is kept and read back as 0.072, on a plant file and on a server,
// whether the row is inserted or updated, so sums and labels show no binary tails.
#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/value.h"
#include "test_plant.h"

#include <QLocale>
#include <gtest/gtest.h>

using testing_support::Backend;
using testing_support::TestPlant;

namespace {

struct CasoEscala {
  const char* coluna;   // of ESCALA below
  double dado;
  const char* lido;
};

// Oracle's rounding: half away from zero on the decimal value.
const CasoEscala Casos[] = {
    {"TARA", 0.0720000000000001, "0.072"},
    {"TARA", 0.012 * 6, "0.072"},
    {"TARA", 18.4999999999, "18.5"},
    {"TARA", -1.0005, "-1.001"},
    {"TARA", 21.5, "21.5"},
    {"PRECO", 2.675, "2.68"},
    {"QTDE", 2.5, "3"},
    {"QTDE", -2.5, "-3"},
    {"QTDE", 12, "12"},
    // A column without a declared scale keeps the number as it is.
    {"LIVRE", 0.0720000000000001, "0.0720000000000001"},
};

QString texto(const QVariant& v) { return QString::number(db::toFloat(v), 'g', QLocale::FloatingPointShortest); }

class EscalaDaColuna : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    c().execute(QStringLiteral("CREATE TABLE ESCALA (ID NUMBER(5) PRIMARY KEY, TARA NUMBER(15,3), PRECO NUMBER(10,2),"
                               " QTDE NUMBER(10), LIVRE NUMBER)"));
  }
  db::Connection& c() { return plant.connection(); }
  QVariant lido(int id, const QString& coluna) {
    return c().selectValue(QStringLiteral("SELECT %1 FROM ESCALA WHERE ID = :ID").arg(coluna), {{QStringLiteral("ID"), id}});
  }
  TestPlant plant{GetParam()};
};

}  // namespace

TEST_P(EscalaDaColuna, InseridoEAlteradoComAEscalaDeclarada) {
  int id = 0;
  for (const CasoEscala& caso : Casos) {
    const QString coluna = QString::fromLatin1(caso.coluna);
    ++id;
    c().execute(QStringLiteral("INSERT INTO ESCALA (ID, %1) VALUES (:ID, :V)").arg(coluna),
                {{QStringLiteral("ID"), id}, {QStringLiteral("V"), caso.dado}});
    EXPECT_EQ(texto(lido(id, coluna)).toStdString(), caso.lido) << "inserted " << caso.coluna << " " << caso.dado;
    EXPECT_EQ(db::toFloat(lido(id, coluna)), QString::fromLatin1(caso.lido).toDouble());
    // The row updated (from another value, inside a transaction).
    c().execute(QStringLiteral("UPDATE ESCALA SET %1 = 1 WHERE ID = :ID").arg(coluna), {{QStringLiteral("ID"), id}});
    c().begin();
    c().execute(QStringLiteral("UPDATE ESCALA SET %1 = :V WHERE ID = :ID").arg(coluna),
                {{QStringLiteral("ID"), id}, {QStringLiteral("V"), caso.dado}});
    c().commit();
    EXPECT_EQ(texto(lido(id, coluna)).toStdString(), caso.lido) << "updated " << caso.coluna << " " << caso.dado;
  }
}

// The tare of a box: the ERP's own column, a sum of tares and its text on a label.
TEST_P(EscalaDaColuna, TaraDaCaixaSomaETexto) {
  for (int i = 1; i <= 3; ++i)
    c().execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,"
                               " TARA_EMBALAGEM) VALUES (:ID, :N, 1, :T)"),
                {{QStringLiteral("ID"), i}, {QStringLiteral("N"), QStringLiteral("ESCALA-%1").arg(i)}, {QStringLiteral("T"), 0.012 * 6}});
  EXPECT_EQ(texto(c().selectValue(QStringLiteral("SELECT TARA_EMBALAGEM FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1")))
                .toStdString(),
            "0.072");
  EXPECT_EQ(db::toText(c().selectValue(QStringLiteral("SELECT TO_CHAR(TARA_EMBALAGEM) FROM ZENTA_PCP.LOTE_ENTRADA"
                                                      " WHERE ID_LOTE_ENTRADA = 1")))
                .toStdString(),
            ".072");
  EXPECT_EQ(texto(c().selectValue(QStringLiteral("SELECT SUM(TARA_EMBALAGEM) FROM ZENTA_PCP.LOTE_ENTRADA"
                                                 " WHERE NUMERO_CAIXA LIKE 'ESCALA-%'")))
                .toStdString(),
            "0.216");
}

INSTANTIATE_TEST_SUITE_P(Backends, EscalaDaColuna, ::testing::Values(Backend::File, Backend::Server),
                         [](const auto& info) { return testing_support::backendName(info.param); });

// A plant file made before its tables kept the scale gets it for every table at once, and doing
// it again changes nothing.
TEST(EscalaDaColunaArquivo, PlantaFeitaAntesGanhaAEscalaDeTodasAsTabelas) {
  TestPlant plant{Backend::File};
  db::Connection& c = plant.connection();
  c.execute(QStringLiteral("CREATE TABLE ANTIGA (ID NUMBER(5), PESO NUMBER(15,3))"));
  c.execNative(QStringLiteral("DROP TRIGGER \"plantdb_scale_insert_ANTIGA\"; DROP TRIGGER \"plantdb_scale_update_ANTIGA\";"
                              " DROP TRIGGER \"plantdb_scale_insert_ZENTA_PCP__LOTE_ENTRADA\""));
  c.execute(QStringLiteral("INSERT INTO ANTIGA (ID, PESO) VALUES (1, :P)"), {{QStringLiteral("P"), 0.012 * 6}});
  EXPECT_EQ(db::toFloat(c.selectValue(QStringLiteral("SELECT PESO FROM ANTIGA WHERE ID = 1"))), 0.012 * 6) << "no trigger left";
  db::keepDeclaredScales(c.handle());
  db::keepDeclaredScales(c.handle());
  c.execute(QStringLiteral("INSERT INTO ANTIGA (ID, PESO) VALUES (2, :P)"), {{QStringLiteral("P"), 0.012 * 6}});
  EXPECT_EQ(db::toFloat(c.selectValue(QStringLiteral("SELECT PESO FROM ANTIGA WHERE ID = 2"))), 0.072);
  c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO)"
                           " VALUES (1, 'ANTIGA-1', 1, :P)"),
            {{QStringLiteral("P"), 0.012 * 6}});
  EXPECT_EQ(db::toFloat(c.selectValue(QStringLiteral("SELECT PESO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1"))), 0.072);
}
