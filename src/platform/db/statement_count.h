#pragma once
// Statements the process has handed to its connections (selects, DML and anonymous blocks, each
// counted once, also those a stored unit runs), for measuring what a station sends to the plant
// database.
#include <QtGlobal>

namespace db {

quint64 statementsSent();

}  // namespace db
