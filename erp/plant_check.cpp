/*
 * Compares what the station's contract uses with what the plant holds and returns the differences
 * as messages. checkPlant takes one PlantCatalog and walks the contract's entries, testing
 * presence first, then column types, then the role's rights. requiredPrivileges translates an
 * entry's uses into rights written as "PRIVILEGE OWNER.OBJECT", the same text the catalog stores.
 * grantStationRole uses that translation too, so the rights it records and the rights asked for
 * come from one rule.
 */
#include "erp/plant_check.h"

#include "erp/plant_catalog.h"
#include "platform/db/connection.h"
#include "platform/db/value.h"

#include <QMap>
#include <QSet>

namespace erp {

using contract::Entry;
using contract::Kind;

namespace {

// A.T.C gives A.T, the key form of the catalog's tables.
QString tableOf(const QString& column) { return column.section('.', 0, 1); }

bool writes(const Entry& e) { return e.uses.contains(QStringLiteral("insert")) || e.uses.contains(QStringLiteral("update")); }

}  // namespace

// Rights are asked for on tables, sequences and units; a column yields none, as its table's entry
// carries them. A table that is read, locked and updated gives SELECT twice and UPDATE once, which
// comes out as two sorted texts.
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
    // EXECUTE exists only for the whole package: A.PKG.RUN asks for A.PKG, while a standalone
    // A.RUN keeps its full name.
    case Kind::Unit: out << QStringLiteral("EXECUTE ") + e.name.section('.', 0, 1); break;   // the package or the unit
    case Kind::Column:
    case Kind::Unknown: break;
  }
  out.removeDuplicates();
  out.sort();
  return out;
}

PlantCheck checkPlant(db::Connection& c, const contract::Contract& contract, const QString& role, const QString& address) {
  PlantCheck r;
  const PlantCatalog k = readPlantCatalog(c, role, address.isEmpty() ? QStringLiteral("ADDRESS") : address);
  r.catalog = k.description;
  // The reader's own findings come first, ahead of those from the contract.
  r.problems << k.problems;
  // The station's own tables come with the station: an upgrade installs what is missing.
  const auto advice = [&](const QString& name) {
    return name.startsWith(StationSchema + '.')
               ? QStringLiteral(" (plantdb upgrade %1 installs it)").arg(address.isEmpty() ? QStringLiteral("ADDRESS") : address)
               : QString();
  };
  QSet<QString> missingTables;
  for (const auto& [name, e] : contract.used) {
    ++r.namesChecked;
    // The count before this entry tells afterwards whether the entry itself raised a problem.
    const qsizetype before = r.problems.size();
    switch (e.kind) {
      case Kind::Table:
        if (!k.tables.contains(name)) {
          r.problems << QStringLiteral("missing table %1").arg(name) + advice(name);
          missingTables.insert(name);
        }
        break;
      case Kind::Column: {
        // The second test makes this independent of the order of entries: a column visited before
        // its table is skipped as well, and one absent table doesn't produce a message for each of
        // its columns.
        if (missingTables.contains(tableOf(name)) || !k.tables.contains(tableOf(name))) break;   // reported with its table
        const auto found = k.columns.constFind(name);
        if (found == k.columns.constEnd()) {
          r.problems << QStringLiteral("missing column %1 (%2)").arg(name, e.type) + advice(name);
          break;
        }
        // An entry without a type asks only that the column exists.
        if (e.type.isEmpty()) break;
        const ColumnType needed = oracleType(e.type);
        // The family is compared for every typed column, the width only for those the station
        // inserts into or updates. A narrower column that is only read raises no problem.
        if (!sameFamily(*found, needed))
          r.problems << QStringLiteral("incompatible type of column %1: the plant has %2, the station needs %3")
                            .arg(name, found->text, e.type);
        else if (const QString why = writes(e) ? whyNotHeld(*found, needed) : QString(); !why.isEmpty())
          r.problems << QStringLiteral("column %1 is too narrow for what the station writes: the plant has %2, "
                                       "the station writes %3 (%4)")
                            .arg(name, found->text, e.type, why);
        break;
      }
      case Kind::Sequence:
        if (!k.sequences.contains(name)) r.problems << QStringLiteral("missing sequence %1").arg(name);
        break;
      case Kind::Unit: {
        // A package variable is there when its package is.
        const bool variable = !e.uses.contains(QStringLiteral("call"));
        if (!k.units.contains(name) && !(variable && k.units.contains(name.section('.', 0, 1))))
          r.problems << QStringLiteral("missing stored unit %1").arg(name);
        break;
      }
      case Kind::Unknown: r.problems << QStringLiteral("the contract lists %1, which it cannot place").arg(name); break;
    }
    // Rights on what is missing altogether are not asked for.
    if (!k.grants || r.problems.size() > before) continue;
    QStringList needed = requiredPrivileges(e);
    // requiredPrivileges gives only SELECT for a lock, so the extra right is added here, where the
    // engine is known. If the entry is also updated, UPDATE is then listed twice, and
    // removeDuplicates at the end folds the two equal messages into one.
    if (k.lockNeedsUpdate && e.kind == Kind::Table && e.uses.contains(QStringLiteral("lock")))
      needed << QStringLiteral("UPDATE ") + e.name;   // FOR UPDATE needs the right to update there
    for (const QString& privilege : needed) {
      const QString object = privilege.section(' ', 1);
      if (!k.granted.contains(privilege))
        r.problems << QStringLiteral("role %1 lacks %2 on %3").arg(k.role, privilege.section(' ', 0, 0), object);
    }
  }
  r.problems.removeDuplicates();
  return r;
}

// Records every right the contract needs as rows of ROLE_TAB_PRIVS. The NOT EXISTS makes a
// repeated run add nothing, and rights already there are neither changed nor removed.
void grantStationRole(db::Connection& c, const contract::Contract& contract, const QString& role) {
  // Several units of one package ask for the same EXECUTE; the set reduces them to one insert.
  QSet<QString> privileges;
  for (const auto& [name, e] : contract.used)
    for (const QString& p : requiredPrivileges(e)) privileges.insert(p);
  for (const QString& p : privileges) {
    // "SELECT A.T" splits at the blank into the right and A.T, and that at the first dot into
    // owner A and object T.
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
