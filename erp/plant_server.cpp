/*
 * Creates a plant in a PostgreSQL database or brings an existing one up to date, each in a single
 * transaction under a lock. Creation refuses an occupied database, then runs the pack's "before"
 * scripts, the Oracle-dialect schema scripts translated statement by statement, the "after"
 * scripts, and records the station's rights. An upgrade runs the same pack but, in place of the
 * schema scripts, only adds to or widens the station's own tables. It takes a snapshot of the
 * definitions before and after, and the difference between them decides whether to commit and is
 * what the caller gets back.
 */
#include "erp/plant_server.h"

#include "erp/contract.h"
#include "erp/plant_check.h"
#include "erp/plant_scripts.h"
#include "erp/plant_server_pack.h"
#include "erp/plant_station_tables.h"
#include "erp/stored_units.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/pg_link.h"
#include "platform/db/sql_lexer.h"

#include <QRegularExpression>
#include <QSet>
#include <map>
#include <sqlite3.h>

namespace erp {

namespace {

const QStringList kErpSchemas{"zenta",     "zenta_pcp", "zenta_ven", "zenta_fis",
                              "zenta_rh",  "zenta_mat", "zenta_pec", "zenta_fin"};
const QStringList kOwnSchemas{"plantdb", "saida_producao"};
// What plantdb puts into the schema public of a plant.
const QStringList kOwnPublic{"sys_users",        "all_users",         "dual",            "sys_plant",
                             "sys_roles",        "sys_session_tables", "sys_server_units", "all_tab_columns",
                             "all_sequences",    "role_tab_privs"};

// Names go between the quotes as they are, without escaping; the callers here pass the fixed lists
// above.
QString sqlList(const QStringList& names) { return "'" + names.join(QStringLiteral("', '")) + "'"; }

// One transaction on the link: rolled back unless committed.
class Transaction {
 public:
  // The advisory lock belongs to the transaction and is released by COMMIT or ROLLBACK, and SET
  // LOCAL ends with it too. Naming pg_catalog second matters: left out of the path, it would be
  // searched first, and nothing in plantdb could take precedence over a built-in of the same name.
  // PostgreSQL accepts the path even while the schema plantdb does not exist yet.
  explicit Transaction(db::PgLink& link) : link_(link) {
    link_.exec(QStringLiteral("BEGIN"));
    // Two tools on one plant database at once: the second waits for the first.
    link_.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('plantdb: schema of the plant'))"));
    link_.exec(QStringLiteral("SET LOCAL search_path = plantdb, pg_catalog, public"));
  }
  // May run while another exception is unwinding, for example after the connection broke, so an
  // error from ROLLBACK is swallowed; letting it out would end the program.
  ~Transaction() {
    if (open_) try {
        link_.exec(QStringLiteral("ROLLBACK"));
      } catch (...) {
      }
  }
  // open_ is cleared only after COMMIT has returned, so if it throws, the destructor still sends a
  // ROLLBACK.
  void commit() {
    link_.exec(QStringLiteral("COMMIT"));
    open_ = false;
  }
  void rollback() {
    link_.exec(QStringLiteral("ROLLBACK"));
    open_ = false;
  }

 private:
  db::PgLink& link_;
  bool open_ = true;
};

// The schemas and objects of a plant that the database holds already.
QStringList occupied(db::PgLink& link) {
  // Returns names fit for a message, such as "schema zenta" or "public.dual". Other objects in
  // public do not count, so a database with unrelated tables there can still take a plant.
  QStringList found;
  for (const auto& row : link.query(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname IN (%1) ORDER BY nspname")
                                        .arg(sqlList(kErpSchemas + kOwnSchemas))).rows)
    found << QStringLiteral("schema ") + db::toText(row[0]);
  // pg_class lists tables, views, indexes and sequences alike, so a relation of whatever kind
  // under one of these names counts as occupied.
  for (const auto& row : link.query(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                   "WHERE n.nspname = 'public' AND c.relname IN (%1) ORDER BY c.relname")
                                        .arg(sqlList(kOwnPublic))).rows)
    found << QStringLiteral("public.") + db::toText(row[0]);
  return found;
}

// Statements of the schema scripts that a server gets in its own form (server_*.sql): the
// triggers, and the views of the session-private tables, which are temporary tables there.
bool serverHasItsOwn(const QString& statement, const QSet<QString>& sessionTables) {
  // Only the first two significant tokens decide the kind, so "CREATE OR REPLACE VIEW" is not
  // recognized here and would be run as it stands.
  const auto t = db::tokenize(statement);
  const int a = db::nextSignificant(t, 0);
  const int b = a >= 0 ? db::nextSignificant(t, a + 1) : -1;
  if (a < 0 || b < 0 || !t[a].is("CREATE")) return false;
  if (t[b].is("TRIGGER")) return true;
  if (!t[b].is("VIEW")) return false;
  // The tokens up to AS are joined without spaces and in upper case: "create view zenta.x as"
  // gives ZENTA.X. That is the form in which sessionCatalog stores its names, and both have to
  // stay alike.
  QString name;
  for (int k = db::nextSignificant(t, b + 1); k >= 0 && !t[k].is("AS"); k = db::nextSignificant(t, k + 1))
    name += t[k].text.toUpper();
  return sessionTables.contains(name);
}

// Can be read only once the pack's "before" scripts have run: in a new database they are what
// creates sys_session_tables, since occupied() refuses one that has it already.
db::ServerCatalog sessionCatalog(db::PgLink& link) {
  db::ServerCatalog catalog;
  for (const auto& row : link.query(QStringLiteral("SELECT name FROM public.sys_session_tables")).rows)
    catalog.sessionTables.insert(db::toText(row[0]).toUpper());
  return catalog;
}

// One Oracle-dialect statement on the link (no stored unit may stand in it).
void runOracle(db::PgLink& link, const db::ServerCatalog& catalog, const QString& statement, const db::Params& params = {}) {
  // Translates the statement for PostgreSQL and binds values by position. The rewritten statement
  // lists its parameter names in order, so each value is looked up by upper-case name; a name
  // missing from `params` is sent as an empty QVariant rather than refused.
  const db::Rewritten r = db::rewriteStatement(statement, db::Target::Postgres, catalog);
  if (!r.units.empty())
    throw db::Error(db::Error::Unsupported, QStringLiteral("a plant's schema calls no stored unit: %1").arg(statement.left(80)));
  std::map<QString, QVariant> byName;
  for (const auto& [name, value] : params) byName[name.toUpper()] = value;
  std::vector<QVariant> values;
  for (const QString& name : r.params) values.push_back(byName[name]);
  link.query(r.sql, values);
}

// The rights of the station's role in the plant's copy of Oracle's ROLE_TAB_PRIVS.
void recordStationRights(db::PgLink& link) {
  // Several contract entries may need the same right, and the set keeps one of each. The function
  // only adds: rights that the contract has stopped needing stay in the table.
  QSet<QString> privileges;
  for (const auto& [name, e] : contract::builtIn().used)
    for (const QString& p : requiredPrivileges(e)) privileges.insert(p);
  for (const QString& p : privileges) {
    // "SELECT ZENTA.ITEM" is cut at the first space and the first dot into the privilege SELECT,
    // the owner ZENTA and the table name ITEM.
    const QString object = p.section(' ', 1);
    link.query(QStringLiteral("INSERT INTO public.role_tab_privs (role, owner, table_name, privilege) VALUES ($1, $2, $3, $4) "
                              "ON CONFLICT DO NOTHING"),
               {StationRole, object.section('.', 0, 0), object.section('.', 1), p.section(' ', 0, 0)});
  }
}

// ---- what a plant on a server holds of ours, to tell what an upgrade changed

Snapshot snapshot(db::PgLink& link) {
  // Each part yields kind, name and definition, so that they can be joined with UNION ALL.
  // Whatever an upgrade may change has to show up in one of them: if both snapshots agree,
  // upgradeServerPlant rolls back, and a change not covered here would be lost with it. Argument
  // types are part of a function's name, which keeps overloads apart; aggregates are left out
  // because pg_get_functiondef fails on them.
  QStringList parts{
      QStringLiteral("SELECT 'function', n.nspname || '.' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')', "
                     "pg_get_functiondef(p.oid) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                     "WHERE p.prokind IN ('f', 'p') AND (n.nspname = 'plantdb' OR n.nspname LIKE 'zenta%')"),
      QStringLiteral("SELECT 'trigger', t.tgname || ' on ' || n.nspname || '.' || c.relname, pg_get_triggerdef(t.oid) "
                     "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE NOT t.tgisinternal"),
      QStringLiteral("SELECT 'view', n.nspname || '.' || c.relname, pg_get_viewdef(c.oid) FROM pg_class c "
                     "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'v' AND "
                     "(n.nspname IN ('plantdb', 'saida_producao') OR (n.nspname = 'public' AND c.relname IN (%1)))")
          .arg(sqlList(kOwnPublic)),
      QStringLiteral("SELECT 'table', n.nspname || '.' || c.relname, (SELECT string_agg(a.attname || ' ' || "
                     "format_type(a.atttypid, a.atttypmod) || CASE WHEN a.attnotnull THEN ' NOT NULL' ELSE '' END, ', ' "
                     "ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) "
                     "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'r' AND "
                     "(n.nspname IN ('plantdb', 'saida_producao') OR (n.nspname = 'public' AND c.relname IN (%1)))")
          .arg(sqlList(kOwnPublic)),
      QStringLiteral("SELECT 'index', n.nspname || '.' || c.relname, pg_get_indexdef(c.oid) FROM pg_class c "
                     "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'i' AND n.nspname = 'saida_producao'"),
      QStringLiteral("SELECT 'schema', nspname, '' FROM pg_namespace WHERE nspname IN (%1)").arg(sqlList(kErpSchemas + kOwnSchemas)),
  };
  // to_regclass gives NULL for an absent table where a SELECT from it would fail, and a failed
  // statement would make the whole transaction unusable. An older plant may lack some of these
  // tables.
  const auto has = [&](const char* table) {
    return !link.query(QStringLiteral("SELECT to_regclass($1)"), {QString::fromLatin1(table)}).rows.front()[0].isNull();
  };
  if (has("public.sys_session_tables")) parts << QStringLiteral("SELECT 'session table', name, ddl FROM public.sys_session_tables");
  if (has("public.sys_server_units")) parts << QStringLiteral("SELECT 'server unit', name, '' FROM public.sys_server_units");
  // A right has an empty definition, so it can appear as created or removed but not as replaced.
  if (has("public.role_tab_privs"))
    parts << QStringLiteral("SELECT 'right', privilege || ' on ' || owner || '.' || table_name || ' for ' || role, '' "
                            "FROM public.role_tab_privs");
  if (has("public.sys_plant")) parts << QStringLiteral("SELECT 'plant setting', key, value FROM public.sys_plant");
  Snapshot s;
  for (const auto& row : link.query(parts.join(QStringLiteral(" UNION ALL "))).rows)
    s[db::toText(row[0]) + ' ' + db::toText(row[1])] = db::toText(row[2]);
  return s;
}

// ---- the station's own tables

QString nativeType(const QString& oracle) {
  // Swaps the leading type name and keeps the rest: "VARCHAR2(30)" becomes "VARCHAR(30)",
  // "NUMBER(15,3)" becomes "NUMERIC(15,3)". DATE becomes TIMESTAMP(0) because PostgreSQL's DATE
  // would drop the time of day. The match is case-sensitive, and a type outside the list passes
  // through unchanged.
  static const QRegularExpression head(QStringLiteral(R"(^(NUMBER|VARCHAR2|NVARCHAR2|DATE|CLOB|BLOB)\b)"));
  const auto m = head.match(oracle);
  if (!m.hasMatch()) return oracle;
  static const std::map<QString, QString> map{{"NUMBER", "NUMERIC"}, {"VARCHAR2", "VARCHAR"}, {"NVARCHAR2", "VARCHAR"},
                                              {"DATE", "TIMESTAMP(0)"}, {"CLOB", "TEXT"}, {"BLOB", "BYTEA"}};
  return map.at(m.captured(1)) + oracle.mid(m.capturedEnd());
}

// Describes a table as the server has it now, for stationSteps to compare with the wanted one. An
// absent table returns with `exists` false and nothing else filled in.
PresentTable presentTable(db::PgLink& link, const QString& table) {
  PresentTable p;
  const QString name = table.toLower();
  if (link.query(QStringLiteral("SELECT to_regclass($1)"), {name}).rows.front()[0].isNull()) return p;
  p.exists = true;
  // Positive attnum leaves out PostgreSQL's system columns. Dropped columns keep their row in
  // pg_attribute, so they have to be filtered out as well.
  for (const auto& row : link.query(QStringLiteral("SELECT upper(attname), format_type(atttypid, atttypmod) FROM pg_attribute "
                                                   "WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped"),
                                    {name}).rows)
    p.columns[db::toText(row[0])] = postgresType(db::toText(row[1]));
  for (const auto& row : link.query(QStringLiteral("SELECT upper(c.relname) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                                   "WHERE i.indrelid = to_regclass($1)"),
                                    {name}).rows)
    p.indexes << db::toText(row[0]);
  return p;
}

void upgradeStationTables(db::PgLink& link, const db::ServerCatalog& catalog) {
  for (const StationTable& wanted : stationTables()) {
    const PresentTable present = presentTable(link, wanted.name);
    // Tells stationSteps whether the table holds any row. Existence is tested first, because the
    // query would fail on a missing table.
    const bool rows = present.exists &&
                      !link.query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(wanted.name.toLower())).rows.empty();
    for (const StationStep& step : stationSteps(wanted, present, rows)) {
      // For a widening step `statement` holds just the new Oracle type, not a whole statement; the
      // ALTER is built here in PostgreSQL's own syntax. Other steps are complete Oracle statements
      // and take the way through runOracle.
      if (step.widen)
        link.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                      .arg(wanted.name.toLower(), step.column.toLower(), nativeType(step.statement)));
      else
        runOracle(link, catalog, step.statement);
    }
  }
}

}  // namespace

// With before {view a: 1, view b: 1} and after {view a: 2, view c: 1} the result is "replaced view
// a", "created view c", "removed view b". Removals come last, since they are found in a second
// pass over `before`.
QStringList differences(const Snapshot& before, const Snapshot& after) {
  QStringList changes;
  for (const auto& [key, definition] : after) {
    const auto old = before.find(key);
    if (old == before.end()) changes << QStringLiteral("created ") + key;
    else if (old->second != definition) changes << QStringLiteral("replaced ") + key;
  }
  for (const auto& [key, definition] : before)
    if (!after.count(key)) changes << QStringLiteral("removed ") + key;
  return changes;
}

void createServerPlant(const QString& address) {
  registerStoredUnits();
  db::PgLink link(address);
  Transaction tx(link);
  // Looked up after the transaction has taken its lock, so a second create that had to wait sees
  // the schemas the first one committed and refuses.
  const QStringList there = occupied(link);
  if (!there.isEmpty())
    throw db::Error(SQLITE_CANTOPEN,
                    QStringLiteral("%1 already holds %2: plantdb create makes a plant only in a database without them, "
                                   "nothing was changed (a plant made by plantdb create is brought to this version with "
                                   "plantdb upgrade)")
                        .arg(link.displayAddress(), there.join(QStringLiteral(", "))));
  // Everything below is one transaction: a failure leaves the database as it was.
  const ServerPack& pack = serverPack();
  // The order is fixed: the "before" scripts supply the list of session tables that sessionCatalog
  // reads, and that list is needed to choose and translate the schema statements that follow.
  for (const QString& text : pack.before) link.exec(text);
  const db::ServerCatalog catalog = sessionCatalog(link);
  for (const QString& name : schemaScriptNames()) {
    if (name.startsWith(QLatin1String("00_"))) continue;   // the plant file's engine
    int index = 0;
    for (const QString& statement : db::splitScript(scriptText(name))) {
      // Counted before the skip, so the number in an error message is the statement's place in the
      // script file, including those the server does not run.
      ++index;
      if (serverHasItsOwn(statement, catalog.sessionTables)) continue;
      try {
        runOracle(link, catalog, statement);
      } catch (const db::Error& e) {
        // Keeps the original error code and adds the script, the statement number and its first 80
        // characters, without which a failure among many statements would be hard to place.
        throw db::Error(e.code(), QStringLiteral("%1, statement %2 (%3...): %4")
                                      .arg(name)
                                      .arg(index)
                                      .arg(statement.simplified().left(80), e.message()));
      }
    }
  }
  // These scripts hold the triggers, so the tables they stand on must exist by now.
  for (const QString& text : pack.after) link.exec(text);
  recordStationRights(link);
  tx.commit();
}

QStringList upgradeServerPlant(const QString& address) {
  registerStoredUnits();
  db::PgLink link(address);
  Transaction tx(link);
  // sys_plant serves as the mark of a plant made here; without it the upgrade stops before it has
  // run a script.
  if (link.query(QStringLiteral("SELECT to_regclass('public.sys_plant')")).rows.front()[0].isNull())
    throw db::Error(SQLITE_CANTOPEN, QStringLiteral("%1 holds no plant made by plantdb create: nothing was changed")
                                         .arg(link.displayAddress()));
  const Snapshot before = snapshot(link);
  const ServerPack& pack = serverPack();
  for (const QString& text : pack.before) link.exec(text);
  // The catalog is read again at this point, so session tables that the "before" scripts have just
  // added are known when the steps are translated.
  upgradeStationTables(link, sessionCatalog(link));
  for (const QString& text : pack.after) link.exec(text);
  recordStationRights(link);
  // The second snapshot runs inside the same transaction and therefore sees the uncommitted
  // changes. Replacing a function with an identical one rewrites its catalog row without showing
  // up here, so the rollback undoes that too.
  const QStringList changes = differences(before, snapshot(link));
  if (changes.isEmpty()) tx.rollback();   // not even a catalog row rewritten
  else tx.commit();
  return changes;
}

}  // namespace erp
