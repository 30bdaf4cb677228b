#include "platform/db/backend.h"

#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/pg_link.h"
#include "platform/db/plant_file.h"
#include "platform/db/stored_units.h"

#include <unordered_map>

namespace db {

namespace {

// A plant on a PostgreSQL server: one libpq connection per layer connection. Statements are
// rewritten for the server once and kept; each distinct text is prepared once per connection.
class ServerBackend final : public Backend {
 public:
  explicit ServerBackend(Connection& c) : c_(c), link_(c.plant().path()) {
    // The dialect's functions come first, then the server's own, then the plant's tables.
    link_.exec(QStringLiteral("SET search_path = plantdb, pg_catalog, public"));
    link_.query(QStringLiteral("SELECT set_config('plantdb.user', $1, false)"), {c.user()});
    // The session-private tables of the plant, as temporary tables of this session.
    for (const auto& row : link_.query(QStringLiteral("SELECT name, ddl FROM public.sys_session_tables")).rows) {
      link_.exec(toText(row[1]));
      catalog_.sessionTables.insert(toText(row[0]).toUpper());
    }
    for (const auto& row : link_.query(QStringLiteral("SELECT name FROM public.sys_server_units")).rows)
      catalog_.serverUnits.insert(toText(row[0]).toUpper());
  }

  void packageVariableChanged(const QString& name, const QVariant& value) override {
    const QString setting = QStringLiteral("plantdb.v_") + name.toLower().replace(QLatin1Char('.'), QLatin1String("__"));
    link_.query(QStringLiteral("SELECT set_config($1, $2, false)"), {setting, isNull(value) ? QString() : toText(value)});
  }

  Rows select(const QString& sql, const Params& params) override { return run(sql, params, nullptr); }

  int execute(const QString& sql, const Params& params) override {
    int affected = 0;
    run(sql, params, &affected);
    return affected;
  }

  void execNative(const QString& sql) override { link_.exec(sql); }

  void begin() override {
    if (inTransaction()) throw Error(1, QStringLiteral("a transaction is already active"));
    link_.exec(QStringLiteral("BEGIN"));
  }
  void commit() override {
    if (inTransaction()) link_.exec(QStringLiteral("COMMIT"));
  }
  void rollback() override {
    if (inTransaction()) link_.exec(QStringLiteral("ROLLBACK"));
  }
  bool inTransaction() const override { return link_.inTransaction(); }
  bool inWriteTransaction() const override { return link_.inTransaction(); }

 private:
  const Rewritten& rewritten(const QString& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    if (cache_.size() > 2000) cache_.clear();
    return cache_.emplace(sql, rewriteStatement(sql, Target::Postgres, catalog_)).first->second;
  }

  // The session's clock setting follows the plant's clock (fixed or shifted by tests and demos).
  void syncClock() {
    const QString setting = c_.plant().clock().setting();
    if (setting == clockSent_) return;
    link_.query(QStringLiteral("SELECT set_config('plantdb.clock', $1, false)"), {setting.isEmpty() ? QVariant() : setting});
    clockSent_ = setting;
  }

  QVariant unitValue(const UnitSite& site, const Params& params) {
    if (site.variable) return c_.packageVariable(site.name);
    const auto* unit = StoredUnits::instance().find(site.name);
    if (!unit) throw Error(Error::NoSuchUnit, QStringLiteral("stored unit %1 is not installed").arg(site.name));
    UnitCall call{c_, {}};
    if (!site.args.isEmpty()) {
      Rows args;
      try {
        args = c_.select(QStringLiteral("SELECT ") + site.args, params);
      } catch (const Error& e) {
        throw Error(e.code(), QStringLiteral("%1: on a plant server its arguments are values or parameters, "
                                             "not columns of the statement (%2)")
                                  .arg(site.name, e.message()));
      }
      if (!args.rows.empty()) call.args = args.rows.front();
    }
    return unit->body(call);
  }

  Rows run(const QString& sql, const Params& params, int* affected) {
    const Rewritten& r = rewritten(sql);
    syncClock();
    std::unordered_map<QString, QVariant> byName;
    for (const auto& [name, value] : params) byName[name.toUpper()] = value;
    for (const auto& site : r.units) byName[site.param] = unitValue(site, params);
    std::vector<QVariant> values;
    values.reserve(r.params.size());
    for (const auto& name : r.params) {
      auto it = byName.find(name);
      values.push_back(it == byName.end() ? QVariant() : it->second);
    }
    // Inside a transaction a failed statement undoes only itself, as in Oracle; the server
    // would otherwise refuse every statement until the end of the transaction.
    if (link_.inTransaction()) return link_.queryPreparedInSavepoint(r.sql, values, affected);
    return link_.queryPrepared(r.sql, values, affected);
  }

  Connection& c_;
  PgLink link_;
  std::unordered_map<QString, Rewritten> cache_;
  QString clockSent_;
  ServerCatalog catalog_;
};

}  // namespace

std::unique_ptr<Backend> makeServerBackend(Connection& connection) { return std::make_unique<ServerBackend>(connection); }

}  // namespace db
