#include "erp/plant_station_tables.h"

#include "erp/plant.h"
#include "erp/plant_scripts.h"
#include "platform/db/error.h"
#include "platform/db/sql_lexer.h"

#include <sqlite3.h>

namespace erp {

namespace {

std::vector<db::Token> significant(const QString& statement) {
  std::vector<db::Token> out;
  for (auto& t : db::tokenize(statement))
    if (!t.isTrivia() && t.kind != db::Token::End) out.push_back(std::move(t));
  return out;
}

// SCHEMA.NAME starting at token k.
QString qualifiedAt(const std::vector<db::Token>& t, size_t k) {
  if (k + 2 < t.size() && t[k + 1].isPunct(".")) return t[k].text.toUpper() + '.' + t[k + 2].text.toUpper();
  return k < t.size() ? t[k].text.toUpper() : QString();
}

StationTable parseTable(const QString& statement, const std::vector<db::Token>& t) {
  StationTable table;
  table.name = qualifiedAt(t, 2);
  table.createStatement = statement;
  size_t k = 0;
  while (k < t.size() && !t[k].isPunct("(")) ++k;
  // Column definitions: at depth 1, split by commas.
  std::vector<std::vector<const db::Token*>> items(1);
  int depth = 0;
  for (++k; k < t.size(); ++k) {
    if (t[k].isPunct("(")) ++depth;
    if (t[k].isPunct(")")) {
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && t[k].isPunct(",")) {
      items.emplace_back();
      continue;
    }
    items.back().push_back(&t[k]);
  }
  static const QStringList constraints{"PRIMARY", "CONSTRAINT", "UNIQUE", "FOREIGN", "CHECK"};
  for (const auto& item : items) {
    if (item.empty() || constraints.contains(item[0]->text.toUpper())) continue;
    StationColumn c;
    c.name = item[0]->text.toUpper();
    size_t j = 1;
    for (; j < item.size(); ++j) {
      const QString w = item[j]->text.toUpper();
      if (w == QLatin1String("NOT") || w == QLatin1String("NULL") || w == QLatin1String("DEFAULT") ||
          w == QLatin1String("PRIMARY") || w == QLatin1String("CONSTRAINT"))
        break;
      c.type += item[j]->text.toUpper();
    }
    for (; j + 1 < item.size(); ++j)
      if (item[j]->is("NOT") && item[j + 1]->is("NULL")) c.notNull = true;
    table.columns.push_back(c);
  }
  return table;
}

}  // namespace

const std::vector<StationTable>& stationTables() {
  static const std::vector<StationTable> tables = [] {
    std::vector<StationTable> out;
    for (const QString& statement : db::splitScript(scriptText(QString::fromLatin1(StationTablesScript)))) {
      const auto t = significant(statement);
      if (t.size() < 3 || !t[0].is("CREATE")) continue;
      if (t[1].is("TABLE")) {
        out.push_back(parseTable(statement, t));
      } else if (t[1].is("INDEX") || (t[1].is("UNIQUE") && t.size() > 3 && t[2].is("INDEX"))) {
        const size_t nameAt = t[1].is("INDEX") ? 2 : 3;
        size_t on = nameAt;
        while (on < t.size() && !t[on].is("ON")) ++on;
        const QString table = qualifiedAt(t, on + 1);
        for (auto& known : out)
          if (known.name == table) known.indexes.emplace_back(t[nameAt].text.toUpper(), statement);
      }
    }
    return out;
  }();
  return tables;
}

std::vector<StationStep> stationSteps(const StationTable& wanted, const PresentTable& present, bool tableHasRows) {
  std::vector<StationStep> steps;
  if (!present.exists) {
    steps.push_back({QStringLiteral("created table %1").arg(wanted.name), wanted.createStatement});
    for (const auto& [name, statement] : wanted.indexes)
      steps.push_back({QStringLiteral("created index %1 on %2").arg(name, wanted.name), statement});
    return steps;
  }
  for (const StationColumn& c : wanted.columns) {
    const auto found = present.columns.find(c.name);
    if (found == present.columns.end()) {
      if (c.notNull && tableHasRows)
        throw db::Error(SQLITE_CONSTRAINT,
                        QStringLiteral("%1 lacks the column %2 (%3 NOT NULL), which cannot be added while the table "
                                       "holds rows: nothing was changed")
                            .arg(wanted.name, c.name, c.type));
      steps.push_back({QStringLiteral("added column %1.%2 (%3)").arg(wanted.name, c.name, c.type),
                       QStringLiteral("ALTER TABLE %1 ADD %2 %3%4")
                           .arg(wanted.name, c.name, c.type, c.notNull ? QStringLiteral(" NOT NULL") : QString())});
      continue;
    }
    const ColumnType needed = oracleType(c.type);
    if (!sameFamily(found->second, needed))
      throw db::Error(SQLITE_MISMATCH, QStringLiteral("%1.%2 is %3 in the plant, %4 in this version: it cannot be changed "
                                                      "in place (nothing was changed)")
                                           .arg(wanted.name, c.name, found->second.text, c.type));
    if (!whyNotHeld(found->second, needed).isEmpty())
      steps.push_back({QStringLiteral("widened column %1.%2 from %3 to %4").arg(wanted.name, c.name, found->second.text, c.type),
                       c.type, true, c.name});
  }
  for (const auto& [name, statement] : wanted.indexes)
    if (!present.indexes.contains(name))
      steps.push_back({QStringLiteral("created index %1 on %2").arg(name, wanted.name), statement});
  return steps;
}

}  // namespace erp
