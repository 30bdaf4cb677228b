#include "erp/plant.h"

#include "erp/sql_scripts.h"
#include "erp/stored_units.h"
#include "platform/db/credentials.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/script.h"
#include "platform/db/session.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>
#include <sqlite3.h>

namespace erp {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool isDemoScript(std::string_view name) { return name.substr(0, 5) == "demo_"; }
bool isEngineScript(std::string_view name) { return name.substr(0, 3) == "00_"; }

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
    for (const auto& [name, sql] : embeddedSqlScripts()) {
      if (!isEngineScript(name)) continue;
      char* err = nullptr;
      if (sqlite3_exec(native, std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        sqlite3_close(native);
        throw db::Error(SQLITE_ERROR, QStringLiteral("%1: %2").arg(text(name), msg));
      }
    }
    sqlite3_close(native);
    {
      auto session = db::Session::trusted(partial, QStringLiteral("SYSTEM"));
      auto& c = session->connection();
      c.begin();
      try {
        // Tables first, then what stands on them: sequences, indexes.
        std::vector<std::pair<std::string_view, std::string_view>> scripts;
        for (const auto& script : embeddedSqlScripts())
          if (!isEngineScript(script.first) && !isDemoScript(script.first)) scripts.push_back(script);
        auto rank = [](std::string_view n) { return n == "schema_indexes.sql" ? 2 : n == "schema_sequences.sql" ? 1 : 0; };
        std::stable_sort(scripts.begin(), scripts.end(), [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
        for (const auto& [name, sql] : scripts) db::runScript(c, text(sql), text(name));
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
    for (const auto& [name, sql] : embeddedSqlScripts())
      if (isDemoScript(name)) db::runScript(c, text(sql), text(name));
    c.commit();
  } catch (...) {
    c.rollback();
    throw;
  }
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
