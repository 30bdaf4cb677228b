// The tables the station owns (schema SAIDA_PRODUCAO): made by plantdb create, and installed
// once into a plant made before them.
#include "erp_fixture.h"

#include "erp/plant.h"
#include "platform/db/session.h"

#include <QTemporaryDir>

using erp_test::integer;

namespace {

qint64 tabelas(db::Connection& c) {
  return integer(c, QStringLiteral("SELECT COUNT(1) FROM sqlite_master WHERE type = 'table' AND name = 'SAIDA_PRODUCAO__IMPRESSAO_PENDENTE'"));
}

TEST(StationTables, CreatedWithThePlantAndInstalledOnceIntoAnOlderOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plant.db"));
  erp::createPlant(path);
  {
    auto s = db::Session::trusted(path, QStringLiteral("SYSTEM"));
    EXPECT_EQ(tabelas(s->connection()), 1);
    // A plant from before the station's tables.
    s->connection().execNative("DROP TABLE SAIDA_PRODUCAO__IMPRESSAO_PENDENTE");
    EXPECT_EQ(tabelas(s->connection()), 0);
  }
  EXPECT_TRUE(erp::installStationTables(path));
  EXPECT_FALSE(erp::installStationTables(path)) << "a second run changes nothing";
  auto s = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  auto& c = s->connection();
  EXPECT_EQ(tabelas(c), 1);
  c.execute(QStringLiteral("INSERT INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, "
                           "SITUACAO) VALUES (1, 'DEMO-STATION', '000000001007', SYSDATE, 'PENDENTE')"));
  EXPECT_EQ(integer(c, QStringLiteral("SELECT COUNT(1) FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE NOME_TERMINAL = 'DEMO-STATION'")), 1);
  EXPECT_THROW(erp::installStationTables(dir.filePath(QStringLiteral("nao-existe.db"))), std::exception);
}

}  // namespace
