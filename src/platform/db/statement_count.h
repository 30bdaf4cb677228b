#pragma once
// Statements the process has handed to its connections (selects, DML and anonymous blocks, each
// counted once, also those a stored unit runs), for measuring what a station sends to the plant
// database.
#include <QtGlobal>

class QString;

namespace db {

quint64 statementsSent();

// Called with the text of every statement counted above, on the thread that sends it, before it
// is sent (a benchmark lists what one box sends with it). Null: nobody listens (the default).
using StatementWatcher = void (*)(const QString& sql);
void watchStatements(StatementWatcher watcher);

}  // namespace db
