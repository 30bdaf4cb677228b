#include "erp/plant.h"

#include "erp/plant_check.h"
#include "erp/plant_scripts.h"
#include "erp/stored_units.h"
#include "platform/db/backend.h"
#include "platform/db/credentials.h"
#include "platform/db/dialect.h"
#include "platform/db/pg_link.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/script.h"
#include "platform/db/session.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>

namespace erp {

namespace {

// The engine's own tables are native SQLite; every other script is in the Oracle dialect.
bool isEngineScript(const QString& name) { return name.startsWith(QLatin1String("00_")); }

// Statements of the schema scripts that a server gets in its own form (server_*.sql): the
// triggers, and the views of the session-private tables, which are temporary tables there.
bool serverHasItsOwn(const QString& statement, const QSet<QString>& sessionTables) {
  const auto t = db::tokenize(statement);
  const int a = db::nextSignificant(t, 0);
  const int b = a >= 0 ? db::nextSignificant(t, a + 1) : -1;
  if (a < 0 || b < 0 || !t[a].is("CREATE")) return false;
  if (t[b].is("TRIGGER")) return true;
  if (!t[b].is("VIEW")) return false;
  QString name;
  for (int k = db::nextSignificant(t, b + 1); k >= 0 && !t[k].is("AS"); k = db::nextSignificant(t, k + 1))
    name += t[k].text.toUpper();
  return sessionTables.contains(name);
}

// Drops what a failed creation left on the server.
void dropServerPlant(const QString& address) noexcept {
  try {
    db::PgLink link(address);
    link.exec(QStringLiteral(
        "DROP SCHEMA IF EXISTS zenta, zenta_pcp, zenta_ven, zenta_fis, zenta_rh, zenta_mat, zenta_pec, zenta_fin, saida_producao, "
        "plantdb CASCADE; DROP VIEW IF EXISTS public.all_users, public.all_tab_columns, public.all_sequences; "
        "DROP TABLE IF EXISTS public.sys_users, public.dual, public.sys_plant, public.sys_roles, public.sys_session_tables, "
        "public.role_tab_privs"));
  } catch (...) {
  }
}

void createServerPlant(const QString& address) {
  {
    db::PgLink probe(address);
    if (probe.tableExists(QStringLiteral("sys_plant")))
      throw db::Error(SQLITE_CANTOPEN, QStringLiteral("%1 already holds a plant").arg(probe.displayAddress()));
  }
  registerStoredUnits();
  try {
    db::installServerEngine(address);
    QSet<QString> sessionTables;
    {
      db::PgLink link(address);
      for (const QString& name : serverScriptNames(QStringLiteral("before"))) link.exec(scriptText(name));
      for (const auto& row : link.query(QStringLiteral("SELECT name FROM public.sys_session_tables")).rows)
        sessionTables.insert(db::toText(row[0]).toUpper());
      // The server units' list is complete only after the schema; the schema calls none of them.
    }
    auto session = db::Session::trusted(address, QStringLiteral("SYSTEM"));
    auto& c = session->connection();
    c.begin();
    try {
      for (const QString& name : schemaScriptNames()) {
        if (isEngineScript(name)) continue;
        int index = 0;
        for (const QString& statement : db::splitScript(scriptText(name))) {
          ++index;
          if (serverHasItsOwn(statement, sessionTables)) continue;
          try {
            c.execute(statement);
          } catch (const db::Error& e) {
            throw db::Error(e.code(), QStringLiteral("%1, statement %2 (%3...): %4")
                                          .arg(name)
                                          .arg(index)
                                          .arg(statement.simplified().left(80), e.message()));
          }
        }
      }
      for (const QString& name : serverScriptNames(QStringLiteral("after"))) c.execNative(scriptText(name));
      grantStationRole(c, contract::builtIn());
      c.commit();
    } catch (...) {
      c.rollback();
      throw;
    }
  } catch (...) {
    dropServerPlant(address);
    throw;
  }
}

void removeWithCompanions(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + "-wal");
  QFile::remove(path + "-shm");
}

}  // namespace

void createPlant(const QString& path) {
  if (db::isServerAddress(path)) return createServerPlant(path);
  if (QFileInfo::exists(path)) throw db::Error(SQLITE_CANTOPEN, QStringLiteral("%1 already exists").arg(path));
  registerStoredUnits();
  const QString partial = path + QStringLiteral(".partial");
  removeWithCompanions(partial);
  try {
    sqlite3* native = db::PlantFile::openNative(partial, true);
    for (const QString& name : schemaScriptNames()) {
      if (!isEngineScript(name)) continue;
      char* err = nullptr;
      if (sqlite3_exec(native, scriptText(name).toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        sqlite3_close(native);
        throw db::Error(SQLITE_ERROR, QStringLiteral("%1: %2").arg(name, msg));
      }
    }
    sqlite3_close(native);
    {
      auto session = db::Session::trusted(partial, QStringLiteral("SYSTEM"));
      auto& c = session->connection();
      c.begin();
      try {
        for (const QString& name : schemaScriptNames())
          if (!isEngineScript(name)) db::runScript(c, scriptText(name), name);
        grantStationRole(c, contract::builtIn());
        c.commit();
      } catch (...) {
        c.rollback();
        throw;
      }
    }
    // Fold the write-ahead log into the file before it is moved into place.
    sqlite3* fold = db::PlantFile::openNative(partial, false);
    sqlite3_exec(fold, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(fold);
  } catch (...) {
    removeWithCompanions(partial);
    throw;
  }
  QFile::remove(partial + "-wal");
  QFile::remove(partial + "-shm");
  if (!QFile::rename(partial, path)) {
    removeWithCompanions(partial);
    throw db::Error(SQLITE_CANTOPEN, QStringLiteral("cannot create %1").arg(path));
  }
}

bool plantExists(const QString& address) {
  if (!db::isServerAddress(address)) return QFileInfo::exists(address);
  db::PgLink probe(address);
  return probe.tableExists(QStringLiteral("sys_plant"));
}

QString plantDisplayName(const QString& address) {
  return db::isServerAddress(address) ? db::PgLink::displayAddress(address) : address;
}

QStringList demoUsers() { return {QStringLiteral("DEMO"), QStringLiteral("TENDAL")}; }

void loadDemoPlant(const QString& path, const QString& demoPassword) {
  registerStoredUnits();
  auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  auto& c = session->connection();
  c.begin();
  try {
    for (const auto& user : demoUsers()) db::createUser(c, user, demoPassword);
    for (const QString& name : demoScriptNames()) db::runScript(c, scriptText(name), name);
    c.commit();
  } catch (...) {
    c.rollback();
    throw;
  }
}

bool installStationTables(const QString& path) {
  if (!QFileInfo::exists(path)) throw db::Error(SQLITE_CANTOPEN, QStringLiteral("%1 does not exist").arg(path));
  registerStoredUnits();
  auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  auto& c = session->connection();
  const QString stored = db::storedTableName(QStringLiteral("SAIDA_PRODUCAO"), QStringLiteral("IMPRESSAO_PENDENTE"));
  c.begin();
  try {
    const auto present = c.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :n"), {{QStringLiteral("n"), stored}});
    if (!present.rows.empty()) {
      c.rollback();
      return false;
    }
    db::runScript(c, scriptText(QString::fromLatin1(StationTablesScript)), QString::fromLatin1(StationTablesScript));
    c.commit();
  } catch (...) {
    c.rollback();
    throw;
  }
  return true;
}

void setUserPassword(const QString& path, const QString& user, const QString& password) {
  auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  db::createUser(session->connection(), user, password);
}

void setRolePassword(const QString& path, const QString& role, const QString& password) {
  auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  auto& c = session->connection();
  const QString name = role.trimmed().toUpper();
  const QString hash = db::hashPassword(password);
  c.begin();
  try {
    c.execute(QStringLiteral("DELETE FROM SYS_ROLES WHERE ROLE = :ROLE"), {{QStringLiteral("ROLE"), name}});
    c.execute(QStringLiteral("INSERT INTO SYS_ROLES (ROLE, PASSWORD_HASH) VALUES (:ROLE, :HASH)"),
              {{QStringLiteral("ROLE"), name}, {QStringLiteral("HASH"), hash}});
    c.commit();
  } catch (...) {
    c.rollback();
    throw;
  }
}

}  // namespace erp
