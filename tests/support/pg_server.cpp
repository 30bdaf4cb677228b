#include "pg_server.h"

#include <QCoreApplication>
#include <QDir>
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
