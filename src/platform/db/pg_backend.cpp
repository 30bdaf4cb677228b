#include "platform/db/backend.h"

#include "platform/db/commit_outcome.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/espera_ocupado.h"
#include "platform/db/pg_link.h"
#include "platform/db/plant_file.h"
#include "platform/db/stored_units.h"

#include <libpq-fe.h>

#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace db {

namespace {

// How long a connection that was lost is tried again before the statement that needs it fails,
// and the pauses between the attempts.
constexpr std::chrono::milliseconds kReconnectWindow{5000};
constexpr std::chrono::milliseconds kFirstPause{250};
constexpr std::chrono::milliseconds kLongestPause{2000};

const QString kTransactionCut = QStringLiteral(
    "the connection to the plant database server was lost during a transaction: nothing of the transaction was "
    "recorded");

// A plant on a PostgreSQL server: one libpq connection per layer connection. Statements are
// rewritten for the server once and kept; each distinct text is prepared once per connection.
//
// A lost connection (server restarted, backend ended, network gone) is opened again, with short
// pauses, by the next statement that needs it; the session is set up again (user, package
// variables, session tables with the rows they held, clock). A statement that was cut off is
// never sent again: it fails, and when a transaction was open, the transaction fails as a whole
// (the server undid it), so every later statement of it fails too until the caller rolls back.
//
// A commit whose answer is lost is never guessed at: the transaction's id is taken before COMMIT
// is sent, and after the loss the server is asked (on a connection made again) whether that
// transaction committed. While it is still being committed by the old session, that session is
// asked to end (which decides the transaction at once) and the question is asked again. A commit
// the server confirms is reported as recorded; one it undid fails saying that nothing was
// recorded; one whose fate cannot be learned within commitOutcomeWait() fails with
// CommitOutcomeUnknown, which names the transaction so that it can be asked about later.
class ServerBackend final : public Backend {
 public:
  explicit ServerBackend(Connection& c) : c_(c) {
    link_ = std::make_unique<PgLink>(c.plant().path());
    setUpSession(*link_, true);
  }

  void packageVariableChanged(const QString& name, const QVariant& value) override {
    guarded([&](PgLink& l) { sendPackageVariable(l, name, value); });
  }

  Rows select(const QString& sql, const Params& params) override { return run(sql, params, nullptr); }

  int execute(const QString& sql, const Params& params) override {
    int affected = 0;
    run(sql, params, &affected);
    return affected;
  }

  void execNative(const QString& sql) override {
    guarded([&](PgLink& l) { l.exec(sql); });
  }

  void begin() override {
    if (inTransaction()) throw Error(1, QStringLiteral("a transaction is already active"));
    guarded([&](PgLink& l) {
      // Settings go before the transaction, where no rollback can undo them.
      l.setStatementLimit(serverStatementLimit());
      syncClock(l);
      l.exec(QStringLiteral("BEGIN"));
    });
  }
  void commit() override {
    if (transactionCut_) {
      transactionCut_ = false;
      throw Error(Error::NotConnected, kTransactionCut);
    }
    if (!inTransaction()) return;
    if (link_->lostWhileIdle()) throw Error(Error::NotConnected, kTransactionCut);   // never sent: nothing committed
    // The transaction's id (none when it wrote nothing), and the session that commits it.
    QString xid;
    try {
      const Rows r = link_->query(QStringLiteral("SELECT pg_current_xact_id_if_assigned()::text"));
      if (!r.rows.empty()) xid = toText(r.rows.front()[0]);
    } catch (const Error&) {
      writtenInTransaction_.clear();
      if (link_->lost()) throw Error(Error::NotConnected, kTransactionCut);   // COMMIT never sent
      throw;
    }
    const int session = PQbackendPID(link_->raw());
    const QStringList written = std::exchange(writtenInTransaction_, {});
    try {
      link_->exec(QStringLiteral("COMMIT"));
    } catch (const Error& e) {
      if (!link_->lost()) throw;
      // A transaction that wrote nothing has nothing to lose.
      if (xid.isEmpty()) return;
      switch (fateOf(xid, session)) {
        case TransactionOutcome::Committed:
          // Recorded. The session's lists it wrote went with the old session.
          for (const auto& table : written) markListLost(table);
          return;
        case TransactionOutcome::Aborted:
          throw Error(Error::NotConnected,
                      QStringLiteral("the connection to the plant database server was lost during a commit and the "
                                     "server undid the transaction: nothing of it was recorded"),
                      e.message());
        default:
          for (const auto& table : written) markListLost(table);
          throw CommitOutcomeUnknown(
              xid, QStringLiteral("the connection to the plant database server was lost during a commit and the "
                                  "server could not be asked in time whether the transaction %1 was recorded")
                       .arg(xid));
      }
    }
    keepSessionRows(written);
  }

  TransactionOutcome transactionOutcome(const QString& transactionId) override {
    try {
      if (!link_ || link_->lost() || link_->lostWhileIdle()) {
        QString why;
        if (!connectOnce(1, why)) return TransactionOutcome::Unknown;
      }
      return statusOf(transactionId);
    } catch (const Error&) {
      return TransactionOutcome::Unknown;
    }
  }

  void rollback() override {
    // A transaction cut off by a lost connection was undone by the server.
    transactionCut_ = false;
    writtenInTransaction_.clear();
    if (!inTransaction()) return;
    try {
      link_->exec(QStringLiteral("ROLLBACK"));
    } catch (const Error&) {
      if (!link_->lost()) throw;
    }
  }
  bool inTransaction() const override { return transactionCut_ || (link_ && link_->inTransaction()); }
  bool inWriteTransaction() const override { return inTransaction(); }

 private:
  // Runs `f` on a working connection (made again first when it was lost). When the connection
  // is lost under it, an open transaction is marked as cut off; the error goes to the caller.
  template <class F>
  auto guarded(F&& f) -> decltype(f(std::declval<PgLink&>())) {
    if (link_ && !transactionCut_) {
      const bool wasInTransaction = link_->inTransaction();
      if (link_->lostWhileIdle() && wasInTransaction) transactionCut_ = true;
    }
    if (transactionCut_) throw Error(Error::NotConnected, kTransactionCut);
    if (!link_ || link_->lost()) reconnect();
    const bool inTransaction = link_->inTransaction();
    try {
      return f(*link_);
    } catch (const Error&) {
      if (inTransaction && link_->lost()) transactionCut_ = true;
      throw;
    }
  }

  void setUpSession(PgLink& l, bool first) {
    // The session's settings, outside any transaction (the link keeps them so): the dialect's
    // functions come first, then the server's own, then the plant's tables; the user, the
    // package variables and the clock.
    std::vector<std::pair<QString, QString>> settings{
        {QStringLiteral("search_path"), QStringLiteral("plantdb, pg_catalog, public")},
        {QStringLiteral("plantdb.user"), c_.user()}};
    for (const auto& [name, value] : c_.packageVariables()) settings.push_back(packageVariableSetting(name, value));
    settings.emplace_back(QStringLiteral("plantdb.clock"), c_.plant().clock().setting());
    l.setSessionSettings(settings);
    // The session-private tables of the plant, as temporary tables of this session.
    for (const auto& row : l.query(QStringLiteral("SELECT name, ddl FROM public.sys_session_tables")).rows) {
      l.exec(toText(row[1]));
      if (first) catalog_.sessionTables.insert(toText(row[0]).toUpper());
    }
    if (first)
      for (const auto& row : l.query(QStringLiteral("SELECT name FROM public.sys_server_units")).rows)
        catalog_.serverUnits.insert(toText(row[0]).toUpper());
  }

  // The rows of the session tables live and die with the server's session. The rows they held at
  // the last point where no transaction was open are kept here and written again into the
  // session tables of a connection made again, so the lists a caller prepared (IN-lists, the
  // session's own settings) are still there. Rows written inside a transaction are kept when it
  // commits; a transaction that was undone or cut off leaves the rows as they were before it.
  // A list whose rows could not be read after a write that succeeded (the connection went right
  // after it) is lost: the write stands, the list is not restored, and the next statement that
  // names it fails saying so. Lists not written keep their rows.
  void keepSessionRows(const QStringList& tables) {
    for (qsizetype i = 0; i < tables.size(); ++i) {
      const QString& table = tables[i];
      try {
        const Rows rows = link_->query(
            QStringLiteral("SELECT COALESCE(json_agg(t), '[]')::text FROM %1 t").arg(table));
        const QString json = rows.rows.empty() ? QString() : toText(rows.rows.front()[0]);
        if (json.isEmpty() || json == QLatin1String("[]")) sessionRows_.erase(table);
        else sessionRows_[table] = json;
      } catch (const Error&) {
        if (!link_->lost()) throw;
        for (qsizetype j = i; j < tables.size(); ++j) markListLost(tables[j]);
        return;
      }
    }
  }

  void markListLost(const QString& table) {
    sessionRows_.erase(table);
    lostLists_.insert(table);
    // A connection made meanwhile has the rows from before: the list is empty, not stale.
    if (link_ && !link_->lost() && !link_->inTransaction()) {
      try {
        link_->exec(QStringLiteral("DELETE FROM %1").arg(table));
      } catch (const Error&) {
      }
    }
  }

  // A statement that names a lost list fails once, loudly; the list is empty from then on.
  void refuseLostLists(const QStringList& tables) {
    for (const auto& table : tables) {
      if (!lostLists_.contains(table)) continue;
      lostLists_.remove(table);
      throw Error(Error::NotConnected,
                  QStringLiteral("the connection to the plant database server was lost right after the session's "
                                 "list %1 was written: the list was lost with it and must be prepared again")
                      .arg(table.section(QLatin1Char('.'), 1).replace(QLatin1String("__"), QLatin1String(".")).toUpper()));
    }
  }

  void restoreSessionRows(PgLink& l) {
    for (const auto& [table, json] : sessionRows_)
      l.query(QStringLiteral("INSERT INTO %1 SELECT * FROM json_populate_recordset(NULL::%1, $1::json)").arg(table),
              {json});
  }

  static std::pair<QString, QString> packageVariableSetting(const QString& name, const QVariant& value) {
    return {QStringLiteral("plantdb.v_") + QString(name).toLower().replace(QLatin1Char('.'), QLatin1String("__")),
            isNull(value) ? QString() : toText(value)};
  }
  void sendPackageVariable(PgLink& l, const QString& name, const QVariant& value) {
    const auto [setting, text] = packageVariableSetting(name, value);
    l.setSessionSetting(setting, text);
  }

  // One attempt at opening the connection again (the observers hear of it first). The session's
  // lists lost with the old one stay empty.
  bool connectOnce(int attempt, QString& why) {
    link_.reset();
    avisarReconexao(attempt);
    try {
      auto l = std::make_unique<PgLink>(c_.plant().path());
      setUpSession(*l, false);
      restoreSessionRows(*l);
      link_ = std::move(l);
      avisarConexaoRefeita();
      return true;
    } catch (const Error& e) {
      why = e.message();
      return false;
    }
  }

  // Opens the connection again, attempt after attempt with growing pauses, for up to
  // kReconnectWindow; then the statement fails with the last reason.
  void reconnect() {
    const auto start = std::chrono::steady_clock::now();
    auto pause = kFirstPause;
    QString why;
    for (int attempt = 1;; ++attempt) {
      if (connectOnce(attempt, why)) return;
      if (std::chrono::steady_clock::now() - start + pause > kReconnectWindow)
        throw Error(Error::NotConnected,
                    QStringLiteral("the connection to the plant database server was lost and could not be made "
                                   "again (%1 attempts): %2")
                        .arg(attempt)
                        .arg(why));
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, kLongestPause);
    }
  }

  TransactionOutcome statusOf(const QString& xid) {
    const Rows r = link_->query(QStringLiteral("SELECT pg_xact_status($1::xid8)"), {xid});
    const QString status = r.rows.empty() ? QString() : toText(r.rows.front()[0]);
    if (status == QLatin1String("committed")) return TransactionOutcome::Committed;
    if (status == QLatin1String("aborted")) return TransactionOutcome::Aborted;
    if (status == QLatin1String("in progress")) return TransactionOutcome::InProgress;
    return TransactionOutcome::Unknown;
  }

  // The fate of the transaction `xid` whose COMMIT was sent from the server session `session`
  // and whose answer was lost, asked on connections made again for up to commitOutcomeWait().
  TransactionOutcome fateOf(const QString& xid, int session) {
    const auto start = std::chrono::steady_clock::now();
    auto pause = kFirstPause;
    QString why;
    for (int attempt = 1;; ++attempt) {
      if (link_ && !link_->lost() && !link_->inTransaction()) {
        try {
          const TransactionOutcome o = statusOf(xid);
          if (o == TransactionOutcome::Committed || o == TransactionOutcome::Aborted) return o;
          if (o == TransactionOutcome::InProgress) {
            // The old session is still committing it (held up, or paused): asked to end, the
            // server decides the transaction at once, either way.
            link_->query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = $1 "
                                        "AND backend_xid::text = ($2::numeric % 4294967296)::text"),
                         {session, xid});
          }
        } catch (const Error&) {
        }
      } else {
        connectOnce(attempt, why);
        if (link_) continue;
      }
      if (std::chrono::steady_clock::now() - start + pause > commitOutcomeWait()) return TransactionOutcome::Unknown;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, kLongestPause);
    }
  }

 private:
  const Rewritten& rewritten(const QString& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    if (cache_.size() > 2000) cache_.clear();
    return cache_.emplace(sql, rewriteStatement(sql, Target::Postgres, catalog_)).first->second;
  }

  // The session's clock setting follows the plant's clock (fixed or shifted by tests and demos).
  void syncClock(PgLink& l) { l.setSessionSetting(QStringLiteral("plantdb.clock"), c_.plant().clock().setting()); }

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
    std::unordered_map<QString, QVariant> byName;
    for (const auto& [name, value] : params) byName[name.toUpper()] = value;
    for (const auto& site : r.units) byName[site.param] = unitValue(site, params);
    std::vector<QVariant> values;
    values.reserve(r.params.size());
    for (const auto& name : r.params) {
      auto it = byName.find(name);
      values.push_back(it == byName.end() ? QVariant() : it->second);
    }
    refuseLostLists(r.sessionTables);
    Rows result = guarded([&](PgLink& l) {
      l.setStatementLimit(serverStatementLimit());
      syncClock(l);
      // Inside a transaction a failed statement undoes only itself, as in Oracle; the server
      // would otherwise refuse every statement until the end of the transaction.
      if (l.inTransaction()) return l.queryPreparedInSavepoint(r.sql, values, affected);
      return l.queryPrepared(r.sql, values, affected);
    });
    if (affected && !r.sessionTables.isEmpty()) {
      if (link_->inTransaction()) {
        for (const auto& table : r.sessionTables)
          if (!writtenInTransaction_.contains(table)) writtenInTransaction_.append(table);
      } else {
        keepSessionRows(r.sessionTables);
      }
    }
    return result;
  }

  Connection& c_;
  std::unique_ptr<PgLink> link_;
  bool transactionCut_ = false;
  std::unordered_map<QString, Rewritten> cache_;
  std::map<QString, QString> sessionRows_;  // session table -> its rows as JSON
  QStringList writtenInTransaction_;
  QSet<QString> lostLists_;                 // session lists lost with a connection, see keepSessionRows
  ServerCatalog catalog_;
};

}  // namespace

std::unique_ptr<Backend> makeServerBackend(Connection& connection) { return std::make_unique<ServerBackend>(connection); }

}  // namespace db
