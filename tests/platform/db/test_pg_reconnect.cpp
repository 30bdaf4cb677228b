// A plant server's connection that breaks: the layer opens it again for the next statement,
// never sends again a statement that was cut off, fails a transaction that was cut off as a
// whole, and gives up on a server that does not answer within the statement limit.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/espera_ocupado.h"
#include "platform/db/pg_link.h"
#include "platform/db/plant_file.h"
#include "platform/db/value.h"
#include "test_plant.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <thread>

using testing_support::Backend;
using testing_support::TestPlant;

namespace {

// A connection of the test's own to the plant's database, for what a station cannot do to
// itself: ending or pausing another connection's backend.
class Administrador {
 public:
  explicit Administrador(const QString& endereco) : c_(PQconnectdb(endereco.toUtf8().constData())) {
    if (PQstatus(c_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c_));
  }
  ~Administrador() { PQfinish(c_); }
  QString valor(const QString& sql) {
    PGresult* r = PQexec(c_, sql.toUtf8().constData());
    const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
  }
  void encerrar(qint64 pid) { valor(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)); }

 private:
  PGconn* c_;
};

qint64 backendDe(db::Connection& c) { return db::toInteger(c.selectValue(QStringLiteral("SELECT PG_BACKEND_PID() FROM DUAL"))); }

class ConexaoServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    plant.connection().execute(QStringLiteral("CREATE TABLE RECONEXAO (ID NUMBER PRIMARY KEY, TEXTO VARCHAR2(20))"));
  }
  void TearDown() override { db::setServerStatementLimit(std::chrono::milliseconds(0)); }
  qint64 linhas() { return db::toInteger(plant.connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM RECONEXAO"))); }

  TestPlant plant{Backend::Server};
  Administrador admin{plant.path()};
};

TEST_F(ConexaoServidor, BackendEncerradoEntreComandosReabreSemErroComASessao) {
  db::Connection& c = plant.connection();
  c.setPackageVariable(QStringLiteral("ZENTA_PCP.PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO"), 1);
  int tentativas = 0;
  const int chave = db::adicionarObservadorReconexao([&](int) { ++tentativas; });
  const qint64 antes = backendDe(c);
  admin.encerrar(antes);
  QThread::msleep(200);
  // The statement had not been sent: it goes to a new connection, with the session's user and
  // package variables.
  EXPECT_NO_THROW(c.execute(QStringLiteral("INSERT INTO RECONEXAO (ID) VALUES (1)")));
  db::removerObservadorReconexao(chave);
  EXPECT_NE(backendDe(c), antes);
  EXPECT_EQ(tentativas, 1);
  EXPECT_EQ(linhas(), 1);
  EXPECT_EQ(db::toText(c.selectValue(QStringLiteral("SELECT USER FROM DUAL"))), QStringLiteral("SYSTEM"));
  EXPECT_EQ(db::toText(c.selectValue(QStringLiteral(
                "SELECT CURRENT_SETTING('plantdb.v_zenta_pcp__pkg_lote_entrada__v_cancelando_impressao') FROM DUAL"))),
            QStringLiteral("1"));
}

TEST_F(ConexaoServidor, TransacaoCortadaFalhaInteiraEONadaDelaFicaGravado) {
  db::Connection& c = plant.connection();
  c.begin();
  c.execute(QStringLiteral("INSERT INTO RECONEXAO (ID) VALUES (1)"));
  admin.encerrar(backendDe(c));
  QThread::msleep(200);
  // Every statement of the cut transaction fails, also once a new connection could be had: the
  // rest of a transaction never runs by itself.
  EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO RECONEXAO (ID) VALUES (2)")), db::Error);
  EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO RECONEXAO (ID) VALUES (3)")), db::Error);
  EXPECT_TRUE(c.inTransaction());
  try {
    c.commit();
    ADD_FAILURE() << "a cut transaction committed";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.code(), db::Error::NotConnected);
    EXPECT_NE(e.message().indexOf(QStringLiteral("nothing of the transaction was recorded")), -1) << e.what();
  }
  c.rollback();
  EXPECT_FALSE(c.inTransaction());
  EXPECT_EQ(linhas(), 0);
  c.begin();
  c.execute(QStringLiteral("INSERT INTO RECONEXAO (ID) VALUES (4)"));
  c.commit();
  EXPECT_EQ(linhas(), 1);
}

TEST_F(ConexaoServidor, ComandoCortadoNoMeioFalhaENaoEReenviado) {
  db::Connection& c = plant.connection();
  const qint64 pid = backendDe(c);
  // The backend is ended while the statement runs on it.
  std::thread corte([&] {
    Administrador outro(plant.path());
    for (int i = 0; i < 100 && outro.valor(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND "
                                                          "state = 'active'").arg(pid)) != QLatin1String("1");
         ++i)
      QThread::msleep(50);
    outro.encerrar(pid);
  });
  try {
    c.execute(QStringLiteral("INSERT INTO RECONEXAO (ID) SELECT CASE WHEN PG_SLEEP(3) IS NULL THEN 0 ELSE 1 END FROM DUAL"));
    ADD_FAILURE() << "the cut statement succeeded";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.code(), db::Error::NotConnected) << e.what();
  }
  corte.join();
  EXPECT_EQ(linhas(), 0) << "the cut statement was sent again";
}

TEST_F(ConexaoServidor, ServidorQueNaoRespondeAvisaOcupadoEDesisteDepoisDoLimite) {
  db::Connection& c = plant.connection();
  db::setServerStatementLimit(std::chrono::milliseconds(1000));
  const qint64 pid = backendDe(c);
  std::vector<std::chrono::milliseconds> avisos;
  const int chave = db::adicionarObservadorOcupado([&](std::chrono::milliseconds m) { avisos.push_back(m); });
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
  QElapsedTimer t;
  t.start();
  try {
    c.selectValue(QStringLiteral("SELECT COUNT(*) FROM RECONEXAO"));
    ADD_FAILURE() << "a paused server answered";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.code(), db::Error::NotConnected) << e.what();
  }
  const qint64 esperou = t.elapsed();
  ::kill(static_cast<pid_t>(pid), SIGCONT);
  db::removerObservadorOcupado(chave);
  EXPECT_LT(esperou, 8000);
  ASSERT_FALSE(avisos.empty());
  EXPECT_LT(avisos.front().count(), 600) << "the busy notice came late";
  // The next statement has a new connection.
  EXPECT_EQ(linhas(), 0);
  EXPECT_NE(backendDe(c), pid);

  // A statement that runs past the limit on a server that answers is cancelled by the server;
  // the connection stays.
  const qint64 atual = backendDe(c);
  try {
    c.selectValue(QStringLiteral("SELECT CASE WHEN PG_SLEEP(3) IS NULL THEN 0 ELSE 1 END FROM DUAL"));
    ADD_FAILURE() << "the statement ran past the limit";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01013"))) << e.what();
  }
  EXPECT_EQ(backendDe(c), atual);
}

// The session's lists (IN-lists read by the order and lot queries, the session's settings) are
// temporary tables on the server; a connection made again has them with the rows they held
// outside a transaction: rows written by a committed transaction stay, rows of a transaction
// that was undone or cut off do not, and rows deleted stay deleted.
TEST_F(ConexaoServidor, ListasDaSessaoVoltamComAsLinhasQueTinhamNaConexaoRefeita) {
  db::Connection& c = plant.connection();
  const auto inserir = [&](int chave, int numero) {
    c.execute(QStringLiteral("INSERT INTO ZENTA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) VALUES "
                             "(:CHAVE, :NUMERO, TO_DATE('05/03/2024 14:30', 'DD/MM/YYYY HH24:MI'), 'texto ' || :NUMERO)"),
              {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("NUMERO"), numero}});
  };
  const auto listas = [&] {
    QStringList linhas;
    for (const auto& r : c.select(QStringLiteral("SELECT CHAVE, NUMERO, TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') D, CARACTER "
                                                 "FROM ZENTA.CLAUSULA_IN ORDER BY CHAVE, NUMERO")).rows)
      linhas << QStringLiteral("%1/%2/%3/%4").arg(db::toText(r[0]), db::toText(r[1]), db::toText(r[2]), db::toText(r[3]));
    return linhas;
  };
  inserir(9, 11);
  inserir(9, 12);
  inserir(5, 1);
  c.execute(QStringLiteral("DELETE FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 5"));
  c.begin();
  inserir(8, 1);
  c.commit();
  c.begin();
  inserir(7, 1);
  c.rollback();
  c.begin();
  inserir(6, 1);
  admin.encerrar(backendDe(c));
  QThread::msleep(200);
  EXPECT_THROW(c.commit(), db::Error);
  c.rollback();

  const QStringList esperadas{QStringLiteral("8/1/05/03/2024 14:30/texto 1"), QStringLiteral("9/11/05/03/2024 14:30/texto 11"),
                              QStringLiteral("9/12/05/03/2024 14:30/texto 12")};
  EXPECT_EQ(listas(), esperadas);
  // Made again a second time, from what the new connection holds.
  admin.encerrar(backendDe(c));
  QThread::msleep(200);
  EXPECT_EQ(listas(), esperadas);
}

// The host leaves the plant's address for the plug-ins without the password it may hold: that
// shown address finds the plant the process has open with the whole address.
TEST_F(ConexaoServidor, EnderecoMostradoSemSenhaAchaAPlantaAbertaComEla) {
  const bool url = plant.path().startsWith(QLatin1String("postgres"));
  const QString inteiro = plant.path() + (url ? QStringLiteral("?application_name=host_erp&password=segredo")
                                              : QStringLiteral(" application_name=host_erp password=segredo"));
  const auto aberta = db::PlantFile::open(inteiro);
  const QString mostrado = db::PgLink::displayAddress(inteiro);
  ASSERT_FALSE(mostrado.contains(QStringLiteral("segredo"))) << mostrado.toStdString();
  const auto achada = db::PlantFile::open(mostrado);
  EXPECT_EQ(achada, aberta);
  EXPECT_EQ(achada->path(), inteiro);
}

}  // namespace
