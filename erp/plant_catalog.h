#pragma once
// What a plant database really holds, read from its own catalog: on a plant file SQLite's
// (sqlite_master, the declared types of PRAGMA table_info; a file has no grants), on a plant
// server PostgreSQL's (pg_attribute with format_type, pg_proc, pg_trigger, and the rights of a
// server role through has_table_privilege and its kin), on an Oracle plant Oracle's
// (ALL_TAB_COLUMNS with DATA_PRECISION, DATA_SCALE and CHAR_LENGTH, ALL_SEQUENCES, ALL_PROCEDURES,
// ROLE_TAB_PRIVS and ALL_TAB_PRIVS).
#include "erp/plant_column_type.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace erp {

struct PlantCatalog {
  QString description;                 // what was read, for the summary line
  QSet<QString> tables;                // OWNER.TABLE
  QMap<QString, ColumnType> columns;   // OWNER.TABLE.COLUMN
  QSet<QString> sequences;             // OWNER.SEQUENCE
  QSet<QString> units;                 // OWNER.OBJECT and OWNER.OBJECT.PROCEDURE
  bool grants = false;                 // the database keeps rights per role (not a plant file)
  QString role;                        // whose rights `granted` holds
  bool lockNeedsUpdate = false;        // SELECT ... FOR UPDATE needs the UPDATE right (PostgreSQL)
  QSet<QString> granted;               // "PRIVILEGE OWNER.OBJECT" the role holds
  QStringList problems;                // found while reading: server functions, role, schemas
};

// Reads the catalog of the database `c` is connected to. `role`: the role whose rights are read
// (on a server: a server role, empty for the connection's own; on Oracle: the station's role).
// `address` names the plant in the advice of a problem ("plantdb upgrade ADDRESS").
PlantCatalog readPlantCatalog(db::Connection& c, const QString& role, const QString& address);

// The schema that holds the station's own tables.
inline const QString StationSchema = QStringLiteral("SAIDA_PRODUCAO");

}  // namespace erp
