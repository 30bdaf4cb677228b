// plantdb as a plant's IT staff run it: create never touches a database that holds a plant or
// the ERP's schemas and leaves nothing behind when it fails; upgrade brings a plant to this
// version in place, says what it changed, and changes nothing the second time.
#include "erp/plant.h"
#include "erp_fixture.h"
#include "plant_tools_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace erp_test;

namespace {

qint64 count(const QString& address, const QString& sql) {
  return db::toInteger(db::PgLink(address).query(sql).rows.front()[0]);
}

qint64 ourSchemas(const QString& address) {
  return count(address, "SELECT count(*) FROM pg_namespace WHERE nspname IN ('plantdb', 'saida_producao', 'zenta', 'zenta_ven', "
                        "'zenta_fis', 'zenta_rh', 'zenta_mat', 'zenta_pec', 'zenta_fin')");
}

TEST(PlantdbCreate, RefusesADatabaseThatHoldsTheErpsSchemasAndTouchesNothing) {
  const struct {
    const char* name;
    const char* present;   // what the database holds already
    const char* named;     // what the refusal names
  } cases[] = {
      {"ErpSchemaWithRows",
       "CREATE SCHEMA zenta_pcp; CREATE TABLE zenta_pcp.lote_entrada (id_lote_entrada numeric PRIMARY KEY, numero_caixa "
       "varchar(30)); INSERT INTO zenta_pcp.lote_entrada VALUES (1, '000000001001'), (2, '000000001002'), (3, '000000001003')",
       "schema zenta_pcp"},
      {"OurOwnTable", "CREATE TABLE public.sys_users (username text); INSERT INTO public.sys_users VALUES ('A'), ('B'), ('C')",
       "public.sys_users"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString address = testing_support::createTestDatabase();
    db::PgLink(address).exec(QString::fromUtf8(c.present));
    const ToolRun r = plantdb({"create", address});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named)) && r.err.contains("nothing was changed")) << r;
    const QString table = QString::fromUtf8(c.named).startsWith("schema") ? "zenta_pcp.lote_entrada" : "public.sys_users";
    EXPECT_EQ(count(address, "SELECT count(*) FROM " + table), 3);
    EXPECT_EQ(count(address, "SELECT count(*) FROM pg_namespace WHERE nspname IN ('plantdb', 'zenta', 'saida_producao')"), 0);
  }
  // A plant itself, with its production: refused, its rows as they were.
  TestPlant plant(Backend::Server, true);
  const auto rows = erpRows(plant.path());
  ASSERT_GT(rows.size(), 50u);
  const ToolRun again = plantdb({"create", plant.path()});
  EXPECT_EQ(again.exitCode, 1) << again;
  EXPECT_EQ(erpRows(plant.path()), rows);
  EXPECT_GT(count(plant.path(), "SELECT count(*) FROM zenta_pcp.tabela_pcp"), 0);
}

TEST(PlantdbCreate, RefusesAnExistingFileAndLeavesNothingBeside) {
  TestPlant plant(Backend::File, true);
  plant.connection().execute("DELETE FROM ZENTA.ZENTA_SESSION");   // folds nothing: the file as a plant keeps it
  const QByteArray before = fileDigest(plant.path());
  const QStringList files = QDir(plant.dir()).entryList(QDir::Files);
  const ToolRun r = plantdb({"create", plant.path()});
  EXPECT_EQ(r.exitCode, 1) << r;
  EXPECT_TRUE(r.err.contains("already exists") && r.err.contains("nothing was changed")) << r;
  EXPECT_EQ(fileDigest(plant.path()), before);
  EXPECT_EQ(QDir(plant.dir()).entryList(QDir::Files), files);
}

// The demo never goes into a plant that already has companies: on a server the ERP's rows stay as
// they were, on a file not a byte changes.
TEST(PlantdbDemo, RefusesAPlantThatAlreadyHasCompanies) {
  TestPlant server(Backend::Server, true);
  const auto rows = erpRows(server.path());
  const ToolRun onServer = plantdb({"demo", server.path()});
  EXPECT_EQ(onServer.exitCode, 1) << onServer;
  EXPECT_TRUE(onServer.err.contains("only into an empty plant")) << onServer;
  EXPECT_EQ(erpRows(server.path()), rows);

  TestPlant file(Backend::File, true);
  file.connection().execute("DELETE FROM ZENTA.ZENTA_SESSION");
  const QByteArray before = fileDigest(file.path());
  const ToolRun onFile = plantdb({"demo", file.path()});
  EXPECT_EQ(onFile.exitCode, 1) << onFile;
  EXPECT_EQ(fileDigest(file.path()), before);
}

// A creation that fails half way (the role may make schemas but not the plant's tables in the
// schema public) leaves the database as it was: what it made is gone, what was there stays.
TEST(PlantdbCreate, AFailedCreationLeavesTheDatabaseAsItWas) {
  const QString address = testing_support::createTestDatabase();
  StationServerRole role(address);
  db::PgLink(address).exec(QStringLiteral("GRANT CREATE ON DATABASE \"%1\" TO %2; REVOKE CREATE ON SCHEMA public FROM PUBLIC; "
                                          "CREATE SCHEMA vendas; CREATE TABLE vendas.pedido (id int); "
                                          "INSERT INTO vendas.pedido VALUES (1), (2), (3)")
                               .arg(databaseName(address), role.name()));
  const ToolRun r = plantdb({"create", asRole(address, role.name())});
  EXPECT_EQ(r.exitCode, 1) << r;
  EXPECT_TRUE(r.err.contains("permission denied")) << r;
  EXPECT_EQ(ourSchemas(address), 0);
  EXPECT_EQ(count(address, "SELECT count(*) FROM vendas.pedido"), 3);
  // Given the right, the same command makes the plant.
  db::PgLink(address).exec("GRANT CREATE ON SCHEMA public TO " + role.name());
  const ToolRun ok = plantdb({"create", asRole(address, role.name())});
  EXPECT_EQ(ok.exitCode, 0) << ok;
  EXPECT_EQ(ourSchemas(address), 9);
  EXPECT_EQ(count(address, "SELECT count(*) FROM vendas.pedido"), 3);
}

// A demo plant on a server made by an older version: a server function and a trigger missing, a
// dialect function with another body, the station's table without a newer column and holding a
// pending box.
TEST(PlantdbUpgrade, BringsAServerPlantToThisVersionOnceAndTouchesNoRowOfTheErp) {
  TestPlant plant(Backend::Server, true);
  db::PgLink(plant.path())
      .exec("DROP FUNCTION zenta_ven.peso_bruto_produto; DROP TRIGGER trg_segunda_via_bi ON zenta_pcp.segunda_via; "
            "CREATE OR REPLACE FUNCTION plantdb.mod(a NUMERIC, b NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS "
            "$$ SELECT a % b $$; "
            "ALTER TABLE saida_producao.impressao_pendente DROP COLUMN processo_estacao; "
            "INSERT INTO saida_producao.impressao_pendente (id_lote_entrada, nome_terminal, numero_caixa, data_registro, "
            "situacao) VALUES (900001, 'DEMO-STATION', '000000900001', LOCALTIMESTAMP(0), 'PENDENTE')");
  insertBox(plant.connection(), 9001, "000000009001");
  insertBox(plant.connection(), 9002, "000000009002", 18.375);
  const auto erp = erpRows(plant.path());
  ASSERT_GT(erp.size(), 50u);
  ASSERT_TRUE(erp.at("zenta_pcp.lote_entrada").startsWith("2 "));

  const ToolRun check = plantdb({"check", plant.path()});
  EXPECT_EQ(check.exitCode, 1) << check;
  EXPECT_TRUE(check.out.contains("missing server function zenta_ven.peso_bruto_produto (plantdb upgrade")) << check;
  EXPECT_TRUE(check.out.contains("missing column SAIDA_PRODUCAO.IMPRESSAO_PENDENTE.PROCESSO_ESTACAO")) << check;

  const ToolRun first = plantdb({"upgrade", plant.path()});
  EXPECT_EQ(first.exitCode, 0) << first;
  for (const char* change : {"created function zenta_ven.peso_bruto_produto(", "replaced function plantdb.mod(a numeric, b numeric)",
                             "created trigger trg_segunda_via_bi on zenta_pcp.segunda_via",
                             "replaced table saida_producao.impressao_pendente"})
    EXPECT_TRUE(first.out.contains(QString::fromUtf8(change))) << change << '\n' << first;
  EXPECT_EQ(first.out.count('\n'), 4) << first;

  const ToolRun second = plantdb({"upgrade", plant.path()});
  EXPECT_EQ(second.exitCode, 0) << second;
  EXPECT_EQ(second.out, "") << second;
  EXPECT_TRUE(second.err.contains("nothing to change")) << second;

  EXPECT_EQ(erpRows(plant.path()), erp);
  EXPECT_EQ(count(plant.path(), "SELECT count(*) FROM saida_producao.impressao_pendente WHERE id_lote_entrada = 900001 "
                                "AND processo_estacao IS NULL"),
            1);
  const ToolRun after = plantdb({"check", plant.path()});
  EXPECT_EQ(after.exitCode, 0) << after;
  // The function is the server's again: the station's statement that calls it works.
  EXPECT_GT(integer(plant.connection(), "SELECT COUNT(*) FROM ZENTA_VEN.PRODUTO P "
                                        "WHERE ZENTA_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 10, 0, 1, 0) >= 10"),
            0);
}

TEST(PlantdbUpgrade, WidensAStationColumnOnAServerAndKeepsItsRows) {
  TestPlant plant(Backend::Server, false);
  db::PgLink(plant.path())
      .exec("ALTER TABLE saida_producao.impressao_pendente ALTER COLUMN numero_caixa TYPE varchar(12); "
            "INSERT INTO saida_producao.impressao_pendente (id_lote_entrada, nome_terminal, numero_caixa, data_registro, "
            "situacao) VALUES (7, 'DEMO-STATION', '000000000007', LOCALTIMESTAMP(0), 'PENDENTE')");
  const QStringList changes = erp::upgradePlant(plant.path());
  EXPECT_EQ(changes, QStringList{"replaced table saida_producao.impressao_pendente"});
  EXPECT_EQ(count(plant.path(), "SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = "
                                "'saida_producao' AND table_name = 'impressao_pendente' AND column_name = 'numero_caixa'"),
            40);
  EXPECT_EQ(count(plant.path(), "SELECT count(*) FROM saida_producao.impressao_pendente WHERE numero_caixa = '000000000007'"), 1);
  EXPECT_EQ(erp::upgradePlant(plant.path()), QStringList{});
}

// On a plant file: the station's table installed or completed, the second run changes nothing.
TEST(PlantdbUpgrade, CompletesTheStationsTablesOnAFile) {
  const struct {
    const char* name;
    const char* older;   // SQLite's own SQL that makes the older plant
    const char* change;
  } cases[] = {
      {"WithoutTheTable", "DROP TABLE SAIDA_PRODUCAO__IMPRESSAO_PENDENTE",
       "created table SAIDA_PRODUCAO__IMPRESSAO_PENDENTE"},
      {"WithoutAColumn", "ALTER TABLE SAIDA_PRODUCAO__IMPRESSAO_PENDENTE DROP COLUMN PROCESSO_ESTACAO",
       "replaced table SAIDA_PRODUCAO__IMPRESSAO_PENDENTE"},
      {"WithoutTheScaleTriggers", "DROP TRIGGER plantdb_scale_insert_ZENTA_PCP__LOTE_ENTRADA",
       "plantdb_scale_insert_ZENTA_PCP__LOTE_ENTRADA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlant plant(Backend::File, true);
    plant.connection().execNative(QString::fromUtf8(c.older));
    const qint64 boxes = integer(plant.connection(), "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA");
    const ToolRun first = plantdb({"upgrade", plant.path()});
    EXPECT_EQ(first.exitCode, 0) << first;
    EXPECT_TRUE(first.out.contains(QString::fromUtf8(c.change))) << first;
    const ToolRun second = plantdb({"upgrade", plant.path()});
    EXPECT_EQ(second.exitCode, 0) << second;
    EXPECT_EQ(second.out, "") << second;
    EXPECT_TRUE(second.err.contains("nothing to change")) << second;
    EXPECT_EQ(plantdb({"check", plant.path()}).exitCode, 0);
    EXPECT_EQ(integer(plant.connection(), "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA"), boxes);
  }
}

TEST(PlantdbUpgrade, RefusesWhatIsNoPlant) {
  const QString address = testing_support::createTestDatabase();
  db::PgLink(address).exec("CREATE SCHEMA zenta_pcp; CREATE TABLE zenta_pcp.lote_entrada (id numeric)");
  const ToolRun r = plantdb({"upgrade", address});
  EXPECT_EQ(r.exitCode, 1) << r;
  EXPECT_TRUE(r.err.contains("holds no plant made by plantdb create")) << r;
  EXPECT_EQ(count(address, "SELECT count(*) FROM pg_namespace WHERE nspname = 'plantdb'"), 0);
}

}  // namespace
