#include "erp/plant.h"

#include "erp/plant_check.h"
#include "erp/plant_scripts.h"
#include "erp/plant_server.h"
#include "erp/plant_station_tables.h"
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
#include <QUuid>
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

// A name beside `path` that no file has: the file of this run alone, so that a failure removes
// nothing but what this run made.
QString partialName(const QString& path) {
  for (;;) {
    const QString name = QStringLiteral("%1.partial-%2").arg(path, QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (!QFileInfo::exists(name) && !QFileInfo::exists(name + "-wal")) return name;
  }
}

}  // namespace

void createPlant(const QString& path) {
  if (db::isServerAddress(path)) return createServerPlant(path);
  if (QFileInfo::exists(path))
    throw db::Error(SQLITE_CANTOPEN, QStringLiteral("%1 already exists: plantdb create makes a new plant file only, nothing "
                                                    "was changed (an existing plant is brought to this version with "
                                                    "plantdb upgrade)")
                                         .arg(path));
  registerStoredUnits();
  const QString partial = partialName(path);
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
    // The demo goes only into a plant without companies: loaded into a plant in use, its users,
    // lines and orders would mix with the plant's own.
    const qint64 companies = db::toInteger(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ZENTA_FIS.EMPRESA")));
    if (companies > 0)
      throw db::Error(SQLITE_CONSTRAINT, QStringLiteral("%1 already holds %2 compan%3: the demo is loaded only into an "
                                                        "empty plant; nothing was changed")
                                             .arg(plantDisplayName(path)).arg(companies).arg(companies == 1 ? "y" : "ies"));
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

namespace {

// What a plant file holds of ours: its schema objects, the rights it records, its settings.
Snapshot fileSnapshot(db::Connection& c) {
  Snapshot s;
  for (const auto& row : c.select(QStringLiteral("SELECT TYPE, NAME, SQL FROM SQLITE_MASTER")).rows)
    s[db::toText(row[0]) + ' ' + db::toText(row[1])] = db::toText(row[2]);
  for (const auto& row : c.select(QStringLiteral("SELECT PRIVILEGE, OWNER, TABLE_NAME, ROLE FROM ROLE_TAB_PRIVS")).rows)
    s[QStringLiteral("right %1 on %2.%3 for %4").arg(db::toText(row[0]), db::toText(row[1]), db::toText(row[2]), db::toText(row[3]))];
  for (const auto& row : c.select(QStringLiteral("SELECT KEY, VALUE FROM SYS_PLANT")).rows)
    s[QStringLiteral("plant setting ") + db::toText(row[0])] = db::toText(row[1]);
  return s;
}

PresentTable presentFileTable(db::Connection& c, const QString& table) {
  PresentTable p;
  const QString stored = db::storedTableName(table.section('.', 0, 0), table.section('.', 1));
  const db::Params name{{QStringLiteral("T"), stored}};
  p.exists = !c.select(QStringLiteral("SELECT 1 FROM SQLITE_MASTER WHERE TYPE = 'table' AND NAME = :T"), name).rows.empty();
  if (!p.exists) return p;
  for (const auto& row : c.select(QStringLiteral("SELECT NAME, TYPE FROM PRAGMA_TABLE_INFO(:T)"), name).rows)
    p.columns[db::toText(row[0]).toUpper()] = oracleType(db::toText(row[1]));
  for (const auto& row : c.select(QStringLiteral("SELECT NAME FROM SQLITE_MASTER WHERE TYPE = 'index' AND TBL_NAME = :T"), name).rows)
    p.indexes << db::toText(row[0]).toUpper();
  return p;
}

QStringList upgradeFilePlant(const QString& path) {
  if (!QFileInfo::exists(path)) throw db::Error(SQLITE_CANTOPEN, QStringLiteral("%1 does not exist").arg(path));
  registerStoredUnits();
  auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  auto& c = session->connection();
  if (c.select(QStringLiteral("SELECT 1 FROM SQLITE_MASTER WHERE NAME = 'SYS_PLANT'")).rows.empty())
    throw db::Error(SQLITE_CANTOPEN, QStringLiteral("%1 holds no plant made by plantdb create: nothing was changed").arg(path));
  c.begin();
  try {
    const Snapshot before = fileSnapshot(c);
    for (const QString& name : schemaScriptNames())
      if (isEngineScript(name)) c.execNative(scriptText(name));
    for (const StationTable& wanted : stationTables()) {
      const PresentTable present = presentFileTable(c, wanted.name);
      const bool rows = present.exists &&
                        db::toInteger(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(wanted.name))) > 0;
      for (const StationStep& step : stationSteps(wanted, present, rows)) {
        // A plant file keeps the values whole whatever the declared width: only the declaration
        // would change, which SQLite cannot do in place.
        if (step.widen)
          throw db::Error(SQLITE_MISMATCH, QStringLiteral("%1: a plant file cannot change a column's declared type in place; "
                                                          "nothing was changed")
                                               .arg(step.description));
        c.execute(step.statement);
      }
    }
    grantStationRole(c, contract::builtIn());
    // Numbers are kept with their column's scale by triggers that files made before lack; rows
    // stored before keep their values.
    db::keepDeclaredScales(c.handle());
    const QStringList changes = differences(before, fileSnapshot(c));
    if (changes.isEmpty()) c.rollback();
    else c.commit();
    return changes;
  } catch (...) {
    c.rollback();
    throw;
  }
}

}  // namespace

QStringList upgradePlant(const QString& address) {
  return db::isServerAddress(address) ? upgradeServerPlant(address) : upgradeFilePlant(address);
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
