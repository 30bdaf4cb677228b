#include "platform/db/backend.h"

#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/oracle_functions.h"
#include "platform/db/plant_file.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/statement.h"
#include "platform/db/stored_units.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <sqlite3.h>

namespace db {

namespace {

QVariant fromSqlite(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
  }
}

void toSqlite(sqlite3_context* ctx, const QVariant& v) {
  if (isNull(v)) return sqlite3_result_null(ctx);
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return sqlite3_result_int64(ctx, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_result_double(ctx, v.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
      const QByteArray t = dateTimeToStorage(toDateTime(v)).toUtf8();
      return sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return sqlite3_result_blob(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    default: {
      const QByteArray t = v.toString().toUtf8();
      if (t.isEmpty()) return sqlite3_result_null(ctx);
      return sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
  }
}

void resultError(sqlite3_context* ctx, const QString& message) {
  const QByteArray m = message.toUtf8();
  sqlite3_result_error(ctx, m.constData(), m.size());
}

struct UnitBinding {
  Connection* connection;
  QString name;
};

void callUnit(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* b = static_cast<UnitBinding*>(sqlite3_user_data(ctx));
  const auto* unit = StoredUnits::instance().find(b->name);
  if (!unit) return resultError(ctx, QStringLiteral("stored unit %1 is not installed").arg(b->name));
  UnitCall call{*b->connection, {}};
  for (int i = 0; i < argc; ++i) call.args.push_back(fromSqlite(argv[i]));
  try {
    toSqlite(ctx, unit->body(call));
  } catch (const std::exception& e) {
    resultError(ctx, QString::fromUtf8(e.what()));
  }
}

void readPackageVariable(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* b = static_cast<UnitBinding*>(sqlite3_user_data(ctx));
  try {
    toSqlite(ctx, b->connection->packageVariable(b->name));
  } catch (const std::exception& e) {
    resultError(ctx, QString::fromUtf8(e.what()));
  }
}

void destroyBinding(void* p) { delete static_cast<UnitBinding*>(p); }

std::optional<OraDate> dateValue(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  return oraDateFromStorage(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
}

void resultDate(sqlite3_context* ctx, const OraDate& d) {
  const QByteArray t = oraDateToStorage(d).toUtf8();
  sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
}

// Oracle's + and - on dates: date + days, date - days, date - date (days). Numbers add and
// subtract as numbers; a NULL operand gives NULL.
void dateArithmetic(sqlite3_context* ctx, sqlite3_value** argv, bool minus) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const auto a = dateValue(argv[0]);
  const auto b = dateValue(argv[1]);
  try {
    if (a && b) {
      if (!minus) return resultError(ctx, QStringLiteral("ORA-00975: date + date not allowed"));
      return sqlite3_result_double(ctx, oraDaysBetween(*a, *b));
    }
    if (a) return resultDate(ctx, oraAddDays(*a, minus ? -sqlite3_value_double(argv[1]) : sqlite3_value_double(argv[1])));
    if (b) {
      if (minus) return resultError(ctx, QStringLiteral("ORA-00932: inconsistent datatypes: a number minus a date"));
      return resultDate(ctx, oraAddDays(*b, sqlite3_value_double(argv[0])));
    }
  } catch (const std::exception& e) {
    return resultError(ctx, QString::fromUtf8(e.what()));
  }
  const int ta = sqlite3_value_numeric_type(argv[0]);
  const int tb = sqlite3_value_numeric_type(argv[1]);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
    const sqlite3_int64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
    return sqlite3_result_int64(ctx, minus ? x - y : x + y);
  }
  const double x = sqlite3_value_double(argv[0]), y = sqlite3_value_double(argv[1]);
  sqlite3_result_double(ctx, minus ? x - y : x + y);
}

// ---- SUM of decimal numbers

// Oracle adds NUMBERs as decimals: three tares of 0.072 make 0.216. Doubles added one by one
// make 0.21599999999999997. This SUM adds with a compensation term (Neumaier), whole numbers
// exactly, and gives a sum with a fraction to the 15 significant digits a double holds for sure
// (DBL_DIG): the decimal the numbers added mean, without the binary tail. Also a window function.
struct DecimalSum {
  sqlite3_int64 whole;
  double sum, compensation;
  sqlite3_int64 count;   // values that were not NULL
  int fraction;          // a number with a fraction (or a text) was added
  void add(double x) {
    const double t = sum + x;
    compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
  }
};

void decimalSumStep(sqlite3_context* ctx, sqlite3_value* v, int sign) {
  auto* a = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));   // zero-filled
  if (!a) return sqlite3_result_error_nomem(ctx);
  const int type = sqlite3_value_numeric_type(v);
  if (type == SQLITE_NULL) return;
  a->count += sign;
  if (type == SQLITE_INTEGER) {
    const sqlite3_int64 x = sqlite3_value_int64(v);
    sqlite3_int64 r = 0;
    if (!(sign > 0 ? __builtin_add_overflow(a->whole, x, &r) : __builtin_sub_overflow(a->whole, x, &r))) {
      a->whole = r;
      return;
    }
    a->fraction = 1;   // beyond 64 bits: a double from here on
  }
  if (type != SQLITE_INTEGER) a->fraction = 1;
  a->add(sign * sqlite3_value_double(v));
}

void decimalSumResult(sqlite3_context* ctx) {
  auto* a = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, 0));
  if (!a || a->count == 0) return sqlite3_result_null(ctx);
  if (!a->fraction) return sqlite3_result_int64(ctx, a->whole);
  DecimalSum total = *a;
  total.add(static_cast<double>(a->whole));
  const double exact = total.sum + total.compensation;
  if (!std::isfinite(exact) || exact == 0) return sqlite3_result_double(ctx, exact);
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", exact);
  sqlite3_result_double(ctx, std::strtod(text, nullptr));
}

// ---- Numbers kept with the scale of their column

// The table a CREATE TABLE or ALTER TABLE statement makes or changes; empty for any other
// statement and for temporary tables (they live and die with the session).
QString tableOfDdl(const QString& sql) {
  const auto t = tokenize(sql);
  int i = nextSignificant(t, 0);
  if (i < 0) return {};
  const bool create = t[i].is("CREATE");
  if (!create && !t[i].is("ALTER")) return {};
  i = nextSignificant(t, i + 1);
  if (i < 0 || !t[i].is("TABLE")) return {};
  i = nextSignificant(t, i + 1);
  if (create && i >= 0 && t[i].is("IF")) {
    for (int k = 0; k < 2 && i >= 0; ++k) i = nextSignificant(t, i + 1);   // NOT EXISTS
    if (i >= 0) i = nextSignificant(t, i + 1);
  }
  auto name = [&](int at) {
    QString n = t[at].text;
    if (t[at].kind == Token::QuotedIdent) n = n.mid(1, n.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return n;
  };
  if (i < 0 || (t[i].kind != Token::Ident && t[i].kind != Token::QuotedIdent)) return {};
  QString table = name(i);
  const int dot = nextSignificant(t, i + 1);
  if (dot >= 0 && t[dot].isPunct(".")) {   // schema.table: only the main database holds plant tables
    const int n = nextSignificant(t, dot + 1);
    if (n < 0 || table.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0) return {};
    table = name(n);
  }
  return table;
}

QString quotedName(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

void execOrThrow(sqlite3* db, const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    throw Error(sqlite3_extended_errcode(db), msg);
  }
}

}  // namespace

// Oracle stores a number in a NUMBER(p,s) column rounded to s decimal places (NUMBER(p): to a
// whole number), so a tare computed as 0.0720000000000001 is kept as 0.072; SQLite keeps any
// number as it is given. Two triggers of the table round, right after a row is written, every
// number with more decimals than its column declares (ROUND is the dialect's: half away from
// zero on the decimal value). Rows written with clean numbers only cost the check.
void keepDeclaredScale(sqlite3* db, const QString& table) {
  static const QRegularExpression scaled(
      QStringLiteral("^\\s*(?:NUMBER|NUMERIC|DECIMAL)\\s*\\(\\s*\\d+\\s*(?:,\\s*(-?\\d+)\\s*)?\\)\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<std::pair<QString, int>> columns;
  {
    sqlite3_stmt* info = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA main.table_info(%1)").arg(quotedName(table)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &info, nullptr) != SQLITE_OK)
      throw Error(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(info) == SQLITE_ROW) {
      const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
      const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2)));
      const auto m = scaled.match(type);
      if (m.hasMatch()) columns.emplace_back(column, m.captured(1).isEmpty() ? 0 : m.captured(1).toInt());
    }
    sqlite3_finalize(info);
  }
  const QString insertTrigger = quotedName(QStringLiteral("plantdb_scale_insert_") + table);
  const QString updateTrigger = quotedName(QStringLiteral("plantdb_scale_update_") + table);
  execOrThrow(db, QStringLiteral("DROP TRIGGER IF EXISTS main.%1; DROP TRIGGER IF EXISTS main.%2").arg(insertTrigger, updateTrigger));
  if (columns.empty()) return;
  QStringList tails, rounded, names;
  for (const auto& [column, scale] : columns) {
    const QString c = quotedName(column);
    tails << QStringLiteral("(typeof(NEW.%1) = 'real' AND NEW.%1 <> ROUND(NEW.%1, %2))").arg(c).arg(scale);
    rounded << QStringLiteral("%1 = CASE WHEN typeof(%1) = 'real' THEN ROUND(%1, %2) ELSE %1 END").arg(c).arg(scale);
    names << c;
  }
  const QString body = QStringLiteral("FOR EACH ROW WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid = NEW.rowid; END")
                           .arg(tails.join(QStringLiteral(" OR ")), quotedName(table), rounded.join(QStringLiteral(", ")));
  execOrThrow(db, QStringLiteral("CREATE TRIGGER main.%1 AFTER INSERT ON %2 %3").arg(insertTrigger, quotedName(table), body));
  execOrThrow(db, QStringLiteral("CREATE TRIGGER main.%1 AFTER UPDATE OF %2 ON %3 %4")
                      .arg(updateTrigger, names.join(QStringLiteral(", ")), quotedName(table), body));
}

void keepDeclaredScales(sqlite3* db) {
  QStringList tables;
  sqlite3_stmt* list = nullptr;
  const char* sql = "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  if (sqlite3_prepare_v2(db, sql, -1, &list, nullptr) != SQLITE_OK)
    throw Error(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
  while (sqlite3_step(list) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  sqlite3_finalize(list);
  for (const QString& table : tables) keepDeclaredScale(db, table);
}

// A plant file: one native SQLite connection with the Oracle dialect, the function pack and the
// stored units registered on it.
class SqliteBackend final : public Backend {
 public:
  explicit SqliteBackend(Connection& c) : c_(c) {
    db_ = PlantFile::openNative(c.plant().path(), false);
    registerFunctions();
  }
  ~SqliteBackend() override {
    cache_.clear();
    if (db_) sqlite3_close_v2(db_);
  }

  Rows select(const QString& sql, const Params& params) override {
    registerUnits();
    Lease st(*this, sql);
    st->bindAll(params);
    return st->fetchAll();
  }

  int execute(const QString& sql, const Params& params) override {
    registerUnits();
    Lease st(*this, sql);
    st->bindAll(params);
    while (st->step()) {
    }
    const int changed = st->changes();
    // A table made or changed keeps its numbers with their columns' scale from now on.
    if (sql.contains(QLatin1String("TABLE"), Qt::CaseInsensitive))
      if (const QString table = tableOfDdl(st->sql()); !table.isEmpty()) keepDeclaredScale(db_, table);
    return changed;
  }

  void execNative(const QString& sql) override {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
      const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
      sqlite3_free(err);
      throw Error(sqlite3_extended_errcode(db_), msg);
    }
  }

  void begin() override {
    if (inTransaction()) throw Error(SQLITE_ERROR, QStringLiteral("a transaction is already active"));
    // IMMEDIATE takes the write lock now, so a transaction never fails half-way for a stale
    // snapshot; another writer makes it wait up to the busy timeout.
    execNative(QStringLiteral("BEGIN IMMEDIATE"));
  }
  void commit() override {
    if (inTransaction()) execNative(QStringLiteral("COMMIT"));
  }
  void rollback() override {
    if (inTransaction()) execNative(QStringLiteral("ROLLBACK"));
  }
  bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
  bool inWriteTransaction() const override { return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE; }
  void savepoint(const QString& name) override { execNative(QStringLiteral("SAVEPOINT ") + name); }
  void releaseSavepoint(const QString& name) override { execNative(QStringLiteral("RELEASE ") + name); }
  void rollbackToSavepoint(const QString& name) override {
    execNative(QStringLiteral("ROLLBACK TO ") + name);
    execNative(QStringLiteral("RELEASE ") + name);
  }
  void unitsChanged() override { registerUnits(); }
  sqlite3* sqliteHandle() const override { return db_; }

 private:
  // Statements are rewritten and prepared once per connection and text, and kept. A statement
  // in use (a stored unit may run the same text while its caller steps) is not shared: the
  // second user gets a statement of its own.
  struct Cached {
    std::unique_ptr<Statement> statement;
    bool busy = false;
  };
  class Lease {
   public:
    Lease(SqliteBackend& b, const QString& sql) {
      auto it = b.cache_.find(sql);
      if (it != b.cache_.end() && !it->second.busy) {
        cached_ = &it->second;
        cached_->busy = true;
        st_ = cached_->statement.get();
        return;
      }
      auto fresh = prepare(b.c_, sql);
      if (it == b.cache_.end() && b.cache_.size() < kCacheSize) {
        cached_ = &b.cache_.emplace(sql, Cached{std::move(fresh), true}).first->second;
        st_ = cached_->statement.get();
      } else {
        own_ = std::move(fresh);
        st_ = own_.get();
      }
    }
    ~Lease() {
      if (!cached_) return;
      st_->reset();
      st_->clearBindings();
      cached_->busy = false;
    }
    Statement* operator->() { return st_; }

   private:
    static std::unique_ptr<Statement> prepare(Connection& c, const QString& sql) {
      auto st = std::make_unique<Statement>(c, rewriteStatement(sql).sql);
      if (st->hasMoreStatements())
        throw Error(Error::Unsupported, QStringLiteral("Unsupported SQL construct: several statements in one text"));
      return st;
    }
    Cached* cached_ = nullptr;
    std::unique_ptr<Statement> own_;
    Statement* st_ = nullptr;
  };
  static constexpr size_t kCacheSize = 512;

  void registerFunctions();
  void registerUnits();

  Connection& c_;
  sqlite3* db_ = nullptr;
  std::map<QString, qint64> currentValues_;   // CURRVAL of the sequences drawn in this session
  std::unordered_map<QString, Cached> cache_;
  quint64 unitsGeneration_ = 0;
};

void SqliteBackend::registerFunctions() {
  const int utf8 = SQLITE_UTF8;
  sqlite3_create_function_v2(
      db_, "SYSDATE", 0, utf8, &c_,
      [](sqlite3_context* ctx, int, sqlite3_value**) {
        auto* self = static_cast<Connection*>(sqlite3_user_data(ctx));
        const QByteArray t = dateTimeToStorage(self->plant().clock().now()).toUtf8();
        sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
      },
      nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(
      db_, "ORACLE_USER", 0, utf8 | SQLITE_DETERMINISTIC, &c_,
      [](sqlite3_context* ctx, int, sqlite3_value**) {
        auto* self = static_cast<Connection*>(sqlite3_user_data(ctx));
        toSqlite(ctx, self->user());
      },
      nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(
      db_, "NEXTVAL", 1, utf8, this,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        auto* self = static_cast<SqliteBackend*>(sqlite3_user_data(ctx));
        const QString name = fromSqlite(argv[0]).toString().toUpper();
        try {
          const qint64 v = self->c_.plant().nextValue(self->c_, name);
          self->currentValues_[name] = v;
          sqlite3_result_int64(ctx, v);
        } catch (const std::exception& e) {
          resultError(ctx, QString::fromUtf8(e.what()));
        }
      },
      nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(
      db_, "CURRVAL", 1, utf8, this,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        auto* self = static_cast<SqliteBackend*>(sqlite3_user_data(ctx));
        const QString name = fromSqlite(argv[0]).toString().toUpper();
        auto it = self->currentValues_.find(name);
        if (it == self->currentValues_.end())
          return resultError(ctx, QStringLiteral("sequence %1.CURRVAL is not yet defined in this session").arg(name));
        sqlite3_result_int64(ctx, it->second);
      },
      nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(
      db_, "ORA_MINUS", 2, utf8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) { dateArithmetic(ctx, argv, true); }, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(
      db_, "ORA_PLUS", 2, utf8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) { dateArithmetic(ctx, argv, false); }, nullptr, nullptr, nullptr);
  sqlite3_create_window_function(
      db_, "SUM", 1, utf8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) { decimalSumStep(ctx, argv[0], 1); }, decimalSumResult,
      decimalSumResult, [](sqlite3_context* ctx, int, sqlite3_value** argv) { decimalSumStep(ctx, argv[0], -1); }, nullptr);
  // Oracle's LIKE tells capitals from small letters.
  execNative(QStringLiteral("PRAGMA case_sensitive_like=ON"));
  registerOracleFunctions(db_, [plant = c_.plantShared()] { return plant->clock().now(); });
  registerUnits();
}

void SqliteBackend::registerUnits() {
  auto& units = StoredUnits::instance();
  const quint64 generation = units.generation();
  if (generation == unitsGeneration_) return;
  unitsGeneration_ = generation;
  for (const auto& unit : units.functions()) {
    const QByteArray name = StoredUnits::sqlFunctionName(unit.name).toUtf8();
    sqlite3_create_function_v2(db_, name.constData(), -1, SQLITE_UTF8, new UnitBinding{&c_, unit.name}, callUnit,
                               nullptr, nullptr, destroyBinding);
  }
  for (const auto& var : units.packageVariables()) {
    const QByteArray name = StoredUnits::sqlFunctionName(var).toUtf8();
    sqlite3_create_function_v2(db_, name.constData(), 0, SQLITE_UTF8, new UnitBinding{&c_, var},
                               readPackageVariable, nullptr, nullptr, destroyBinding);
  }
}

std::unique_ptr<Backend> makeSqliteBackend(Connection& connection) { return std::make_unique<SqliteBackend>(connection); }

}  // namespace db
