#pragma once
// A libpq connection to a PostgreSQL server with the layer's value conversions: parameters are
// bound by position ($1, $2 ...) from QVariants, results come back as Rows with the same value
// kinds a plant file gives (integers, floats, text, date-times, bytes; no empty text).
#include "platform/db/connection.h"

#include <QString>
#include <chrono>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

// Every statement waits for the server in slices: after a quarter of a second the busy observers
// (espera_ocupado.h) hear how long it has waited, as for a plant file held by another connection.
// With a statement limit (serverStatementLimit) the server cancels a statement that runs longer,
// and a server that does not answer at all a few seconds after the limit (a paused backend, a
// network cut without a reset) costs the connection: it is closed and the statement fails.
// TCP keepalives are on, so a dead peer is also noticed on an idle connection.
//
// Session settings (the statement limit, and what the layer keeps in the server's configuration
// parameters: package variables, the clock, the user) are kept so that no rollback undoes them.
// The fixed ones and the statement limit are connection options, in force from the first
// statement on. A setting made outside a transaction is sent on its own and read back. One made
// inside a transaction is in force at once, but the server would undo it with the transaction (or
// with a rollback to a savepoint): it is sent again after a rollback to a savepoint, and again
// outside any transaction, and read back, before the first statement after the transaction ends.
class PgLink {
 public:
  // Connects with `statementLimit` in force from the start; throws Error(NotConnected) with the
  // server's reason. No message holds a secret of the address (see scrubbedMessage).
  explicit PgLink(const QString& address, std::chrono::milliseconds statementLimit = serverStatementLimit());
  ~PgLink();
  PgLink(const PgLink&) = delete;
  PgLink& operator=(const PgLink&) = delete;

  // One statement with positional parameters. `affected` receives the rows changed.
  Rows query(const QString& sql, const std::vector<QVariant>& params = {}, int* affected = nullptr);
  // The same through a statement prepared once per connection and kept (keyed by its text).
  Rows queryPrepared(const QString& sql, const std::vector<QVariant>& params, int* affected = nullptr);
  // Inside a transaction: the prepared statement under a savepoint, so that a failing statement
  // undoes only itself (as in Oracle) and the transaction goes on; one round trip to the server.
  Rows queryPreparedInSavepoint(const QString& sql, const std::vector<QVariant>& params, int* affected = nullptr);
  // Native text, several statements allowed, no parameters.
  void exec(const QString& sql);

  bool inTransaction() const;
  // The connection broke (the server went away, the backend was ended, or it did not answer
  // within the limit). Nothing more can run on it; the caller opens a new one.
  bool lost() const;
  // Looks, without waiting, whether an idle connection was closed by the server meanwhile (a
  // restart, the backend ended): a statement not yet sent can then go to a new connection.
  bool lostWhileIdle();
  // The statement limit of this connection (0: none; see serverStatementLimit).
  void setStatementLimit(std::chrono::milliseconds limit);
  std::chrono::milliseconds statementLimit() const { return limit_; }
  // Server configuration parameters the session keeps (see above); unchanged values cost nothing.
  void setSessionSettings(const std::vector<std::pair<QString, QString>>& settings);
  void setSessionSetting(const QString& name, const QString& value) { setSessionSettings({{name, value}}); }
  bool tableExists(const QString& lowerCaseName);
  // The address without its secrets (every keyword libpq marks as secret), for messages.
  QString displayAddress() const;
  static QString displayAddress(const QString& address);
  // A message of libpq about `address` without any secret of it: the values of its secret
  // keywords are masked, and when the address cannot be read at all, every quoted part of the
  // message that is not a keyword (libpq quotes the piece it could not read, or the whole URL).
  static QString scrubbedMessage(const QString& message, const QString& address);
  pg_conn* raw() const { return conn_; }

 private:
  // The name of the statement prepared for `sql` with the types of `bound` (prepared on first use).
  const std::string& prepare(const QString& sql, const std::vector<QVariant>& params, const void* bound);

  // The results of what was sent, up to the end of the command: the first failing one, else the
  // last one (null when none came).
  pg_result* collect();
  // The next result, waiting for the server as described above.
  pg_result* nextResult(std::chrono::steady_clock::time_point sent);
  [[noreturn]] void fail(pg_result* r);
  // Sends text as it is (no session upkeep), and the upkeep itself.
  void run(const QString& sql);
  void keepSession();
  // Sends the settings outside any transaction and reads them back (throws on a difference).
  void settle(const std::set<QString>& names);
  void sendInTransaction(const std::set<QString>& names);
  void checkSettings(const std::set<QString>& names);

  pg_conn* conn_ = nullptr;
  bool dropped_ = false;
  std::chrono::milliseconds limit_{0};
  QString address_;
  std::unordered_map<std::string, std::string> prepared_;   // SQL text -> statement name
  std::map<QString, QString> settings_;   // name -> the value the session must hold
  std::set<QString> unsure_;              // set inside the open transaction: it could undo them
  bool resendInTransaction_ = false;      // a rollback to a savepoint came after them
};

}  // namespace db
