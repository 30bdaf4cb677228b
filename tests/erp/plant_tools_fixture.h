#pragma once
// Helpers of the plant tool tests: running plantdb as an operator does, a server role for the
// stations with the rights a plant's administrator grants it, and a fingerprint of the ERP's rows.
#include "platform/db/pg_link.h"
#include "platform/db/value.h"
#include "support/pg_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>
#include <map>

namespace erp_test {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the plantdb program of the build with `args`.
inline ToolRun plantdb(const QStringList& args) {
  QProcess p;
  p.start(qEnvironmentVariable("SAIDA_BINARY_DIR") + "/erp/plantdb", args);
  ToolRun r;
  if (!p.waitForFinished(120000)) {
    ADD_FAILURE() << "plantdb did not end";
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

inline std::ostream& operator<<(std::ostream& o, const ToolRun& r) {
  return o << "exit " << r.exitCode << "\nstdout:\n" << r.out.toStdString() << "stderr:\n" << r.err.toStdString();
}

// The address of the same database for another server role.
inline QString asRole(const QString& address, const QString& role) {
  if (!address.startsWith(QLatin1String("postgres"))) return address + QStringLiteral(" user=") + role;   // the last one counts
  QUrl url(address);
  url.setUserName(role);
  return url.toString();
}

inline QString databaseName(const QString& address) {
  return db::toText(db::PgLink(address).query(QStringLiteral("SELECT current_database()")).rows.front()[0]);
}

// A server role for the stations, with the rights its administrator grants on a plant database
// (schemas, tables, sequences, temporary tables), dropped again at the end.
class StationServerRole {
 public:
  explicit StationServerRole(const QString& address)
      : address_(address), name_(QStringLiteral("estacao_") + QUuid::createUuid().toString(QUuid::Id128).left(10)) {
    db::PgLink link(address_);
    link.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(name_));
  }
  ~StationServerRole() {
    try {
      db::PgLink link(address_);
      link.exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(name_));
    } catch (...) {
    }
  }
  const QString& name() const { return name_; }

  // What the station needs on a plant made by plantdb create.
  void grantStationRights() {
    db::PgLink link(address_);
    QStringList schemas;
    for (const auto& row : link.query(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'zenta%' "
                                                     "OR nspname IN ('saida_producao', 'plantdb')")).rows)
      schemas << db::toText(row[0]);
    QString sql = QStringLiteral("GRANT TEMPORARY ON DATABASE \"%1\" TO %2; GRANT SELECT ON public.sys_plant, "
                                 "public.sys_users, public.all_users, public.sys_roles, public.sys_session_tables, "
                                 "public.sys_server_units, public.dual TO %2;")
                      .arg(databaseName(address_), name_);
    for (const QString& s : schemas)
      sql += QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2;"
                            "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2;")
                 .arg(s, name_);
    link.exec(sql);
  }

 private:
  QString address_;
  QString name_;
};

// Every table of the ERP's schemas on a server: its row count and a digest of its rows.
inline std::map<QString, QString> erpRows(const QString& address) {
  db::PgLink link(address);
  std::map<QString, QString> out;
  for (const auto& row : link.query(QStringLiteral(
           "SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
           "WHERE c.relkind = 'r' AND n.nspname LIKE 'zenta%' ORDER BY 1")).rows) {
    const QString table = db::toText(row[0]);
    const auto r = link.query(QStringLiteral("SELECT count(*) || ' ' || md5(COALESCE(string_agg(t::text, '|' ORDER BY t::text), '')) "
                                             "FROM %1 t").arg(table));
    out[table] = db::toText(r.rows.front()[0]);
  }
  return out;
}

inline QByteArray fileDigest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace erp_test
