#include "erp/plant_check.h"

#include "platform/db/connection.h"
#include "platform/db/value.h"

#include <QMap>
#include <QSet>

namespace erp {

using contract::Entry;
using contract::Kind;

namespace {

// The family of an Oracle column type ("NUMBER(10)" -> "number"): types of one family hold the
// station's values alike.
QString family(const QString& type) {
  const QString t = type.section('(', 0, 0).trimmed().toUpper();
  static const QMap<QString, QString> families{
      {"NUMBER", "number"},     {"INTEGER", "number"},  {"FLOAT", "number"},    {"BINARY_DOUBLE", "number"},
      {"BINARY_FLOAT", "number"}, {"DECIMAL", "number"}, {"NUMERIC", "number"}, {"INT", "number"},
      {"SMALLINT", "number"},   {"VARCHAR2", "text"},   {"NVARCHAR2", "text"},  {"VARCHAR", "text"},
      {"CHAR", "text"},         {"NCHAR", "text"},      {"CLOB", "text"},       {"NCLOB", "text"},
      {"TEXT", "text"},         {"LONG", "text"},       {"DATE", "date"},       {"BLOB", "binary"},
      {"RAW", "binary"},        {"LONG RAW", "binary"}};
  if (t.startsWith(QLatin1String("TIMESTAMP"))) return QStringLiteral("date");
  return families.value(t, t.toLower());
}

QString tableOf(const QString& column) { return column.section('.', 0, 1); }

}  // namespace

QStringList requiredPrivileges(const Entry& e) {
  QStringList out;
  switch (e.kind) {
    case Kind::Table:
      for (const QString& use : e.uses) {
        if (use == QLatin1String("read") || use == QLatin1String("lock")) out << QStringLiteral("SELECT ") + e.name;
        if (use == QLatin1String("insert")) out << QStringLiteral("INSERT ") + e.name;
        if (use == QLatin1String("update")) out << QStringLiteral("UPDATE ") + e.name;
        if (use == QLatin1String("delete")) out << QStringLiteral("DELETE ") + e.name;
      }
      break;
    case Kind::Sequence: out << QStringLiteral("SELECT ") + e.name; break;
    case Kind::Unit: out << QStringLiteral("EXECUTE ") + e.name.section('.', 0, 1); break;   // the package or the unit
    case Kind::Column:
    case Kind::Unknown: break;
  }
  out.removeDuplicates();
  out.sort();
  return out;
}

PlantCheck checkPlant(db::Connection& c, const contract::Contract& contract, const QString& role) {
  PlantCheck r;
  QMap<QString, QString> columns;   // OWNER.TABLE.COLUMN -> DATA_TYPE
  QSet<QString> tables;
  for (const auto& row : c.select(QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM ALL_TAB_COLUMNS"
                                                 " WHERE OWNER LIKE 'ZENTA%' OR OWNER = 'SAIDA_PRODUCAO'")).rows) {
    const QString table = db::toText(row[0]).toUpper() + '.' + db::toText(row[1]).toUpper();
    tables.insert(table);
    columns.insert(table + '.' + db::toText(row[2]).toUpper(), db::toText(row[3]));
  }
  QSet<QString> sequences;
  for (const auto& row : c.select(QStringLiteral("SELECT SEQUENCE_OWNER, SEQUENCE_NAME FROM ALL_SEQUENCES"
                                                 " WHERE SEQUENCE_OWNER LIKE 'ZENTA%'")).rows)
    sequences.insert(db::toText(row[0]).toUpper() + '.' + db::toText(row[1]).toUpper());
  QSet<QString> units;   // OWNER.OBJECT and OWNER.OBJECT.PROCEDURE
  for (const auto& row : c.select(QStringLiteral("SELECT OWNER, OBJECT_NAME, PROCEDURE_NAME FROM ALL_PROCEDURES"
                                                 " WHERE OWNER LIKE 'ZENTA%'")).rows) {
    const QString object = db::toText(row[0]).toUpper() + '.' + db::toText(row[1]).toUpper();
    units.insert(object);
    if (!db::isNull(row[2])) units.insert(object + '.' + db::toText(row[2]).toUpper());
  }
  QSet<QString> granted;
  for (const auto& row : c.select(QStringLiteral("SELECT PRIVILEGE, OWNER, TABLE_NAME FROM ROLE_TAB_PRIVS WHERE ROLE = :ROLE"),
                                  {{QStringLiteral("ROLE"), role.toUpper()}}).rows)
    granted.insert(db::toText(row[0]).toUpper() + ' ' + db::toText(row[1]).toUpper() + '.' + db::toText(row[2]).toUpper());

  QSet<QString> missingTables;
  for (const auto& [name, e] : contract.used) {
    ++r.namesChecked;
    switch (e.kind) {
      case Kind::Table:
        if (!tables.contains(name)) {
          r.problems << QStringLiteral("missing table %1").arg(name);
          missingTables.insert(name);
        }
        break;
      case Kind::Column: {
        if (missingTables.contains(tableOf(name)) || !tables.contains(tableOf(name))) break;   // reported with its table
        const auto found = columns.constFind(name);
        if (found == columns.constEnd())
          r.problems << QStringLiteral("missing column %1 (%2)").arg(name, e.type);
        else if (!e.type.isEmpty() && family(*found) != family(e.type))
          r.problems << QStringLiteral("incompatible type of column %1: the plant has %2, the station needs %3")
                            .arg(name, *found, e.type);
        break;
      }
      case Kind::Sequence:
        if (!sequences.contains(name)) r.problems << QStringLiteral("missing sequence %1").arg(name);
        break;
      case Kind::Unit: {
        // A package variable is there when its package is.
        const bool variable = !e.uses.contains(QStringLiteral("call"));
        if (!units.contains(name) && !(variable && units.contains(name.section('.', 0, 1))))
          r.problems << QStringLiteral("missing stored unit %1").arg(name);
        break;
      }
      case Kind::Unknown: r.problems << QStringLiteral("the contract lists %1, which it cannot place").arg(name); break;
    }
    for (const QString& privilege : requiredPrivileges(e))
      if (!granted.contains(privilege))
        r.problems << QStringLiteral("role %1 lacks %2").arg(role.toUpper(), privilege.section(' ', 0, 0) + " on " +
                                                                               privilege.section(' ', 1));
  }
  r.problems.removeDuplicates();
  return r;
}

void grantStationRole(db::Connection& c, const contract::Contract& contract, const QString& role) {
  QSet<QString> privileges;
  for (const auto& [name, e] : contract.used)
    for (const QString& p : requiredPrivileges(e)) privileges.insert(p);
  for (const QString& p : privileges) {
    const QString object = p.section(' ', 1);
    c.execute(QStringLiteral("INSERT INTO ROLE_TAB_PRIVS (ROLE, OWNER, TABLE_NAME, PRIVILEGE)"
                             " SELECT :ROLE, :OWNER, :OBJECT, :PRIVILEGE FROM DUAL WHERE NOT EXISTS"
                             " (SELECT 1 FROM ROLE_TAB_PRIVS WHERE ROLE = :ROLE AND OWNER = :OWNER"
                             "  AND TABLE_NAME = :OBJECT AND PRIVILEGE = :PRIVILEGE)"),
              {{QStringLiteral("ROLE"), role.toUpper()},
               {QStringLiteral("OWNER"), object.section('.', 0, 0)},
               {QStringLiteral("OBJECT"), object.section('.', 1)},
               {QStringLiteral("PRIVILEGE"), p.section(' ', 0, 0)}});
  }
}

}  // namespace erp
