#pragma once
// The Oracle dialect on SQLite: a tokenizer-based rewrite of the statements the station and the
// ERP write into SQL that SQLite runs with the same meaning. String literals, quoted identifiers
// and comments are never changed. Constructs without a faithful rewrite raise Error(Unsupported)
// naming the construct.
#include <QString>
#include <QStringList>

namespace db {

struct Rewritten {
  QString sql;            // native SQLite text
  QStringList params;     // parameter names in upper case, in order of first use
};

// Stored table name of a schema-qualified name: "ZENTA_PCP.LOTE_ENTRADA" -> "ZENTA_PCP__LOTE_ENTRADA".
QString storedTableName(const QString& schema, const QString& table);
bool isPlantSchema(const QString& identifier);

Rewritten rewriteStatement(const QString& oracleSql);
// Parameter names (as written, without ':') of a statement or block, in order of first use.
QStringList parameterNames(const QString& oracleSql);
// True for "BEGIN ... END;" and "DECLARE ... END;" texts.
bool isAnonymousBlock(const QString& oracleSql);

}  // namespace db
