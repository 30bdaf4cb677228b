#include "erp/plant.h"

#include "erp/plant_scripts.h"
#include "erp/stored_units.h"
#include "platform/db/credentials.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/script.h"
#include "platform/db/session.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace erp {

namespace {

// The engine's own tables are native SQLite; every other script is in the Oracle dialect.
bool isEngineScript(const QString& name) { return name.startsWith(QLatin1String("00_")); }

void removeWithCompanions(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + "-wal");
  QFile::remove(path + "-shm");
}

}  // namespace

void createPlant(const QString& path) {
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
  session->connection().execute(
      QStringLiteral("INSERT OR REPLACE INTO SYS_ROLES (ROLE, PASSWORD_HASH) VALUES (:ROLE, :HASH)"),
      {{QStringLiteral("ROLE"), role.trimmed().toUpper()}, {QStringLiteral("HASH"), db::hashPassword(password)}});
}

}  // namespace erp
