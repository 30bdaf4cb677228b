/*
 * Picks SQL scripts out of the embedded list by file name prefix, puts them in the order in which
 * they have to run, and returns the text of a single one by its exact name.
 */
#include "erp/plant_scripts.h"

#include "erp/sql_scripts.h"

#include <algorithm>
#include <stdexcept>

namespace erp {

namespace {

const QString kEngine = QStringLiteral("00_engine.sql");
const QString kSequences = QStringLiteral("schema_sequences.sql");
const QString kIndexes = QStringLiteral("schema_indexes.sql");

// The embedded list is not relied on for order; the sort makes the name order that callers run the
// scripts in.
QStringList namesWithPrefix(const QString& prefix) {
  QStringList names;
  for (const auto& [name, text] : embeddedSqlScripts()) {
    const QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (n.startsWith(prefix) && n.endsWith(QLatin1String(".sql"))) names << n;
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

QStringList schemaScriptNames() {
  QStringList names;
  if (!namesWithPrefix(kEngine).isEmpty()) names << kEngine;
  // The prefix also catches the sequence and index scripts, so both are taken out of the sorted
  // list and appended at the end, each only if it was there.
  QStringList schema = namesWithPrefix(QStringLiteral("schema_"));
  const bool hasSequences = schema.removeAll(kSequences) > 0;
  const bool hasIndexes = schema.removeAll(kIndexes) > 0;
  names << schema;
  if (hasSequences) names << kSequences;
  if (hasIndexes) names << kIndexes;
  return names;
}

QStringList serverScriptNames(const QString& phase) { return namesWithPrefix(QStringLiteral("server_") + phase + '_'); }

QStringList demoScriptNames() { return namesWithPrefix(QStringLiteral("demo_")); }

QString scriptText(QString name) {
  const QByteArray wanted = name.toUtf8();
  for (const auto& [n, text] : embeddedSqlScripts()) {
    if (std::string_view(wanted.constData(), static_cast<size_t>(wanted.size())) == n)
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  throw std::invalid_argument("unknown ERP script: " + name.toStdString());
}

}  // namespace erp
