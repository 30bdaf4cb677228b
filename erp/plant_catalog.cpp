/*
 * Reads what a connected database holds and brings it into one form, PlantCatalog, whatever the
 * engine: tables, columns with their types, sequences, stored units and, where the engine has
 * them, the rights of one role. readPlantCatalog picks the reader: plain queries on the given
 * connection for a plant file and for Oracle, ServerReader with its own link for a PostgreSQL
 * plant. ServerReader works in steps that share its catalog, and their order matters, since later
 * steps use the role, the session tables and the units gathered earlier. Table and column names
 * are put in upper case with dots, so that checkPlant can compare them with the contract by plain
 * lookup. What is wrong with the server itself is collected as problem texts rather than thrown.
 */
#include "erp/plant_catalog.h"

#include "erp/plant_check.h"
#include "erp/plant_server_pack.h"
#include "platform/db/connection.h"
#include "platform/db/pg_link.h"
#include "platform/db/plant_file.h"
#include "platform/db/stored_units.h"
#include "platform/db/value.h"

#include <QMap>
#include <algorithm>

namespace erp {

namespace {

QString up(const QVariant& v) { return db::toText(v).toUpper(); }
// Accepts t, true and 1 in any letter case. Any other text counts as no, so an unexpected answer
// shows up as a lacking right and not as a held one.
bool yes(const QVariant& v) {
  const QString t = db::toText(v).toLower();
  return t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("1");
}
// The caller chooses the value that stands for NULL, so a NULL precision or scale (-1) stays
// distinct from a real 0.
int numberOr(const QVariant& v, int none) { return db::isNull(v) ? none : static_cast<int>(db::toInteger(v)); }

// Units that run in this process (a plant file's, and a server plant's other than its server
// functions): SCHEMA.UNIT, SCHEMA.PACKAGE.UNIT, their packages and the package variables.
void addProcessUnits(PlantCatalog& k, const QSet<QString>& runOnServer) {
  // Units in runOnServer are skipped, not added: whether they exist depends on the functions found
  // on the server, which ServerReader::functions() looks up itself.
  const auto& registry = db::StoredUnits::instance();
  for (const auto& u : registry.units()) {
    if (runOnServer.contains(u.name)) continue;
    k.units.insert(u.name);
    // Two dots mean a unit inside a package: A.B.C also enters A.B, the name under which EXECUTE
    // is asked for. A name with one dot has no package to add.
    if (u.name.count('.') == 2) k.units.insert(u.name.section('.', 0, 1));
  }
  for (const QString& v : registry.packageVariables()) {
    k.units.insert(v);
    k.units.insert(v.section('.', 0, 1));
  }
}

// ---- a plant file: SQLite's own catalog. A table SCHEMA__TABLE is the ERP's SCHEMA.TABLE; its
// columns have the types they were declared with. Sequences are rows of SYS_SEQUENCES; stored
// units are this process's; a file keeps no rights per role.
PlantCatalog readFile(db::Connection& c) {
  PlantCatalog k;
  k.description = QStringLiteral("the plant file's own catalog (a plant file keeps no rights per role)");
  // INSTR looks for the two underscores literally; in a LIKE pattern each underscore would match
  // any character. Tables without them, such as SYS_SEQUENCES, are not part of the catalog.
  for (const auto& row : c.select(QStringLiteral("SELECT NAME FROM SQLITE_MASTER WHERE TYPE IN ('table', 'view') "
                                                 "AND INSTR(NAME, '__') > 0")).rows) {
    const QString stored = db::toText(row[0]);
    // The split is at the first double underscore, so A__B__C becomes A.B__C: the schema part
    // can't contain one, the table part can.
    const int sep = stored.indexOf(QLatin1String("__"));
    const QString table = stored.left(sep).toUpper() + '.' + stored.mid(sep + 2).toUpper();
    k.tables.insert(table);
    for (const auto& col : c.select(QStringLiteral("SELECT NAME, TYPE FROM PRAGMA_TABLE_INFO(:T)"),
                                    {{QStringLiteral("T"), stored}}).rows)
      k.columns.insert(table + '.' + up(col[0]), oracleType(db::toText(col[1])));
  }
  for (const auto& row : c.select(QStringLiteral("SELECT NAME FROM SYS_SEQUENCES")).rows) k.sequences.insert(up(row[0]));
  // Nothing runs on a server here, so the set of units to leave out is empty and every registered
  // unit counts as present.
  addProcessUnits(k, {});
  return k;
}

// ---- a plant server: PostgreSQL's catalog, and the rights of a server role.
class ServerReader {
 public:
  // The reader opens a link of its own from the plant's path. The temporary tables that
  // sessionTables() makes therefore belong to this link's session and not to the caller's
  // connection.
  ServerReader(db::Connection& c, QString role, QString address)
      : link_(c.plant().path()), role_(std::move(role)), address_(std::move(address)) {}

  // Runs the steps in the order they depend on: the role is settled first, sessionTables() fills
  // the set that rights() grants from, and sequences() and functions() look at the grants flag to
  // decide whether rights can be asked.
  PlantCatalog read() {
    // Without a given role, the link's own user is the one whose rights are read.
    if (role_.isEmpty()) role_ = db::toText(link_.query(QStringLiteral("SELECT current_user")).rows.front()[0]);
    const db::Rows found = link_.query(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = $1"), {role_});
    const bool roleExists = !found.rows.empty();
    // PostgreSQL's has_..._privilege functions raise an error for a role name that doesn't exist.
    // With grants false the later steps leave them out, and checkPlant skips its rights checks,
    // while names and types are still compared.
    k_.grants = roleExists;
    k_.role = role_;
    k_.lockNeedsUpdate = true;
    k_.description = QStringLiteral("the server's catalog, rights of the server role %1").arg(role_);
    if (roleExists && yes(found.rows.front()[0]))
      k_.description += QStringLiteral(" (a superuser, which holds every right: name the stations' role with --role)");
    if (!roleExists) k_.problems << QStringLiteral("the server has no role %1: its rights were not checked").arg(role_);
    columns();
    sessionTables();
    if (roleExists) rights();
    sequences();
    functions();
    triggers();
    return k_;
  }

 private:
  static QString ownerFilter(const char* column) {
    return QStringLiteral("(%1 LIKE 'zenta%' OR %1 = 'saida_producao')").arg(QLatin1String(column));
  }

  // For statements that use $1 as the role name. A statement without that parameter has to go
  // through link_.query instead.
  db::Rows withRole(const QString& sql) { return link_.query(sql, {role_}); }

  void columns() {
    // Positive attnum leaves out system columns, and attisdropped leaves out the remains of
    // dropped columns, which stay in pg_attribute. The relkinds are tables, partitioned tables,
    // views, materialized views and foreign tables. format_type gives the type with its length or
    // precision, which postgresType needs to judge the width.
    const db::Rows rows = link_.query(QStringLiteral(
        "SELECT n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND ") +
        ownerFilter("n.nspname"));
    for (const auto& row : rows.rows) {
      const QString table = up(row[0]) + '.' + up(row[1]);
      k_.tables.insert(table);
      k_.columns.insert(table + '.' + up(row[2]), postgresType(db::toText(row[3])));
    }
  }

  // The session-private tables are made by each session as its temporary tables: this session
  // makes them as a station's would and reads what it got.
  void sessionTables() {
    // to_regclass answers NULL for a relation that doesn't exist instead of raising an error, so
    // the absence can be reported and the remaining steps still run.
    if (link_.query(QStringLiteral("SELECT to_regclass('public.sys_session_tables')")).rows.front()[0].isNull()) {
      k_.problems << QStringLiteral("the server holds no list of session tables (public.sys_session_tables): "
                                    "not a plant made by plantdb create");
      return;
    }
    for (const auto& row : link_.query(QStringLiteral("SELECT name, ddl FROM public.sys_session_tables")).rows) {
      // One table that fails is noted and the loop goes on. Only a table that was really made
      // enters sessionTables_, so rights() doesn't grant anything on a failed one.
      try {
        link_.exec(db::toText(row[1]));
        sessionTables_.insert(up(row[0]));
      } catch (const std::exception& e) {
        k_.problems << QStringLiteral("session table %1 cannot be made: %2").arg(up(row[0]), QString::fromUtf8(e.what()));
      }
    }
    // Reads the columns back from this session's temporary schema, so the types are those the
    // server really gave. A temporary table a__b is entered as A.B, the same form as a permanent
    // table.
    const db::Rows rows = link_.query(QStringLiteral(
        "SELECT split_part(c.relname, '__', 1), split_part(c.relname, '__', 2), a.attname, "
        "format_type(a.atttypid, a.atttypmod) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "WHERE c.relnamespace = pg_my_temp_schema() AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
        "AND position('__' IN c.relname) > 0"));
    for (const auto& row : rows.rows) {
      const QString table = up(row[0]) + '.' + up(row[1]);
      k_.tables.insert(table);
      k_.columns.insert(table + '.' + up(row[2]), postgresType(db::toText(row[3])));
    }
  }

  void rights() {
    // One row per table carries the four answers in columns 2 to 5, in the same order as names
    // below. has_table_privilege also counts rights that come through membership in other roles or
    // through PUBLIC.
    for (const auto& row : withRole(QStringLiteral(
             "SELECT n.nspname, c.relname, has_table_privilege($1, c.oid, 'SELECT'), has_table_privilege($1, c.oid, 'INSERT'), "
             "has_table_privilege($1, c.oid, 'UPDATE'), has_table_privilege($1, c.oid, 'DELETE') "
             "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
             "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND ") + ownerFilter("n.nspname")).rows) {
      const QString table = up(row[0]) + '.' + up(row[1]);
      const char* names[] = {"SELECT", "INSERT", "UPDATE", "DELETE"};
      for (int i = 0; i < 4; ++i)
        if (yes(row[2 + i])) k_.granted.insert(QLatin1String(names[i]) + ' ' + table);
    }
    // A session's own temporary tables need no grant, only the right to make them.
    for (const QString& table : sessionTables_)
      for (const char* p : {"SELECT", "INSERT", "UPDATE", "DELETE"}) k_.granted.insert(QLatin1String(p) + ' ' + table);
    // Without this right the session tables could not be created by the role, however complete its
    // grants on the other tables are.
    if (!yes(withRole(QStringLiteral("SELECT has_database_privilege($1, current_database(), 'TEMPORARY')")).rows.front()[0]))
      k_.problems << QStringLiteral("role %1 lacks TEMPORARY on the database (each session makes its session tables)").arg(role_);
    // What every station connection reads of ours: the plant's marker, users, roles, session
    // tables and server units, DUAL.
    for (const auto& row : withRole(QStringLiteral(
             "SELECT c.relname, has_table_privilege($1, c.oid, 'SELECT') FROM pg_class c "
             "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND c.relname IN "
             "('sys_plant', 'sys_users', 'all_users', 'sys_roles', 'sys_session_tables', 'sys_server_units', 'dual') "
             "ORDER BY c.relname")).rows)
      if (!yes(row[1]))
        k_.problems << QStringLiteral("role %1 lacks SELECT on public.%2 (every station connection reads it)")
                           .arg(role_, db::toText(row[0]));
    // In PostgreSQL a grant on a table has no effect for a role that lacks USAGE on the schema
    // around it, so this is checked apart from the table rights.
    for (const auto& row : withRole(QStringLiteral(
             "SELECT nspname, has_schema_privilege($1, oid, 'USAGE') FROM pg_namespace "
             "WHERE nspname LIKE 'zenta%' OR nspname IN ('saida_producao', 'plantdb') ORDER BY nspname")).rows)
      if (!yes(row[1])) k_.problems << QStringLiteral("role %1 lacks USAGE on schema %2").arg(role_, up(row[0]));
  }

  void sequences() {
    // Without a known role the statement must not mention $1, because it is then sent without
    // parameters. The constant false keeps the row shape the same, and no right is recorded.
    const QString rightsSql = k_.grants ? QStringLiteral("has_sequence_privilege($1, c.oid, 'USAGE') OR "
                                                         "has_sequence_privilege($1, c.oid, 'UPDATE')")
                                        : QStringLiteral("false");
    const QString sql = QStringLiteral("SELECT n.nspname, c.relname, %1 FROM pg_class c JOIN pg_namespace n "
                                       "ON n.oid = c.relnamespace WHERE c.relkind = 'S' AND n.nspname LIKE 'zenta%'")
                            .arg(rightsSql);
    for (const auto& row : (k_.grants ? withRole(sql) : link_.query(sql)).rows) {
      const QString name = up(row[0]) + '.' + up(row[1]);
      k_.sequences.insert(name);
      // PostgreSQL lets a role call nextval with USAGE or UPDATE on the sequence. It is recorded
      // as SELECT because requiredPrivileges asks for that word on a sequence.
      if (yes(row[2])) k_.granted.insert(QStringLiteral("SELECT ") + name);   // NEXTVAL allowed
    }
  }

  // Matches the functions on the server against two expectations: the units the station calls
  // there, which become units and EXECUTE rights in the catalog, and the function pack, whose gaps
  // and differing bodies become problems.
  void functions() {
    const QString rightsSql = k_.grants ? QStringLiteral("has_function_privilege($1, p.oid, 'EXECUTE')") : QStringLiteral("true");
    const QString sql = QStringLiteral("SELECT n.nspname, p.proname, p.prosrc, %1 FROM pg_proc p JOIN pg_namespace n "
                                       "ON n.oid = p.pronamespace WHERE n.nspname = 'plantdb' OR n.nspname LIKE 'zenta%'")
                            .arg(rightsSql);
    // Overloads share one name and so one entry: their bodies are all kept, and executable stays
    // true only if the role may execute every one of them.
    struct Present {
      QStringList bodies;
      bool executable = true;
    };
    QMap<QString, Present> present;   // schema.name
    for (const auto& row : (k_.grants ? withRole(sql) : link_.query(sql)).rows) {
      Present& p = present[db::toText(row[0]) + '.' + db::toText(row[1])];
      p.bodies << db::toText(row[2]);
      p.executable = p.executable && yes(row[3]);
    }
    // The units that run on the server: the pack's, and those the plant lists.
    QSet<QString> onServer;
    QMap<QString, QString> functionOfUnit;   // unit -> schema.name
    // A pack function with an empty unit name serves no stored unit. It is left out here and
    // looked at only in the check of the pack below.
    for (const PackFunction& f : serverPack().functions)
      if (!f.unit().isEmpty()) {
        onServer.insert(f.unit());
        functionOfUnit.insert(f.unit(), f.qualified());
      }
    if (!link_.query(QStringLiteral("SELECT to_regclass('public.sys_server_units')")).rows.front()[0].isNull())
      for (const auto& row : link_.query(QStringLiteral("SELECT name FROM public.sys_server_units")).rows) {
        const QString unit = up(row[0]);
        onServer.insert(unit);
        const QString schema = unit.section('.', 0, 0).toLower();
        // The function's name is derived from the unit's: A.PKG.RUN gives the schema a and the
        // rest PKG.RUN, which turns into pkg__run, so a.pkg__run is looked up.
        functionOfUnit.insert(unit, schema + '.' + unit.section('.', 1).toLower().replace('.', QLatin1String("__")));
      }
    // Must come after onServer is complete. A unit meant for the server would otherwise count as
    // present because this process has it, even if the server lacks its function.
    addProcessUnits(k_, onServer);
    QSet<QString> packages;
    for (const QString& u : k_.units) packages.insert(u.count('.') >= 1 ? u.section('.', 0, 1) : u);
    QSet<QString> notExecutable;
    for (auto u = functionOfUnit.constBegin(); u != functionOfUnit.constEnd(); ++u) {
      const auto found = present.constFind(u.value());
      // A unit whose function isn't on the server stays out of the units, so checkPlant reports it
      // as missing if the contract uses it.
      if (found == present.constEnd()) continue;
      k_.units.insert(u.key());
      if (u.key().count('.') == 2) k_.units.insert(u.key().section('.', 0, 1));
      packages.insert(u.key().section('.', 0, 1));
      // Rights are kept per package, as in Oracle. If A.PKG.X may be executed and A.PKG.Y may not,
      // EXECUTE on A.PKG is withheld as a whole.
      if (!found->executable) notExecutable.insert(u.key().section('.', 0, 1));
    }
    if (k_.grants)
      for (const QString& p : packages)
        if (!notExecutable.contains(p)) k_.granted.insert(QStringLiteral("EXECUTE ") + p);

    // The pack itself: every function there, with this version's body.
    QMap<QString, QStringList> packBodies;
    // Overloads in the pack are gathered under one name, so each expected body can be searched
    // among all bodies the server has by that name.
    for (const PackFunction& f : serverPack().functions) packBodies[f.qualified()] << f.body;
    for (auto f = packBodies.constBegin(); f != packBodies.constEnd(); ++f) {
      const auto found = present.constFind(f.key());
      if (found == present.constEnd()) {
        k_.problems << QStringLiteral("missing server function %1 (plantdb upgrade %2 installs it)").arg(f.key(), address_);
        continue;
      }
      for (const QString& body : f.value())
        if (!found->bodies.contains(body)) {
          k_.problems << QStringLiteral("server function %1 is not this version's (plantdb upgrade %2 replaces it)")
                             .arg(f.key(), address_);
          break;
        }
      // Two kinds are exempt here. A trigger's function needs no EXECUTE from the user whose
      // statement fires it, and a unit's function is already covered by the package right recorded
      // above, so it would be reported twice.
      const bool unitOrTrigger = f.key().section('.', 1).startsWith(QLatin1String("trg_")) ||
                                 std::any_of(functionOfUnit.cbegin(), functionOfUnit.cend(),
                                             [&](const QString& q) { return q == f.key(); });
      if (k_.grants && !found->executable && !unitOrTrigger)
        k_.problems << QStringLiteral("role %1 lacks EXECUTE on server function %2").arg(role_, f.key());
    }
  }

  void triggers() {
    QSet<QString> present;
    // Internal triggers, which PostgreSQL makes for foreign keys and the like, are left out. Name
    // and table form the key together, since a trigger name is unique only within its table.
    for (const auto& row : link_.query(QStringLiteral(
             "SELECT t.tgname, n.nspname || '.' || c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
             "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal")).rows)
      present.insert(db::toText(row[0]) + ' ' + db::toText(row[1]));
    for (const PackTrigger& t : serverPack().triggers)
      if (!present.contains(t.name + ' ' + t.table))
        k_.problems << QStringLiteral("missing trigger %1 on %2 (plantdb upgrade %3 installs it)").arg(t.name, t.table.toUpper(), address_);
  }

  db::PgLink link_;
  QString role_;
  QString address_;
  PlantCatalog k_;
  QSet<QString> sessionTables_;
};

// ---- an Oracle plant: Oracle's catalog views. ROLE_TAB_PRIVS lists the rights of the roles the
// connected user holds; ALL_TAB_PRIVS the rights granted to the role itself or to PUBLIC.
PlantCatalog readOracle(db::Connection& c, const QString& role) {
  PlantCatalog k;
  k.grants = true;
  // Oracle stores unquoted names in upper case, and the bound value is compared exactly, so a role
  // given in lower case would match no row.
  k.role = (role.isEmpty() ? StationRole : role).toUpper();
  k.description = QStringLiteral("Oracle's catalog views, rights of the role %1").arg(k.role);
  for (const auto& row : c.select(QStringLiteral(
           "SELECT OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH "
           "FROM ALL_TAB_COLUMNS WHERE OWNER LIKE 'ZENTA%' OR OWNER = 'SAIDA_PRODUCAO'")).rows) {
    const QString table = up(row[0]) + '.' + up(row[1]);
    k.tables.insert(table);
    k.columns.insert(table + '.' + up(row[2]),
                     oracleCatalogType(db::toText(row[3]), numberOr(row[4], -1), numberOr(row[5], -1), numberOr(row[6], 0)));
  }
  for (const auto& row : c.select(QStringLiteral("SELECT SEQUENCE_OWNER, SEQUENCE_NAME FROM ALL_SEQUENCES "
                                                 "WHERE SEQUENCE_OWNER LIKE 'ZENTA%'")).rows)
    k.sequences.insert(up(row[0]) + '.' + up(row[1]));
  for (const auto& row : c.select(QStringLiteral("SELECT OWNER, OBJECT_NAME, PROCEDURE_NAME FROM ALL_PROCEDURES "
                                                 "WHERE OWNER LIKE 'ZENTA%'")).rows) {
    const QString object = up(row[0]) + '.' + up(row[1]);
    k.units.insert(object);
    // PROCEDURE_NAME is NULL on the row of a standalone procedure or function. Such a unit is
    // entered as OWNER.OBJECT alone, a packaged one also with its own name.
    if (!db::isNull(row[2])) k.units.insert(object + '.' + up(row[2]));
  }
  for (const auto& row : c.select(QStringLiteral(
           "SELECT PRIVILEGE, OWNER, TABLE_NAME FROM ROLE_TAB_PRIVS WHERE ROLE = :ROLE "
           "UNION SELECT PRIVILEGE, TABLE_SCHEMA, TABLE_NAME FROM ALL_TAB_PRIVS WHERE GRANTEE IN (:ROLE, 'PUBLIC')"),
                                  {{QStringLiteral("ROLE"), k.role}}).rows)
    k.granted.insert(up(row[0]) + ' ' + up(row[1]) + '.' + up(row[2]));
  return k;
}

}  // namespace

PlantCatalog readPlantCatalog(db::Connection& c, const QString& role, const QString& address) {
  // A connection with a handle is read as a plant file. What is neither that nor a server falls
  // through to the Oracle reader.
  if (c.handle()) return readFile(c);
  if (c.isServer()) return ServerReader(c, role, address).read();
  return readOracle(c, role);
}

}  // namespace erp
