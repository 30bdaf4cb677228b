#pragma once
// Runs an anonymous PL/SQL block: a sequence of stored-procedure calls, package-variable
// assignments, DML statements, COMMIT, NULL and RAISE_APPLICATION_ERROR, with an optional
// "EXCEPTION WHEN OTHERS THEN ... [RAISE;]" handler. The block is atomic like an Oracle
// statement: when an error leaves it, everything it did since its start (or its last COMMIT)
// is undone. Anything else raises Error(Unsupported) naming the construct.
#include "platform/db/connection.h"

namespace db {

int runBlock(Connection& connection, const QString& blockSql, const Params& params);

}  // namespace db
