#pragma once
// Creating plant database files: the schema, the demo plant and database users.
#include <QString>
#include <QStringList>

namespace erp {

// Creates a new plant at `path`: a file, which appears only when it is complete (an existing
// file is refused); or a database on a server, in one transaction, refused before anything is
// touched when the database holds any of the ERP's schemas or of our objects.
void createPlant(const QString& path);

// Brings an existing plant to this version in place, in one transaction: the station's own tables
// (what they lack is added, a column too narrow is widened on a server), and on a server the
// function pack (the dialect's functions, the server units, triggers, catalog views, the session
// tables' list). Never touches the ERP's rows. Returns what it changed; empty when nothing was
// to change (and then nothing was written).
QStringList upgradePlant(const QString& address);

// True when `address` (a file path or a server address) already holds a plant.
bool plantExists(const QString& address);
// The address as it may be shown: a server address without its password.
QString plantDisplayName(const QString& address);

// Fills an existing plant file with the demo plant and its users, all with `demoPassword`.
void loadDemoPlant(const QString& path, const QString& demoPassword);

// Users of the demo plant.
QStringList demoUsers();

// Creates or replaces a database user of the plant file.
void setUserPassword(const QString& path, const QString& user, const QString& password);

// The script of the tables the station owns (schema SAIDA_PRODUCAO); part of createPlant.
inline constexpr const char* StationTablesScript = "schema_saida_producao.sql";

// Installs the station's own tables into an existing plant file. Returns false (and changes
// nothing) when they are there already.
bool installStationTables(const QString& path);

// Sets the password of a role that the station enables after connecting.
void setRolePassword(const QString& path, const QString& role, const QString& password);

}  // namespace erp
