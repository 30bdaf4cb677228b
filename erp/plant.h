#pragma once
// Creating plant database files: the schema, the demo plant and database users.
#include <QString>
#include <QStringList>

namespace erp {

// Creates a new plant file at `path` with the whole schema. Fails when the file exists.
// The file appears only when it is complete.
void createPlant(const QString& path);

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
