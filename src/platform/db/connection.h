#pragma once
// One connection to a plant database, used by one thread. It carries the session user and the
// package variables of its session; its backend (SQLite for a plant file, PostgreSQL for a plant
// on a server) runs the Oracle-dialect statements with the function pack and the stored units.
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class PlantFile;
class Backend;

using Params = std::map<QString, QVariant>;

// How long a statement on a plant server may run before the server cancels it; a server that
// does not answer at all a few seconds later costs the connection (it is opened again for the
// next statement). 0: no limit, the default. Process-wide; the station sets it when it binds.
void setServerStatementLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds serverStatementLimit();   // parameter name (without ':', any case) -> value

struct Column {
  QString name;
  FieldType type = FieldType::Unknown;
  QString declaredType;
};

struct Rows {
  std::vector<Column> columns;
  std::vector<std::vector<QVariant>> rows;
  int columnIndex(const QString& name) const;   // case-insensitive, -1 when absent
  QVariant value(size_t row, const QString& column) const;
  bool empty() const { return rows.empty(); }
};

class Connection {
 public:
  Connection(std::shared_ptr<PlantFile> plant, QString user, qint64 userId);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const QString& user() const { return user_; }
  qint64 userId() const { return userId_; }
  PlantFile& plant() const { return *plant_; }
  std::shared_ptr<PlantFile> plantShared() const { return plant_; }
  sqlite3* handle() const;          // the native SQLite handle; null on a server
  Backend& backend() const;
  bool isServer() const;

  // Oracle-dialect statements (rewritten before they run). Parameters are bound by name.
  Rows select(const QString& sql, const Params& params = {});
  int execute(const QString& sql, const Params& params = {});   // DML, DDL or an anonymous block
  QVariant selectValue(const QString& sql, const Params& params = {});

  // The engine's own SQL text, no rewriting (schema work, internals).
  void execNative(const QString& sql);

  // Transactions. Without one, every statement commits by itself.
  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;
  bool inWriteTransaction() const;

  QVariant packageVariable(const QString& qualifiedName) const;
  // The package variables this session has set (a server connection opened again sends them).
  const std::map<QString, QVariant>& packageVariables() const { return packageVariables_; }
  void setPackageVariable(const QString& qualifiedName, const QVariant& value);

 private:
  std::shared_ptr<PlantFile> plant_;
  QString user_;
  qint64 userId_;
  std::unique_ptr<Backend> backend_;
  std::map<QString, QVariant> packageVariables_;
};

}  // namespace db
