// A commit on a plant server whose answer is lost, or whose connection goes right after it: the
// layer asks the server what became of the transaction instead of guessing, reports a recorded
// commit as recorded, and a session list lost with the connection fails the next statement that
// names it instead of coming back silently empty.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/value.h"
#include "support/proxy_corte.h"
#include "test_plant.h"

#include <QUrl>
#include "platform/db/commit_outcome.h"
#include <gtest/gtest.h>
#include <libpq-fe.h>

using testing_support::Backend;
using testing_support::TestPlant;

namespace {

class ResultadoDoCommit : public ::testing::Test {
 protected:
  ResultadoDoCommit() {
    base.connection().execute(QStringLiteral("CREATE TABLE GRAVACAO (ID NUMBER PRIMARY KEY)"));
    db::setCommitOutcomeWait(std::chrono::milliseconds(2000));
  }
  ~ResultadoDoCommit() override { db::setCommitOutcomeWait(std::chrono::milliseconds(10000)); }
  qint64 linhas() { return db::toInteger(base.connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM GRAVACAO"))); }
  void grava(db::Connection& c, int id) {
    c.begin();
    c.execute(QStringLiteral("INSERT INTO GRAVACAO (ID) VALUES (:ID)"), {{QStringLiteral("ID"), id}});
  }

  TestPlant base{Backend::Server};
  testing_support::ProxyCorte proxy{QStringLiteral("127.0.0.1"), QUrl(base.path()).port()};
  TestPlant rede{proxy.endereco(base.path()), false};   // the same plant through the relay
};

TEST_F(ResultadoDoCommit, RespostaPerdidaEPerguntadaAoServidor) {
  db::Connection& c = rede.connection();
  // Recorded: the commit returns as any other.
  proxy.cortarCommitApos("INSERT INTO GRAVACAO");
  grava(c, 1);
  EXPECT_NO_THROW(c.commit());
  EXPECT_EQ(proxy.cortes(), 1);
  EXPECT_EQ(linhas(), 1);

  // The server out of reach past the wait: not known, and said so with the transaction's id;
  // asked again once it is back, the server tells.
  proxy.cortarCommitApos("INSERT INTO GRAVACAO", true);
  grava(c, 2);
  QString transacao;
  try {
    c.commit();
    ADD_FAILURE() << "a commit without an answer was reported as recorded";
  } catch (const db::CommitOutcomeUnknown& e) {
    transacao = e.transactionId();
    EXPECT_TRUE(db::isConnectionLoss(e));
  }
  c.rollback();
  ASSERT_FALSE(transacao.isEmpty());
  EXPECT_EQ(db::transactionOutcome(c, transacao), db::TransactionOutcome::Unknown);
  proxy.recusar(false);
  EXPECT_EQ(db::transactionOutcome(c, transacao), db::TransactionOutcome::Committed);
  EXPECT_EQ(linhas(), 2);
  // A transaction the server undid is told apart.
  PGconn* outra = PQconnectdb(base.path().toUtf8().constData());
  PQclear(PQexec(outra, "BEGIN; INSERT INTO gravacao (id) VALUES (99)"));
  PGresult* r = PQexec(outra, "SELECT pg_current_xact_id()::text");
  const QString desfeita = QString::fromLatin1(PQgetvalue(r, 0, 0));
  PQclear(r);
  EXPECT_EQ(db::transactionOutcome(c, desfeita), db::TransactionOutcome::InProgress);
  PQclear(PQexec(outra, "ROLLBACK"));
  PQfinish(outra);
  EXPECT_EQ(db::transactionOutcome(c, desfeita), db::TransactionOutcome::Aborted);
}

// The connection goes right after a commit that wrote the session's list CHAVE 5: the commit is
// recorded and says so; the other list (CHAVE 9, written before) comes back with its rows; the
// list the commit wrote is lost, and the next statement that reads it fails saying so.
TEST_F(ResultadoDoCommit, ListaPerdidaDepoisDoCommitFalhaAoSerLidaEAsOutrasVoltam) {
  db::Connection& c = rede.connection();
  c.execute(QStringLiteral("INSERT INTO ZENTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 11)"));
  c.execute(QStringLiteral("INSERT INTO ZENTA.ZENTA_SESSION (NAME, C_VALUE) VALUES ('EMPRESA', '2')"));
  proxy.cortarDepoisDoCommit("INSERT INTO GRAVACAO");
  grava(c, 7);
  c.execute(QStringLiteral("INSERT INTO ZENTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 1)"));
  EXPECT_NO_THROW(c.commit()) << "a recorded commit reported as failed";
  EXPECT_EQ(proxy.cortes(), 1);
  EXPECT_EQ(linhas(), 1);
  EXPECT_EQ(db::toText(c.selectValue(QStringLiteral("SELECT C_VALUE FROM ZENTA.ZENTA_SESSION WHERE NAME = 'EMPRESA'"))),
            QStringLiteral("2"));
  try {
    c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 9"));
    ADD_FAILURE() << "a lost list came back silently";
  } catch (const db::Error& e) {
    EXPECT_NE(e.message().indexOf(QStringLiteral("list ZENTA.CLAUSULA_IN was written: the list was lost")), -1) << e.what();
  }
  // Said once: the list is prepared again and used.
  c.execute(QStringLiteral("INSERT INTO ZENTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 12)"));
  EXPECT_EQ(db::toInteger(c.selectValue(QStringLiteral("SELECT SUM(NUMERO) FROM ZENTA.CLAUSULA_IN"))), 12);
}

}  // namespace
