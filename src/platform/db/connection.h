#pragma once
// One SQLite connection to a plant file, used by one thread. It carries the session user,
// the package variables of its session, and has the Oracle dialect, the function pack and the
// installed stored units registered.
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class PlantFile;

using Params = std::map<QString, QVariant>;   // parameter name (without ':', any case) -> value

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
  sqlite3* handle() const { return db_; }

  // Oracle-dialect statements (rewritten before they run). Parameters are bound by name.
  Rows select(const QString& sql, const Params& params = {});
  int execute(const QString& sql, const Params& params = {});   // DML, DDL or an anonymous block
  QVariant selectValue(const QString& sql, const Params& params = {});

  // Native SQLite text, no rewriting (schema work, internals).
  void execNative(const QString& sql);

  // Transactions. Without one, every statement commits by itself.
  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;
  bool inWriteTransaction() const;

  QVariant packageVariable(const QString& qualifiedName) const;
  void setPackageVariable(const QString& qualifiedName, const QVariant& value);

 private:
  void registerFunctions();
  void registerUnits();

  std::shared_ptr<PlantFile> plant_;
  QString user_;
  qint64 userId_;
  sqlite3* db_ = nullptr;
  std::map<QString, QVariant> packageVariables_;
  std::map<QString, qint64> currentValues_;   // CURRVAL of the sequences drawn in this session
  quint64 unitsGeneration_ = 0;
};

}  // namespace db
