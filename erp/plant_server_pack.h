#pragma once
// What a plant on a PostgreSQL server gets besides the ERP's schema: the dialect's functions
// (schema plantdb), the session tables' list, the ERP's triggers and server-side units in their
// server form, and Oracle's catalog views (erp/sql/server_*.sql). `plantdb create` installs it,
// `plantdb upgrade` replaces it in place, `plantdb check` holds a plant's functions against it.
#include <QString>
#include <QStringList>
#include <vector>

namespace erp {

struct PackFunction {
  QString schema;   // lower case
  QString name;     // lower case
  QString body;     // the text between the $$ quotes, as the server keeps it (pg_proc.prosrc)
  QString qualified() const { return schema + '.' + name; }
  // The stored unit it stands for (SCHEMA.PACKAGE.UNIT or SCHEMA.UNIT, upper case); empty for
  // the dialect's functions and the triggers' functions.
  QString unit() const;
};

struct PackTrigger {
  QString name;    // lower case
  QString table;   // schema.table, lower case
};

struct ServerPack {
  QStringList before;   // native texts run before the ERP's schema (engine, session tables)
  QStringList after;    // native texts run after it (triggers, units, catalog views)
  std::vector<PackFunction> functions;
  std::vector<PackTrigger> triggers;
};

const ServerPack& serverPack();

}  // namespace erp
