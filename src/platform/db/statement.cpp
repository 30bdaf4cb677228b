/*
 * Prepares one SQLite statement, binds values to it by name, steps it and reads the rows back as
 * QVariants. The constructor compiles the first statement of the text and keeps whatever follows
 * as the tail, which a caller can prepare in turn. Text holding just blanks or comments leaves a
 * null statement: binding then does nothing and stepping reports no row. Dates travel as text and
 * become date-times again in fetchAll, while columnValue returns them as SQLite holds them. SQLite
 * failures while preparing, binding or stepping are thrown as Error.
 */
#include "platform/db/statement.h"

#include "platform/db/error.h"

#include <sqlite3.h>

namespace db {

namespace {

// Substring tests, so sizes and prefixes don't matter: VARCHAR2(30) contains CHAR and gives Text,
// LONG RAW gives Blob, NUMBER(10) falls through to Float. Unknown is kept for an empty
// declaration, and fetchAll later settles it from the values.
FieldType typeFromDeclared(const QString& declared) {
  const QString d = declared.toUpper();
  if (d.isEmpty()) return FieldType::Unknown;
  if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIMESTAMP"))) return FieldType::DateTime;
  if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT")))
    return FieldType::Text;
  if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("RAW"))) return FieldType::Blob;
  return FieldType::Float;   // NUMBER, INTEGER, FLOAT...: numbers read as floats, as the forms expect
}

}  // namespace

Statement::Statement(Connection& connection, const QString& nativeSql) : connection_(connection) {
  const QByteArray utf8 = nativeSql.toUtf8();
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(connection.handle(), utf8.constData(), utf8.size(), &stmt_, &tail);
  if (rc != SQLITE_OK) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(connection.handle()));
    // A constructor that throws gets no destructor call, so the statement is released here, after
    // the message has been copied out of the connection.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw Error(sqlite3_extended_errcode(connection.handle()), msg);
  }
  // SQLite's tail points into utf8, which dies with this constructor, hence the copy. For "A; B"
  // it holds " B".
  if (tail) tail_ = QString::fromUtf8(tail);
  if (!stmt_) return;   // only comments or blanks
  const int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i) {
    Column c;
    c.name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
    // SQLite gives a declared type for a result column taken straight from a table column; an
    // expression such as COUNT(*) has none and yields null.
    const char* decl = sqlite3_column_decltype(stmt_, i);
    c.declaredType = decl ? QString::fromUtf8(decl) : QString();
    c.type = typeFromDeclared(c.declaredType);
    columns_.push_back(c);
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

QStringList Statement::parameterNames() const {
  QStringList names;
  if (!stmt_) return names;
  const int n = sqlite3_bind_parameter_count(stmt_);
  // SQLite numbers parameters from 1. A repeated name shares one number and is listed once; a bare
  // ? has no name and is skipped, so the list can be shorter than n.
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt_, i);
    if (name) names << QString::fromUtf8(name + 1);
  }
  return names;
}

// SQLite compares parameter names by case, and the key is upper-cased, so the SQL must spell its
// placeholders in upper case: empresa finds :EMPRESA but not :empresa. After stepping, call
// reset() before binding again, or SQLite refuses and the refusal is thrown.
void Statement::bind(const QString& name, const QVariant& value) {
  if (!stmt_) return;
  const QByteArray key = (':' + name.toUpper()).toUtf8();
  const int idx = sqlite3_bind_parameter_index(stmt_, key.constData());
  if (idx == 0) return;
  int rc = SQLITE_OK;
  switch (bindKindOf(value)) {
    case BindKind::Null: rc = sqlite3_bind_null(stmt_, idx); break;
    case BindKind::Integer: rc = sqlite3_bind_int64(stmt_, idx, value.toLongLong()); break;
    case BindKind::Float: rc = sqlite3_bind_double(stmt_, idx, value.toDouble()); break;
    case BindKind::DateTime: {
      const QByteArray t = dateTimeToStorage(toDateTime(value)).toUtf8();
      // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local byte array is
      // gone before step() runs.
      rc = sqlite3_bind_text(stmt_, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
    case BindKind::Bytes: {
      const QByteArray b = value.toByteArray();
      rc = sqlite3_bind_blob(stmt_, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
      break;
    }
    case BindKind::Text: {
      const QByteArray t = value.toString().toUtf8();
      rc = sqlite3_bind_text(stmt_, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
  }
  if (rc != SQLITE_OK) throw Error(rc, QString::fromUtf8(sqlite3_errmsg(connection_.handle())));
}

void Statement::bindAll(const Params& params) {
  for (const auto& [name, value] : params) bind(name, value);
}

bool Statement::step() {
  if (!stmt_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw Error(sqlite3_extended_errcode(connection_.handle()), QString::fromUtf8(sqlite3_errmsg(connection_.handle())));
}

// SQLite keeps this count per connection, for the latest completed INSERT, UPDATE or DELETE, so
// read it before another statement changes rows there.
int Statement::changes() const { return sqlite3_changes(connection_.handle()); }

// Rewinds the statement for another run but keeps the bound values; clearBindings() is what sets
// them back to NULL.
void Statement::reset() {
  if (stmt_) sqlite3_reset(stmt_);
}

void Statement::clearBindings() {
  if (stmt_) sqlite3_clear_bindings(stmt_);
}

std::vector<Column> Statement::columns() const { return columns_; }

QString Statement::sql() const { return stmt_ ? QString::fromUtf8(sqlite3_sql(stmt_)) : QString(); }

// Goes by the type of the value in the current row, not the column's declared type, so one column
// can yield different types from row to row. Valid only after step() has returned true.
QVariant Statement::columnValue(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, i)));
    }
    default: {
      // The text is fetched before its byte count because fetching may convert the value and
      // change its size.
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(stmt_, i)));
    }
  }
}

// Collects the rows from the current position on, so rows already taken with step() are not
// included. Types worked out below go into the result's own copy of the columns; columns() still
// reports Unknown for them.
Rows Statement::fetchAll() {
  Rows r;
  r.columns = columns_;
  while (step()) {
    std::vector<QVariant> row;
    row.reserve(columns_.size());
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) row.push_back(columnValue(i));
    r.rows.push_back(std::move(row));
  }
  // Columns without a declared type take the type of their values; ISO date text is a date.
  for (size_t c = 0; c < r.columns.size(); ++c) {
    Column& col = r.columns[c];
    if (col.type == FieldType::Unknown) {
      for (const auto& row : r.rows) {
        const QVariant& v = row[c];
        // The first non-null value decides for the whole column, and a column with nothing but
        // nulls stays Unknown.
        if (isNull(v)) continue;
        if (v.typeId() == QMetaType::QString)
          col.type = looksLikeStoredDateTime(v.toString()) ? FieldType::DateTime : FieldType::Text;
        else if (v.typeId() == QMetaType::QByteArray)
          col.type = FieldType::Blob;
        else
          col.type = FieldType::Float;
        break;
      }
    }
    // Applies to declared and inferred date columns alike. Text that doesn't parse stays as it is,
    // so such a column may still hold strings.
    if (col.type == FieldType::DateTime) {
      for (auto& row : r.rows)
        if (!isNull(row[c]) && row[c].typeId() == QMetaType::QString)
          if (auto dt = dateTimeFromStorage(row[c].toString())) row[c] = *dt;
    }
  }
  return r;
}

// Ignores case; when two columns share a name, the leftmost wins.
int Rows::columnIndex(const QString& name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

// A missing column or a row past the end reads as null, which the caller can't tell from a stored
// null.
QVariant Rows::value(size_t row, const QString& column) const {
  const int c = columnIndex(column);
  if (c < 0 || row >= rows.size()) return QVariant();
  return rows[row][c];
}

}  // namespace db
