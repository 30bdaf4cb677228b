// The private PostgreSQL server of the tests: it starts (or the test fails with the reason),
// listens on the loopback address only, and every test database is a fresh, empty one.
#include "support/pg_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

QString scalar(PGconn* c, const char* sql) {
  PGresult* r = PQexec(c, sql);
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
  const QString v = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
  PQclear(r);
  return v;
}

TEST(PrivateServer, StartsOnLoopbackAndGivesFreshDatabases) {
  const QString first = testing_support::createTestDatabase();
  const QString second = testing_support::createTestDatabase();
  ASSERT_NE(first, second);
  PGconn* c = PQconnectdb(first.toUtf8().constData());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  EXPECT_GE(scalar(c, "SELECT current_setting('server_version_num')").toInt(), 150000);
  if (qEnvironmentVariableIsEmpty("PLANTDB_TEST_SERVER")) {
    EXPECT_EQ(scalar(c, "SELECT current_setting('listen_addresses')"), QStringLiteral("127.0.0.1"));
  }
  EXPECT_EQ(scalar(c, "SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema')"),
            QStringLiteral("0"));
  PQfinish(c);
}

}  // namespace
