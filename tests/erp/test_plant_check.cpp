// The check before go-live: an existing plant held against the station's contract, reading the
// database's own catalog, on a plant file and on a plant server.
#include "erp/contract.h"
#include "erp/plant_check.h"
#include "erp_fixture.h"
#include "plant_tools_fixture.h"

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

// A statement that breaks a plant, per backend: on a plant file Oracle SQL through the layer
// ("native:" for SQLite's own), on a server the server's own SQL. %ROLE% is the stations' server
// role. Null where the case does not exist on that backend.
struct Breaking {
  const char* name;
  const char* onFile;
  const char* onServer;
  const char* expected;          // the same on both, unless the next is given
  const char* expectedOnServer = nullptr;
};

void breakPlant(TestPlant& plant, const QString& statement, const QString& role) {
  QString sql = statement;
  sql.replace(QLatin1String("%ROLE%"), role);
  if (plant.backend() == Backend::Server) {
    db::PgLink(plant.path()).exec(sql);
  } else if (sql.startsWith(QLatin1String("native:"))) {
    plant.connection().execNative(sql.mid(7));
  } else {
    plant.connection().execute(sql);
  }
}

// A plant file whose table was declared with another column type: the declaration changed in
// SQLite's schema, as a plant file made by other means would carry it.
#define REDECLARE(table, from, to)                                                                        \
  "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '" from "', '" to "') " \
  "WHERE name = '" table "'; PRAGMA writable_schema = RESET"

void expectNamed(const Breaking* cases, size_t count, bool demo, Backend backend) {
  for (size_t i = 0; i < count; ++i) {
    const Breaking& c = cases[i];
    const char* statement = backend == Backend::Server ? c.onServer : c.onFile;
    if (!statement) continue;
    SCOPED_TRACE(c.name);
    TestPlant plant(backend, demo);
    std::unique_ptr<StationServerRole> role;
    if (backend == Backend::Server) {
      role = std::make_unique<StationServerRole>(plant.path());
      role->grantStationRights();
    }
    breakPlant(plant, QString::fromUtf8(statement), role ? role->name() : QString());
    const erp::PlantCheck r = erp::checkPlant(plant.connection(), erp::contract::builtIn(), role ? role->name() : QString());
    QString expected = QString::fromUtf8(backend == Backend::Server && c.expectedOnServer ? c.expectedOnServer : c.expected);
    expected.replace(QLatin1String("%ROLE%"), role ? role->name() : QString());
    EXPECT_TRUE(r.problems.contains(expected)) << problems(r).toStdString();
    EXPECT_LE(r.problems.size(), 2) << problems(r).toStdString();
  }
}

TEST_P(PlantCheck, NamesWhatABrokenPlantLacks) {
  const Breaking cases[] = {
      {"DroppedColumn", "ALTER TABLE ZENTA_PCP.CONTROLE_PARADA_PRODUCAO DROP COLUMN OPERADOR",
       "ALTER TABLE zenta_pcp.controle_parada_producao DROP COLUMN operador",
       "missing column ZENTA_PCP.CONTROLE_PARADA_PRODUCAO.OPERADOR (VARCHAR2(30))"},
      // A plant file keeps no rights per role; on a server the server's grants are read.
      {"RevokedInsert", nullptr, "REVOKE INSERT ON zenta_pcp.lote_entrada FROM %ROLE%",
       "role %ROLE% lacks INSERT on ZENTA_PCP.LOTE_ENTRADA"},
      {"RevokedUpdate", nullptr, "REVOKE UPDATE ON zenta_pcp.controle_parada_producao FROM %ROLE%",
       "role %ROLE% lacks UPDATE on ZENTA_PCP.CONTROLE_PARADA_PRODUCAO"},
      {"RevokedExecute", nullptr,
       "REVOKE EXECUTE ON FUNCTION zenta_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(numeric) FROM PUBLIC",
       "role %ROLE% lacks EXECUTE on ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP"},
      {"RevokedSequence", nullptr, "REVOKE USAGE, SELECT, UPDATE ON zenta_pcp.sq_numero_caixa FROM %ROLE%",
       "role %ROLE% lacks SELECT on ZENTA_PCP.SQ_NUMERO_CAIXA"},
      {"RevokedSchema", nullptr, "REVOKE USAGE ON SCHEMA zenta_ven FROM %ROLE%", "role %ROLE% lacks USAGE on schema ZENTA_VEN"},
      {"DroppedTable", "DROP TABLE ZENTA_PCP.CATEGORIA_PARADA_MOTIVO", "DROP TABLE zenta_pcp.categoria_parada_motivo",
       "missing table ZENTA_PCP.CATEGORIA_PARADA_MOTIVO"},
      {"DroppedSequence", "DROP SEQUENCE ZENTA_PCP.SQ_PALLET", "DROP SEQUENCE zenta_pcp.sq_pallet",
       "missing sequence ZENTA_PCP.SQ_PALLET"},
      // The server function that station SQL calls is gone: the station's statements would fail.
      {"DroppedServerFunction", nullptr, "DROP FUNCTION zenta_ven.peso_bruto_produto",
       "missing stored unit ZENTA_VEN.PESO_BRUTO_PRODUTO"},
      {"DroppedServerFunctionIsAnUpgrade", nullptr, "DROP FUNCTION zenta_ven.peso_bruto_produto",
       "missing server function zenta_ven.peso_bruto_produto (plantdb upgrade ADDRESS installs it)"},
      {"DroppedDialectFunction", nullptr, "DROP FUNCTION plantdb.months_between",
       "missing server function plantdb.months_between (plantdb upgrade ADDRESS installs it)"},
      {"ChangedDialectFunction", nullptr,
       "CREATE OR REPLACE FUNCTION plantdb.mod(a NUMERIC, b NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$ SELECT a % b $$",
       "server function plantdb.mod is not this version's (plantdb upgrade ADDRESS replaces it)"},
      {"DroppedTrigger", nullptr, "DROP TRIGGER trg_lote_entrada_bd ON zenta_pcp.lote_entrada",
       "missing trigger trg_lote_entrada_bd on ZENTA_PCP.LOTE_ENTRADA (plantdb upgrade ADDRESS installs it)"},
      {"StationTableMissing", "DROP TABLE SAIDA_PRODUCAO.IMPRESSAO_PENDENTE", "DROP TABLE saida_producao.impressao_pendente",
       "missing table SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (plantdb upgrade ADDRESS installs it)"},
  };
  expectNamed(cases, std::size(cases), true, GetParam());
}

// A column too narrow for what the station writes: weights rounded to whole kilograms, box
// numbers of 12 digits cut to 4.
TEST_P(PlantCheck, NamesAColumnTooNarrowForWhatTheStationWrites) {
  const Breaking cases[] = {
      {"PesoAsInteger", "native:" REDECLARE("ZENTA_PCP__LOTE_ENTRADA", "PESO NUMBER(15,3)", "PESO INTEGER"),
       "ALTER TABLE zenta_pcp.lote_entrada ALTER COLUMN peso TYPE integer",
       "column ZENTA_PCP.LOTE_ENTRADA.PESO is too narrow for what the station writes: the plant has INTEGER, the station "
       "writes NUMBER(15,3) (0 decimal(s), 3 needed)",
       "column ZENTA_PCP.LOTE_ENTRADA.PESO is too narrow for what the station writes: the plant has integer, the station "
       "writes NUMBER(15,3) (9 digit(s) before the point, 12 needed, 0 decimal(s), 3 needed)"},
      {"PesoWithOneDecimal", "native:" REDECLARE("ZENTA_PCP__LOTE_ENTRADA", "PESO NUMBER(15,3)", "PESO NUMBER(15,1)"),
       "ALTER TABLE zenta_pcp.lote_entrada ALTER COLUMN peso TYPE numeric(15,1)",
       "column ZENTA_PCP.LOTE_ENTRADA.PESO is too narrow for what the station writes: the plant has NUMBER(15,1), the station "
       "writes NUMBER(15,3) (1 decimal(s), 3 needed)",
       "column ZENTA_PCP.LOTE_ENTRADA.PESO is too narrow for what the station writes: the plant has numeric(15,1), the station "
       "writes NUMBER(15,3) (1 decimal(s), 3 needed)"},
      {"NumeroCaixaOf4", "native:" REDECLARE("ZENTA_PCP__LOTE_ENTRADA", "NUMERO_CAIXA VARCHAR2(30)", "NUMERO_CAIXA VARCHAR2(4)"),
       "ALTER TABLE zenta_pcp.lote_entrada ALTER COLUMN numero_caixa TYPE varchar(4)",
       "column ZENTA_PCP.LOTE_ENTRADA.NUMERO_CAIXA is too narrow for what the station writes: the plant has VARCHAR2(4), "
       "the station writes VARCHAR2(30) (4 character(s), 30 needed)",
       "column ZENTA_PCP.LOTE_ENTRADA.NUMERO_CAIXA is too narrow for what the station writes: the plant has character "
       "varying(4), the station writes VARCHAR2(30) (4 character(s), 30 needed)"},
      {"DateWithoutTime", nullptr, "ALTER TABLE zenta_pcp.lote_entrada ALTER COLUMN data_producao TYPE date",
       "column ZENTA_PCP.LOTE_ENTRADA.DATA_PRODUCAO is too narrow for what the station writes: the plant has date, the "
       "station writes DATE (no time of day)"},
  };
  expectNamed(cases, std::size(cases), false, GetParam());
}

TEST_P(PlantCheck, AColumnOfAnotherKindIsIncompatible) {
  TestPlant plant(GetParam(), true);
  auto& c = plant.connection();
  c.execute("ALTER TABLE ZENTA_PCP.CATEGORIA_PARADA DROP COLUMN DESCRICAO");
  c.execute("ALTER TABLE ZENTA_PCP.CATEGORIA_PARADA ADD DESCRICAO DATE");
  const erp::PlantCheck r = erp::checkPlant(c, erp::contract::builtIn());
  // The plant's type as its own catalog gives it.
  const QString plantType = GetParam() == Backend::Server ? "timestamp(0) without time zone" : "DATE";
  EXPECT_EQ(r.problems, QStringList{"incompatible type of column ZENTA_PCP.CATEGORIA_PARADA.DESCRICAO: the plant has " +
                                    plantType + ", the station needs VARCHAR2(60)"});
}

PLANT_BACKENDS(PlantCheck);

// The command a plant's IT staff run: exit status 0 only for a complete plant; on a server the
// rights of the stations' server role are the server's own grants.
TEST(PlantdbCheck, ExitsZeroOnlyWhenNothingIsMissing) {
  {
    TestPlant plant(Backend::File, true);
    EXPECT_EQ(plantdb({"check", plant.path()}).exitCode, 0);
    plant.connection().execNative(REDECLARE("ZENTA_PCP__LOTE_ENTRADA", "PESO NUMBER(15,3)", "PESO INTEGER"));
    const ToolRun r = plantdb({"check", plant.path()});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_EQ(r.out, "column ZENTA_PCP.LOTE_ENTRADA.PESO is too narrow for what the station writes: the plant has INTEGER, "
                     "the station writes NUMBER(15,3) (0 decimal(s), 3 needed)\n")
        << r;
    EXPECT_TRUE(r.err.contains("plant file's own catalog")) << r;
  }
  TestPlant plant(Backend::Server, true);
  StationServerRole role(plant.path());
  role.grantStationRights();
  const ToolRun clean = plantdb({"check", plant.path(), "--role", role.name()});
  EXPECT_EQ(clean.exitCode, 0) << clean;
  EXPECT_TRUE(clean.err.contains("rights of the server role " + role.name())) << clean;
  db::PgLink(plant.path()).exec("REVOKE INSERT ON zenta_pcp.lote_entrada FROM " + role.name());
  const ToolRun revoked = plantdb({"check", plant.path(), "--role", role.name()});
  EXPECT_EQ(revoked.exitCode, 1) << revoked;
  EXPECT_EQ(revoked.out, "role " + role.name() + " lacks INSERT on ZENTA_PCP.LOTE_ENTRADA\n") << revoked;
  // The stations log in as that role: by default the address's own role is checked.
  const ToolRun asStation = plantdb({"check", asRole(plant.path(), role.name())});
  EXPECT_EQ(asStation.out, revoked.out) << asStation;
}

}  // namespace
