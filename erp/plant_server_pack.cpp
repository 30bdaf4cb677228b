/*
 * Collects the server's SQL scripts into one pack, built once on first use, and searches their
 * text for the functions and triggers they define. The scripts keep the order in which they must
 * run, with the engine script first.
 */
#include "erp/plant_server_pack.h"

#include "erp/plant_scripts.h"
#include "platform/db/backend.h"

#include <QRegularExpression>

namespace erp {

namespace {

// The body is what lies between the first two $$ marks after the function's head; a function
// without such a pair is left out of the list.
void readFunctions(const QString& text, ServerPack& pack) {
  static const QRegularExpression head(QStringLiteral(R"(CREATE\s+OR\s+REPLACE\s+FUNCTION\s+(\w+)\.(\w+)\s*\()"),
                                       QRegularExpression::CaseInsensitiveOption);
  for (auto it = head.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const int open = text.indexOf(QLatin1String("$$"), m.capturedEnd());
    const int close = open < 0 ? -1 : text.indexOf(QLatin1String("$$"), open + 2);
    if (close < 0) continue;
    pack.functions.push_back({m.captured(1).toLower(), m.captured(2).toLower(), text.mid(open + 2, close - open - 2)});
  }
}

void readTriggers(const QString& text, ServerPack& pack) {
  // [^;] keeps the search for ON within one statement.
  static const QRegularExpression trigger(
      QStringLiteral(R"(CREATE\s+(?:OR\s+REPLACE\s+)?TRIGGER\s+(\w+)\s[^;]*?\sON\s+(\w+\.\w+))"),
      QRegularExpression::CaseInsensitiveOption);
  for (auto it = trigger.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    pack.triggers.push_back({m.captured(1).toLower(), m.captured(2).toLower()});
  }
}

}  // namespace

// A double underscore stands for the dot of a package: zenta_pcp and pkg__run give
// ZENTA_PCP.PKG.RUN. Trigger functions and schemas outside zenta* give an empty name.
QString PackFunction::unit() const {
  if (!schema.startsWith(QLatin1String("zenta")) || name.startsWith(QLatin1String("trg_"))) return {};
  QString u = name;
  u.replace(QLatin1String("__"), QLatin1String("."));
  return (schema + '.' + u).toUpper();
}

const ServerPack& serverPack() {
  static const ServerPack pack = [] {
    ServerPack p;
    p.before << db::serverEngineScript();
    for (const QString& name : serverScriptNames(QStringLiteral("before"))) p.before << scriptText(name);
    for (const QString& name : serverScriptNames(QStringLiteral("after"))) p.after << scriptText(name);
    for (const QString& text : p.before + p.after) {
      readFunctions(text, p);
      readTriggers(text, p);
    }
    return p;
  }();
  return pack;
}

}  // namespace erp
