#pragma once
// The query component of the forms: SQL text as lines, named typed parameters, and a result that
// is read row by row through fields by name. The whole result is fetched when the query opens,
// so an open query holds no lock on the plant file.
#include "platform/db/connection.h"
#include "platform/db/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

namespace db {

class Database;

class Param {
 public:
  Param() = default;
  Param(QString name) : name_(std::move(name)) {}
  const QString& name() const { return name_; }
  FieldType type() const { return type_; }
  void setType(FieldType t) { type_ = t; }
  const QVariant& value() const { return value_; }
  bool isNull() const { return !value_.isValid() || value_.isNull(); }
  bool isBound() const { return bound_; }

  void setFloat(double v);
  void setInteger(qint64 v);
  void setText(const QString& v);      // empty text is null, as in Oracle
  void setDateTime(const QDateTime& v);
  void setNull(FieldType t = FieldType::Unknown);
  void setValue(const QVariant& v);    // type taken from the variant
  QVariant boundValue() const;         // the value as it is bound to the statement

 private:
  QString name_;
  FieldType type_ = FieldType::Unknown;
  QVariant value_;
  bool bound_ = false;
};

class Field {
 public:
  Field(const Column* column, const QVariant* value) : column_(column), value_(value) {}
  const QString& name() const;
  FieldType type() const;
  bool isNull() const;
  QVariant value() const;
  double asFloat() const;
  qint64 asInteger() const;
  QString asString() const;
  QDateTime asDateTime() const;

 private:
  const Column* column_;
  const QVariant* value_;
};

class Query {
 public:
  explicit Query(Database& database);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Database& database() const { return database_; }

  // SQL text. Changing it closes the query and re-parses its parameters; parameters that keep
  // their name keep their value.
  const QStringList& sql() const { return sql_; }
  void setSql(const QStringList& lines);
  void setSql(const QString& text);
  void addLine(const QString& line);
  void clearSql();
  QString sqlText() const { return sql_.join('\n'); }

  QStringList paramNames() const;                  // as written, in order of first use
  Param& paramByName(const QString& name);         // case-insensitive; throws for an unknown name
  Param* findParam(const QString& name);
  std::vector<Param>& params() { return params_; }

  void open();                                     // runs a statement that returns rows
  void execSql();                                  // runs DML, DDL or an anonymous block
  void close();
  bool active() const { return active_; }
  int rowsAffected() const { return rowsAffected_; }

  // Navigation over the fetched rows.
  bool eof() const;
  bool bof() const { return bof_; }
  bool isEmpty() const { return result_.rows.empty(); }
  int recordCount() const { return static_cast<int>(result_.rows.size()); }
  int recNo() const { return row_; }               // 0-based
  void first();
  void next();
  void prior();
  void last();
  void moveTo(int row);
  bool locate(const QString& column, const QVariant& value);

  const std::vector<Column>& fields() const { return result_.columns; }
  bool hasField(const QString& name) const;
  Field fieldByName(const QString& name) const;    // throws for an unknown field
  Field field(int index) const;
  const Rows& result() const { return result_; }

  // A row kept in the fetched rows only, never written to the plant (a locally posted row): put
  // before `row` (0 = top), the named fields set and the others null; it becomes the current
  // row. The query must be open; closing or reopening it drops the row. Throws for an unknown
  // field.
  void insertLocalRow(int row, const QVariantMap& values);

 private:
  Params boundParams() const;
  Database& database_;
  QStringList sql_;
  std::vector<Param> params_;
  Rows result_;
  bool active_ = false;
  bool bof_ = true;
  int row_ = 0;
  int rowsAffected_ = 0;
};

}  // namespace db
