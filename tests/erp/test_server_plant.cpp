// What a plant server adds for stations on many machines: an internal label (or a shelf slot)
// taken by one station's box is never given to another box, even when both stations take it at
// the same moment; the second waits for the first and then fails instead of overwriting.
#include "erp_fixture.h"

#include "erp/plant.h"
#include "platform/db/session.h"

#include <thread>

using namespace erp_test;

TEST(ServerPlant, AnInternalLabelOfOneBoxIsNeverGivenToAnother) {
  TestPlant plant(Backend::Server, true);
  auto& a = plant.connection();
  insertBox(a, 9001, "000000009001");
  insertBox(a, 9002, "000000009002");
  a.execute("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) VALUES (77, '0000000000000000000077')");
  const char* toma = "UPDATE ZENTA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :caixa WHERE ID_ETIQUETA_INTERNA = 77";

  a.begin();
  a.execute(toma, {{"caixa", 9001}});
  // The other station takes the same label while the first one's transaction is open: it waits
  // for the row, then finds the label taken.
  QString erro;
  std::thread outra([&] {
    auto sessao = db::Session::trusted(plant.path(), "TENDAL");
    erro = errorOf([&] { sessao->connection().execute(toma, {{"caixa", 9002}}); });
  });
  a.commit();
  outra.join();
  EXPECT_TRUE(erro.contains("ORA-20011")) << erro.toStdString();
  EXPECT_EQ(integer(a, "SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_ETIQUETA_INTERNA = 77"), 9001);

  // Freed by its box (the box deleted), the label can be taken again.
  a.execute("DELETE FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 9001");
  a.execute(toma, {{"caixa", 9002}});
  EXPECT_EQ(integer(a, "SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_ETIQUETA_INTERNA = 77"), 9002);
}

TEST(ServerPlant, ErrorsOfTheServerCarryOracleCodesForTheOperatorText) {
  TestPlant plant(Backend::Server, true);
  auto& c = plant.connection();
  insertBox(c, 9001, "000000009001");
  const QString duplicada = errorOf([&] { insertBox(c, 9001, "000000009009"); });
  EXPECT_TRUE(duplicada.startsWith("ORA-00001")) << duplicada.toStdString();
  const QString operador = text(c, "SELECT zenta.pkg_erro.mensagem_erro(:e) FROM DUAL", {{"e", duplicada}});
  EXPECT_FALSE(operador.isEmpty());
  EXPECT_FALSE(operador.contains("duplicate key")) << operador.toStdString();
}

TEST(ServerPlant, UsersLogInWithTheSameHashesAndTheRolePasswordIsChecked) {
  TestPlant plant(Backend::Server, true);
  auto sessao = db::Session::login(plant.path(), "demo", TestPlant::DemoPassword);
  EXPECT_EQ(sessao->user(), "DEMO");
  EXPECT_EQ(text(sessao->connection(), "SELECT USER FROM DUAL"), "DEMO");
  EXPECT_THROW(db::Session::login(plant.path(), "DEMO", "errada"), db::Error);
  EXPECT_THROW(db::Session::login(plant.path(), "NINGUEM", TestPlant::DemoPassword), db::Error);

  erp::setRolePassword(plant.path(), "ZENTA_USER", "papel-secreto");
  auto& c = sessao->connection();
  c.execute("SET ROLE ZENTA_USER IDENTIFIED BY \"papel-secreto\"");
  EXPECT_TRUE(errorOf([&] { c.execute("SET ROLE ZENTA_USER IDENTIFIED BY \"outra\""); }).contains("ORA-01979"));
}
