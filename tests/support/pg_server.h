#pragma once
// The PostgreSQL server that the server tests run against.
//
// With PLANTDB_TEST_SERVER set (a libpq address, "postgresql://user@host:port/dbname", of a role
// that may create databases) the tests use that server. Otherwise the first test that needs a
// server starts a private one with tools/pg-private.sh (initdb + pg_ctl on a free loopback port),
// which is stopped and removed when the test program ends. A server that cannot be had fails the
// test with the reason; it is never skipped.
#include <QString>
#include <functional>

namespace testing_support {

// Address of the server's maintenance database. Throws std::runtime_error when no server can
// be started or reached.
QString testServerAddress();

// Creates a new, empty database on the test server and returns its address. Each call gives a
// fresh name; the databases go with the private server (on an existing server they are dropped
// when the test program ends).
QString createTestDatabase(const QString& prefix = QStringLiteral("plant"));

// A new database on the test server, a copy of the database at `templateAddress` (which must
// have no open connections).
QString createTestDatabaseFrom(const QString& templateAddress);

// True when the server is the one a ctest run starts for all its test programs.
bool sharedTestServer();

// On that shared server: the database `name`, built once by `build` (given its address) by the
// first test program that asks, and kept for the whole run. Returns its address.
QString sharedTemplate(const QString& name, const std::function<void(const QString&)>& build);

// The same address with another database name.
QString withDatabase(const QString& address, const QString& dbname);

// A server of the test program's own (never the shared one), for tests that restart it. Started
// on first use, stopped and removed when the test program ends.
class OwnServer {
 public:
  static OwnServer& instance();   // throws std::runtime_error when it cannot be started
  const QString& address() const { return address_; }   // its maintenance database
  // A database on it holding the demo plant (built once per program, a fresh copy per call).
  QString demoPlant();
  // A fast restart: every connection is ended; returns once the server answers again.
  void restart();
  // Stops the server now and starts it again `seconds` later, on the same port; returns at once
  // (the caller goes on while the server is away).
  void stopFor(int seconds);

 private:
  OwnServer() = default;
  QString dir_;
  QString address_;
  QString template_;
};

}  // namespace testing_support
