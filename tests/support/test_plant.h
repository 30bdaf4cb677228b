#pragma once
// A fresh plant database for one test: a copy of a schema-only template made once per test
// program, with a fixed database clock and a trusted session.
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/session.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace testing_support {

// Where a test plant lives: a plant file, or a database on the test server (support/pg_server.h).
enum class Backend { File, Server };
std::string backendName(Backend b);   // "File", "Server": names of parametrised cases

class TestPlant {
 public:
  // `demo`: also load the demo plant (users DEMO and TENDAL with password DemoPassword).
  explicit TestPlant(bool demo = false) : TestPlant(Backend::File, demo) {}
  explicit TestPlant(Backend backend, bool demo = false);
  // A plant database that already exists on a server (OwnServer::demoPlant, say).
  TestPlant(const QString& serverAddress, bool demo);
  ~TestPlant();

  const QString& path() const { return path_; }   // the file path or the server address
  Backend backend() const { return backend_; }
  QString dir() const { return dir_.path(); }
  db::Session& session() { return *session_; }
  db::Connection& connection() { return session_->connection(); }
  // A data-module style component attached to the trusted session, named "Data_Base".
  db::Database& database() { return *database_; }

  void fixClock(const QDateTime& at);
  static QDateTime defaultClock() { return QDateTime(QDate(2026, 12, 15), QTime(8, 30, 0)); }
  static constexpr const char* DemoPassword = "demo-pass";

 private:
  QTemporaryDir dir_;
  Backend backend_ = Backend::File;
  QString path_;
  std::unique_ptr<db::Session> session_;
  std::unique_ptr<db::Database> database_;
};

}  // namespace testing_support
