// Session-private tables: each connection sees and changes only its own rows.
#include "erp_fixture.h"

#include "platform/db/session.h"

using namespace erp_test;

TEST(SessionTables, ClausulaInRowsBelongToTheirSession) {
  TestPlant plant;
  auto other = db::Session::trusted(plant.path(), "TENDAL");
  auto& a = plant.connection();
  auto& b = other->connection();
  a.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 0}, {"DADOS", "D"}});
  a.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 0}, {"DADOS", "T"}});
  b.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 0}, {"DADOS", "M"}});
  b.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 9}, {"DADOS", "17"}});

  EXPECT_EQ(text(a, "SELECT GROUP_CONCAT(CARACTER, ',') FROM (SELECT CARACTER FROM ZENTA.CLAUSULA_IN "
                    "WHERE CHAVE = 0 ORDER BY CARACTER)"), "D,T");
  EXPECT_EQ(text(b, "SELECT GROUP_CONCAT(CARACTER, ',') FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 0"), "M");
  EXPECT_EQ(integer(b, "SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 9"), 17);

  // A session clearing its key leaves the other session's rows alone.
  a.execute("DELETE ZENTA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 0}});
  EXPECT_EQ(integer(a, "SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN"), 0);
  EXPECT_EQ(integer(b, "SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 0"), 1);
  EXPECT_EQ(integer(a, "SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN_SESSAO"), 2);
}

TEST(SessionTables, ClausulaInStoresDatesSentInTheSessionFormat) {
  TestPlant plant;
  auto& c = plant.connection();
  c.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 5}, {"DADOS", "15/06/2024"}});
  c.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )",
            {{"CHAVE", 5}, {"DADOS", "2024-06-16 10:20:30"}});
  const db::Rows r = c.select("SELECT DATA FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 5 ORDER BY DATA");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(db::toDateTime(r.rows[0][0]), QDateTime(QDate(2024, 6, 15), QTime(0, 0)));
  EXPECT_EQ(db::toDateTime(r.rows[1][0]), QDateTime(QDate(2024, 6, 16), QTime(10, 20, 30)));
  // The stored dates join with DATE columns.
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 5 "
                       "AND DATA = TO_DATE('15/06/2024', 'DD/MM/YYYY')"), 1);
}

TEST(SessionTables, HostSessionRowsAreConsumedOnlyByTheirSession) {
  TestPlant plant;
  auto other = db::Session::trusted(plant.path(), "DEMO");
  auto& host = plant.connection();
  host.execute("INSERT INTO zenta.zenta_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)");
  other->connection().execute("INSERT INTO zenta.zenta_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)");
  EXPECT_EQ(text(host, "select c_value from zenta.zenta_session where name like '*BDE*%' order by n_value"), "3");
  host.execute("delete zenta.zenta_session where name like '*BDE*%'");
  EXPECT_EQ(integer(host, "SELECT COUNT(*) FROM zenta.zenta_session"), 0);
  EXPECT_EQ(text(other->connection(), "select c_value from zenta.zenta_session"), "2");
  host.execute("INSERT INTO zenta.zenta_session (name, c_value, n_value) VALUES ('X', 'a', 1)");
  host.execute("UPDATE zenta.zenta_session SET c_value = 'b' WHERE name = 'X'");
  EXPECT_EQ(text(host, "select c_value from zenta.zenta_session where name = 'X'"), "b");
}

TEST(SessionTables, SessionKeyIsStableForAConnectionAndDiffersBetweenConnections) {
  TestPlant plant;
  auto other = db::Session::trusted(plant.path(), "DEMO");
  const qint64 a1 = integer(plant.connection(), "SELECT ZENTA.PKG_ZENTA.ID_SESSAO FROM DUAL");
  const qint64 a2 = integer(plant.connection(), "SELECT ZENTA.PKG_ZENTA.ID_SESSAO FROM DUAL");
  const qint64 b = integer(other->connection(), "SELECT ZENTA.PKG_ZENTA.ID_SESSAO FROM DUAL");
  EXPECT_GT(a1, 0);
  EXPECT_EQ(a1, a2);
  EXPECT_NE(a1, b);
}
