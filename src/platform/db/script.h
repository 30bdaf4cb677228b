#pragma once
// Runs a script of Oracle-dialect statements (see splitScript for how statements are cut).
#include "platform/db/connection.h"

namespace db {

// Runs every statement of `script` in one transaction; on an error nothing of the script stays
// and the error names the failing statement.
void runScript(Connection& connection, const QString& script, const QString& scriptName = {});

}  // namespace db
