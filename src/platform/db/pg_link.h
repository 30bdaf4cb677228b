#pragma once
// A libpq connection to a PostgreSQL server with the layer's value conversions: parameters are
// bound by position ($1, $2 ...) from QVariants, results come back as Rows with the same value
// kinds a plant file gives (integers, floats, text, date-times, bytes; no empty text).
#include "platform/db/connection.h"

#include <QString>
#include <unordered_map>
#include <vector>

struct pg_conn;

namespace db {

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
  bool tableExists(const QString& lowerCaseName);
  // The address without its password, for messages.
  QString displayAddress() const;
  static QString displayAddress(const QString& address);
  pg_conn* raw() const { return conn_; }

 private:
  // The name of the statement prepared for `sql` with the types of `bound` (prepared on first use).
  const std::string& prepare(const QString& sql, const std::vector<QVariant>& params, const void* bound);

  pg_conn* conn_ = nullptr;
  QString address_;
  std::unordered_map<std::string, std::string> prepared_;   // SQL text -> statement name
};

}  // namespace db
