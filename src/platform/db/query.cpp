#include "platform/db/query.h"

#include "platform/db/block_runner.h"
#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/statement.h"

namespace db {

// ---- Param

void Param::setFloat(double v) { type_ = FieldType::Float; value_ = v; bound_ = true; }
void Param::setInteger(qint64 v) { type_ = FieldType::Integer; value_ = static_cast<qlonglong>(v); bound_ = true; }
void Param::setText(const QString& v) {
  type_ = FieldType::Text;
  value_ = v.isEmpty() ? QVariant() : QVariant(v);
  bound_ = true;
}
void Param::setDateTime(const QDateTime& v) {
  type_ = FieldType::DateTime;
  value_ = v.isValid() ? QVariant(v) : QVariant();
  bound_ = true;
}
void Param::setNull(FieldType t) {
  if (t != FieldType::Unknown) type_ = t;
  value_ = QVariant();
  bound_ = true;
}
void Param::setValue(const QVariant& v) {
  if (db::isNull(v)) return setNull();
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return setFloat(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return setInteger(v.toLongLong());
    case QMetaType::QDateTime:
    case QMetaType::QDate: return setDateTime(toDateTime(v));
    default: return setText(v.toString());
  }
}

QVariant Param::boundValue() const {
  if (isNull()) return QVariant();
  switch (type_) {
    case FieldType::Float: return toFloat(value_);
    case FieldType::Integer: return static_cast<qlonglong>(toInteger(value_));
    case FieldType::DateTime: return toDateTime(value_);
    case FieldType::Text: return toText(value_);
    default: return value_;
  }
}

// ---- Field

const QString& Field::name() const { return column_->name; }
FieldType Field::type() const { return column_->type; }
bool Field::isNull() const { return !value_ || db::isNull(*value_); }
QVariant Field::value() const { return value_ ? *value_ : QVariant(); }
double Field::asFloat() const { return value_ ? toFloat(*value_) : 0.0; }
qint64 Field::asInteger() const { return value_ ? toInteger(*value_) : 0; }
QDateTime Field::asDateTime() const { return value_ ? toDateTime(*value_) : QDateTime(); }
QString Field::asString() const {
  if (!value_ || db::isNull(*value_)) return QString();
  if (value_->typeId() == QMetaType::QDateTime) {
    // Dates read as text use the process date format; midnight shows the date alone.
    const QDateTime dt = value_->toDateTime();
    if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  }
  return toText(*value_);
}

// ---- Query

Query::Query(Database& database) : database_(database) { database_.registerDataset(this); }

Query::~Query() { database_.unregisterDataset(this); }

void Query::setSql(const QStringList& lines) {
  close();
  sql_ = lines;
  // Re-parse the parameters; those that keep their name keep their value.
  std::vector<Param> fresh;
  for (const QString& name : parameterNames(sqlText())) {
    Param p(name);
    for (const auto& old : params_)
      if (old.name().compare(name, Qt::CaseInsensitive) == 0) p = old;
    fresh.push_back(p);
  }
  params_ = std::move(fresh);
}

void Query::setSql(const QString& text) { setSql(text.split('\n')); }

void Query::addLine(const QString& line) {
  QStringList lines = sql_;
  lines << line;
  setSql(lines);
}

void Query::clearSql() { setSql(QStringList()); }

QStringList Query::paramNames() const {
  QStringList names;
  for (const auto& p : params_) names << p.name();
  return names;
}

Param* Query::findParam(const QString& name) {
  for (auto& p : params_)
    if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

Param& Query::paramByName(const QString& name) {
  if (Param* p = findParam(name)) return *p;
  throw Error(Error::BadValue, QStringLiteral("Parameter '%1' not found").arg(name));
}

Params Query::boundParams() const {
  Params out;
  for (const auto& p : params_) out[p.name()] = p.boundValue();
  return out;
}

void Query::open() {
  close();
  Connection& c = database_.connection();
  const QString text = sqlText();
  if (isAnonymousBlock(text)) throw Error(Error::BadValue, QStringLiteral("a block returns no rows: use execSql"));
  result_ = c.select(text, boundParams());
  active_ = true;
  row_ = 0;
  bof_ = true;
  rowsAffected_ = 0;
}

void Query::execSql() {
  close();
  rowsAffected_ = database_.connection().execute(sqlText(), boundParams());
}

void Query::close() {
  active_ = false;
  result_ = Rows();
  row_ = 0;
  bof_ = true;
}

bool Query::eof() const { return !active_ || row_ >= recordCount(); }

void Query::first() { row_ = 0; bof_ = true; }
void Query::next() {
  if (row_ < recordCount()) ++row_;
  bof_ = false;
}
void Query::prior() {
  if (row_ > 0) --row_;
  bof_ = row_ == 0;
}
void Query::last() { row_ = std::max(0, recordCount() - 1); bof_ = recordCount() <= 1; }
void Query::moveTo(int row) { row_ = std::clamp(row, 0, std::max(0, recordCount())); bof_ = row_ == 0; }

bool Query::locate(const QString& column, const QVariant& value) {
  const int c = result_.columnIndex(column);
  if (c < 0) return false;
  for (int r = 0; r < recordCount(); ++r) {
    const QVariant& v = result_.rows[r][c];
    const bool equal = (isNull(v) && isNull(value)) ||
                       (!isNull(v) && !isNull(value) &&
                        ((v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
                             ? toText(v) == toText(value)
                             : toFloat(v) == toFloat(value)));
    if (equal) {
      row_ = r;
      return true;
    }
  }
  return false;
}

void Query::insertLocalRow(int row, const QVariantMap& values) {
  if (!active_) throw Error(Error::BadValue, QStringLiteral("a row can only be posted into an open query"));
  std::vector<QVariant> linha(result_.columns.size());
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    const int c = result_.columnIndex(it.key());
    if (c < 0) throw Error(Error::BadValue, QStringLiteral("Field '%1' not found").arg(it.key()));
    linha[c] = it.value();
  }
  row_ = std::clamp(row, 0, recordCount());
  result_.rows.insert(result_.rows.begin() + row_, std::move(linha));
  bof_ = row_ == 0;
}

bool Query::hasField(const QString& name) const { return result_.columnIndex(name) >= 0; }

Field Query::fieldByName(const QString& name) const {
  const int c = result_.columnIndex(name);
  if (c < 0) throw Error(Error::BadValue, QStringLiteral("Field '%1' not found").arg(name));
  return field(c);
}

Field Query::field(int index) const {
  if (index < 0 || index >= static_cast<int>(result_.columns.size()))
    throw Error(Error::BadValue, QStringLiteral("Field index %1 out of range").arg(index));
  const QVariant* v = (active_ && row_ < recordCount()) ? &result_.rows[row_][index] : nullptr;
  return Field(&result_.columns[index], v);
}

}  // namespace db
