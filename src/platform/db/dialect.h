#pragma once
// The Oracle dialect on SQLite: a tokenizer-based rewrite of the statements the station and the
// ERP write into SQL that SQLite runs with the same meaning. String literals, quoted identifiers
// and comments are never changed. Constructs without a faithful rewrite raise Error(Unsupported)
// naming the construct.
#include <QString>
#include <QSet>
#include <QStringList>
#include <vector>

namespace db {

// The engine a statement is rewritten for.
enum class Target { Sqlite, Postgres };

// A stored unit or package variable met in a statement for a server, which cannot call back into
// this process: the layer evaluates it first and binds its value as the parameter `param`.
struct UnitSite {
  QString name;       // qualified, upper case
  QString args;       // the argument list as written (Oracle dialect), empty for none
  bool variable = false;
  QString param;      // parameter name standing for the value
};

struct Rewritten {
  QString sql;            // native text of the target
  QStringList params;     // parameter names in upper case, in order of first use; on a server the
                          // name of $1, $2 ..., one for each place a name stands
  std::vector<UnitSite> units;
  QStringList sessionTables;  // on a server: the session's temporary tables the statement names
};

// Stored table name of a schema-qualified name: "ZENTA_PCP.LOTE_ENTRADA" -> "ZENTA_PCP__LOTE_ENTRADA".
QString storedTableName(const QString& schema, const QString& table);
bool isPlantSchema(const QString& identifier);

// What a server plant declares: its session-private tables (SCHEMA.TABLE, upper case), which are
// the session's temporary tables there, and the stored functions that run on the server itself
// (SCHEMA.PACKAGE.UNIT, called there as SCHEMA.PACKAGE__UNIT).
struct ServerCatalog {
  QSet<QString> sessionTables;
  QSet<QString> serverUnits;
};

Rewritten rewriteStatement(const QString& oracleSql, Target target = Target::Sqlite,
                           const ServerCatalog& catalog = {});
// Parameter names (as written, without ':') of a statement or block, in order of first use.
QStringList parameterNames(const QString& oracleSql);
// True for "BEGIN ... END;" and "DECLARE ... END;" texts.
bool isAnonymousBlock(const QString& oracleSql);

}  // namespace db
