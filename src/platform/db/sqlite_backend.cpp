#include "platform/db/backend.h"

#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/oracle_functions.h"
#include "platform/db/plant_file.h"
#include "platform/db/statement.h"
#include "platform/db/stored_units.h"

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

}  // namespace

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
    return st->changes();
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
