#pragma once
// The ERP's SQL scripts compiled into the stand-in (erp/sql): the schema of a new plant file and
// the demo plant.
#include <QString>
#include <QStringList>

namespace erp {

// Scripts that make an empty plant: 00_engine.sql first, then the tables (the other schema_*.sql
// scripts) in name order, then schema_sequences.sql and schema_indexes.sql, which stand on them.
QStringList schemaScriptNames();

// Native PostgreSQL scripts that a plant on a server runs in their own form: "before" the schema
// (server_before_*.sql: the session-private tables) and "after" it (server_after_*.sql: triggers).
QStringList serverScriptNames(const QString& phase);

// Scripts of the demo plant (demo_*.sql) in name order; they run after the schema.
QStringList demoScriptNames();

// Text of an embedded script by file name. Throws std::invalid_argument for an unknown name.
QString scriptText(QString name);

}  // namespace erp
