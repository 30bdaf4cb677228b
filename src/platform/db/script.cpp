#include "platform/db/script.h"

#include "platform/db/error.h"
#include "platform/db/sql_lexer.h"

namespace db {

void runScript(Connection& c, const QString& script, const QString& scriptName) {
  const bool own = !c.inTransaction();
  if (own) c.begin();
  int index = 0;
  QString current;
  try {
    for (const QString& statement : splitScript(script)) {
      ++index;
      current = statement;
      c.execute(statement);
    }
  } catch (const Error& e) {
    if (own) c.rollback();
    QString where = scriptName.isEmpty() ? QStringLiteral("script") : scriptName;
    throw Error(e.code(), QStringLiteral("%1, statement %2 (%3...): %4")
                              .arg(where)
                              .arg(index)
                              .arg(current.simplified().left(80))
                              .arg(e.message()));
  }
  if (own) c.commit();
}

}  // namespace db
