#pragma once
// A libpq connection to a PostgreSQL server with the layer's value conversions: parameters are
// bound by position ($1, $2 ...) from QVariants, results come back as Rows with the same value
// kinds a plant file gives (integers, floats, text, date-times, bytes; no empty text).
#include "platform/db/connection.h"

#include <QString>
#include <chrono>
#include <unordered_map>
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
class PgLink {
 public:
  // Connects; throws Error(NotConnected) with the server's reason (never the password).
  explicit PgLink(const QString& address);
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
  // The statement limit of this connection (0: none, the default; see serverStatementLimit).
  void setStatementLimit(std::chrono::milliseconds limit);
  bool tableExists(const QString& lowerCaseName);
  // The address without its password, for messages.
  QString displayAddress() const;
  static QString displayAddress(const QString& address);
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

  pg_conn* conn_ = nullptr;
  bool dropped_ = false;
  std::chrono::milliseconds limit_{0};
  QString address_;
  std::unordered_map<std::string, std::string> prepared_;   // SQL text -> statement name
};

}  // namespace db
