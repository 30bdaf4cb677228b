#pragma once
// A prepared native statement with named parameters, stepping and typed column reading.
#include "platform/db/connection.h"

namespace db {

class Statement {
 public:
  Statement(Connection& connection, const QString& nativeSql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  QStringList parameterNames() const;   // without the ':' prefix, in order of first use
  void bind(const QString& name, const QVariant& value);   // unknown names are ignored
  void bindAll(const Params& params);
  bool step();                          // true while a row is available
  int changes() const;
  Rows fetchAll();
  std::vector<Column> columns() const;
  QVariant columnValue(int i) const;
  void reset();
  void clearBindings();
  bool hasMoreStatements() const { return !tail_.trimmed().isEmpty(); }
  QString sql() const;                  // the native text prepared
  const QString& tail() const { return tail_; }

 private:
  Connection& connection_;
  sqlite3_stmt* stmt_ = nullptr;
  QString tail_;
  std::vector<Column> columns_;
};

}  // namespace db
