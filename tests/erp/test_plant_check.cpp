// The check before go-live: an existing plant held against the station's contract through
// Oracle's catalog views, on a plant file and on a plant server.
#include "erp/contract.h"
#include "erp/plant_check.h"
#include "erp_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace erp_test;

namespace {

class PlantCheck : public OnBothBackends {};

QString problems(const erp::PlantCheck& r) { return r.problems.join('\n'); }

TEST_P(PlantCheck, TheDemoPlantHoldsEverythingTheStationUses) {
  TestPlant plant(GetParam(), true);
  const erp::PlantCheck r = erp::checkPlant(plant.connection(), erp::contract::builtIn());
  EXPECT_TRUE(r.ok()) << problems(r).toStdString();
  EXPECT_GT(r.namesChecked, 300);
}

TEST_P(PlantCheck, NamesWhatABrokenPlantLacks) {
  const struct {
    const char* name;
    const char* breaking;   // Oracle SQL run on the demo plant
    const char* expected;
  } cases[] = {
      {"DroppedColumn", "ALTER TABLE ZENTA_PCP.CONTROLE_PARADA_PRODUCAO DROP COLUMN OPERADOR",
       "missing column ZENTA_PCP.CONTROLE_PARADA_PRODUCAO.OPERADOR (VARCHAR2(30))"},
      {"RevokedInsert",
       "DELETE FROM ROLE_TAB_PRIVS WHERE OWNER = 'ZENTA_PCP' AND TABLE_NAME = 'LOTE_ENTRADA' AND PRIVILEGE = 'INSERT'",
       "role ZENTA_USER lacks INSERT on ZENTA_PCP.LOTE_ENTRADA"},
      {"RevokedExecute", "DELETE FROM ROLE_TAB_PRIVS WHERE TABLE_NAME = 'PKG_LOTE_ENTRADA'",
       "role ZENTA_USER lacks EXECUTE on ZENTA_PCP.PKG_LOTE_ENTRADA"},
      {"DroppedTable", "DROP TABLE ZENTA_PCP.CATEGORIA_PARADA_MOTIVO", "missing table ZENTA_PCP.CATEGORIA_PARADA_MOTIVO"},
      {"DroppedSequence", "DROP SEQUENCE ZENTA_PCP.SQ_PALLET", "missing sequence ZENTA_PCP.SQ_PALLET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlant plant(GetParam(), true);
    plant.connection().execute(QString::fromUtf8(c.breaking));
    const erp::PlantCheck r = erp::checkPlant(plant.connection(), erp::contract::builtIn());
    EXPECT_TRUE(r.problems.contains(QString::fromUtf8(c.expected))) << problems(r).toStdString();
    EXPECT_LE(r.problems.size(), 2) << problems(r).toStdString();
  }
}

TEST_P(PlantCheck, AColumnOfAnotherKindIsIncompatible) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  c.execute("ALTER TABLE ZENTA_PCP.CATEGORIA_PARADA DROP COLUMN DESCRICAO");
  c.execute("ALTER TABLE ZENTA_PCP.CATEGORIA_PARADA ADD DESCRICAO DATE");
  const erp::PlantCheck r = erp::checkPlant(c, erp::contract::builtIn());
  EXPECT_EQ(r.problems, QStringList{"incompatible type of column ZENTA_PCP.CATEGORIA_PARADA.DESCRICAO: the plant has DATE, "
                                    "the station needs VARCHAR2(60)"});
}

PLANT_BACKENDS(PlantCheck);

// The command a plant's IT staff run: exit status 0 only for a complete plant.
TEST(PlantdbCheck, ExitsZeroOnlyWhenNothingIsMissing) {
  const QString plantdb = qEnvironmentVariable("SAIDA_BINARY_DIR") + "/erp/plantdb";
  TestPlant plant(Backend::File, true);
  const auto run = [&] {
    QProcess p;
    p.start(plantdb, {"check", plant.path()});
    EXPECT_TRUE(p.waitForFinished(60000));
    return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
  };
  EXPECT_EQ(run(), std::make_pair(0, QString()));
  plant.connection().execute("DELETE FROM ROLE_TAB_PRIVS WHERE TABLE_NAME = 'CONTROLE_PARADA_PRODUCAO' AND PRIVILEGE = 'UPDATE'");
  EXPECT_EQ(run(), std::make_pair(1, QString("role ZENTA_USER lacks UPDATE on ZENTA_PCP.CONTROLE_PARADA_PRODUCAO\n")));
}

}  // namespace
