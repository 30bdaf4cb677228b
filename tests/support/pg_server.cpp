#include "pg_server.h"

#include "erp/plant.h"
#include "test_plant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QProcess>
#include <QUrl>
#include <QUuid>
#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace {

QString script() {
  const QString source = qEnvironmentVariable("SAIDA_SOURCE_DIR");
  if (source.isEmpty()) throw std::runtime_error("SAIDA_SOURCE_DIR is not set: cannot find tools/pg-private.sh");
  return source + QStringLiteral("/tools/pg-private.sh");
}

struct PrivateServer {
  QString dir;
  QString address;
  std::vector<QString> created;   // databases made on an existing server, dropped at exit
  bool own = false;
  bool shared = false;            // the server of the whole test run (ctest fixture)

  ~PrivateServer() {
    if (own) {
      QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), dir});
      return;
    }
    for (const auto& name : created) {
      PGconn* c = PQconnectdb(address.toUtf8().constData());
      if (PQstatus(c) == CONNECTION_OK) {
        const QByteArray sql = QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name).toUtf8();
        PQclear(PQexec(c, sql.constData()));
      }
      PQfinish(c);
    }
  }
};

PrivateServer& server() {
  static PrivateServer instance;
  static std::once_flag once;
  static QString failure;
  std::call_once(once, [] {
    const QString existing = qEnvironmentVariable("PLANTDB_TEST_SERVER");
    if (!existing.isEmpty()) {
      instance.address = existing;
      return;
    }
    // A ctest run starts one server for all its test programs (tests/CMakeLists.txt).
    QFile port(qEnvironmentVariable("SAIDA_BINARY_DIR") + QStringLiteral("/plantdb-test-server.port"));
    if (port.open(QIODevice::ReadOnly)) {
      const QString address =
          QStringLiteral("postgresql://plantdb@127.0.0.1:%1/postgres").arg(QString::fromLatin1(port.readAll().trimmed()));
      if (PQping(address.toUtf8().constData()) == PQPING_OK) {
        instance.address = address;
        instance.shared = true;
        return;
      }
    }
    instance.dir = QDir::tempPath() + QStringLiteral("/plantdb-pg-") + QString::number(::getpid()) + '-' +
                   QUuid::createUuid().toString(QUuid::Id128).left(8);
    QProcess p;
    p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), instance.dir, QStringLiteral("--watch"),
                                     QString::number(::getpid())});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      failure = QStringLiteral("cannot start the private PostgreSQL server: %1 %2")
                    .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(), p.errorString());
      return;
    }
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split('\n');
    instance.address = lines.last().trimmed();
    instance.own = true;
  });
  if (instance.address.isEmpty()) throw std::runtime_error(failure.toStdString());
  return instance;
}

}  // namespace

QString testServerAddress() { return server().address; }

bool sharedTestServer() { return server().shared; }

QString sharedTemplate(const QString& name, const std::function<void(const QString&)>& build) {
  auto& s = server();
  PGconn* c = PQconnectdb(s.address.toUtf8().constData());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot reach the test server: " + msg);
  }
  auto run = [&](const QString& sql) {
    const QByteArray text = sql.toUtf8();
    PGresult* r = PQexec(c, text.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const QString value = ok && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    const std::string msg = PQerrorMessage(c);
    PQclear(r);
    if (!ok) throw std::runtime_error(msg);
    return value;
  };
  // One process builds a template; the others wait for it and then copy it.
  run(QStringLiteral("SELECT pg_advisory_lock(hashtext('%1'))").arg(name));
  try {
    if (run(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(name)) == QLatin1String("0")) {
      const QString building = name + QStringLiteral("_building");
      run(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(building));
      run(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(building));
      build(withDatabase(s.address, building));
      // The builder's connections close asynchronously on the server: the rename waits for them.
      for (int attempt = 0;; ++attempt) {
        try {
          run(QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(building, name));
          break;
        } catch (const std::runtime_error&) {
          if (attempt >= 50) throw;
          QThread::msleep(100);
        }
      }
    }
  } catch (...) {
    run(QStringLiteral("SELECT pg_advisory_unlock(hashtext('%1'))").arg(name));
    PQfinish(c);
    throw;
  }
  run(QStringLiteral("SELECT pg_advisory_unlock(hashtext('%1'))").arg(name));
  PQfinish(c);
  return withDatabase(s.address, name);
}

QString withDatabase(const QString& address, const QString& dbname) {
  if (address.startsWith(QLatin1String("postgresql://")) || address.startsWith(QLatin1String("postgres://"))) {
    QUrl url(address);
    url.setPath(QLatin1Char('/') + dbname);
    return url.toString();
  }
  return address + QStringLiteral(" dbname=") + dbname;   // the last keyword wins
}

namespace {

QString makeDatabase(const QString& prefix, const QString& templateName) {
  static std::atomic<int> counter{0};
  auto& s = server();
  const QString name = QStringLiteral("%1_%2_%3").arg(prefix).arg(::getpid()).arg(++counter).toLower();
  PGconn* c = PQconnectdb(s.address.toUtf8().constData());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot reach the test server: " + msg);
  }
  const QByteArray sql =
      QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" ENCODING 'UTF8'").arg(name, templateName).toUtf8();
  PGresult* r = PQexec(c, sql.constData());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  const std::string msg = PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("cannot create a test database: " + msg);
  if (!s.own) s.created.push_back(name);
  return withDatabase(s.address, name);
}

}  // namespace

OwnServer& OwnServer::instance() {
  static OwnServer* own = [] {
    auto* s = new OwnServer;
    s->dir_ = QDir::tempPath() + QStringLiteral("/plantdb-own-") + QString::number(::getpid()) + '-' +
              QUuid::createUuid().toString(QUuid::Id128).left(8);
    QProcess p;
    p.start(QStringLiteral("bash"),
            {script(), QStringLiteral("start"), s->dir_, QStringLiteral("--watch"), QString::number(::getpid())});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      throw std::runtime_error("cannot start a PostgreSQL server of the test's own: " +
                               QString::fromLocal8Bit(p.readAllStandardError()).trimmed().toStdString());
    s->address_ = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split('\n').last().trimmed();
    // Stopped at exit; the watcher stops it too when the program dies.
    std::atexit([] { QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), instance().dir_}); });
    return s;
  }();
  return *own;
}

QString OwnServer::demoPlant() {
  auto run = [&](const QString& sql) {
    PGconn* c = PQconnectdb(address_.toUtf8().constData());
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string msg = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error(msg);
  };
  static std::atomic<int> counter{0};
  if (template_.isEmpty()) {
    run(QStringLiteral("CREATE DATABASE demo_template TEMPLATE template0 ENCODING 'UTF8'"));
    template_ = withDatabase(address_, QStringLiteral("demo_template"));
    erp::createPlant(template_);
    erp::loadDemoPlant(template_, QString::fromLatin1(TestPlant::DemoPassword));
    // The builder's connections close asynchronously on the server: the copy waits for them.
    QThread::msleep(500);
  }
  const QString name = QStringLiteral("plant_%1").arg(++counter);
  for (int attempt = 0;; ++attempt) {
    try {
      run(QStringLiteral("CREATE DATABASE %1 TEMPLATE demo_template").arg(name));
      break;
    } catch (const std::runtime_error&) {
      if (attempt >= 50) throw;
      QThread::msleep(100);
    }
  }
  return withDatabase(address_, name);
}

void OwnServer::restart() {
  if (QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("restart"), dir_}) != 0)
    throw std::runtime_error("the test's own server did not restart");
  for (int i = 0; i < 100 && PQping(address_.toUtf8().constData()) != PQPING_OK; ++i) QThread::msleep(100);
}

void OwnServer::stopFor(int seconds) {
  if (!QProcess::startDetached(QStringLiteral("bash"), {script(), QStringLiteral("down"), dir_, QString::number(seconds)}))
    throw std::runtime_error("the test's own server could not be stopped");
  // Returns once the server no longer answers.
  for (int i = 0; i < 100 && PQping(address_.toUtf8().constData()) == PQPING_OK; ++i) QThread::msleep(100);
}

QString createTestDatabase(const QString& prefix) { return makeDatabase(prefix, QStringLiteral("template0")); }

QString createTestDatabaseFrom(const QString& templateAddress) {
  QString name;
  if (templateAddress.startsWith(QLatin1String("postgres"))) {
    name = QUrl(templateAddress).path().mid(1);
  } else {
    const int at = templateAddress.lastIndexOf(QLatin1String("dbname="));
    name = templateAddress.mid(at + 7).section(QLatin1Char(' '), 0, 0);
  }
  return makeDatabase(QStringLiteral("plant"), name);
}

}  // namespace testing_support
