#include "platform/db/connection.h"

#include "platform/db/backend.h"
#include "platform/db/block_runner.h"
#include "platform/db/commit_outcome.h"
#include "platform/db/credentials.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/statement_count.h"
#include "platform/db/stored_units.h"

#include <algorithm>
#include <atomic>

namespace db {

namespace {
std::atomic<quint64> statementCount{0};
std::atomic<StatementWatcher> statementWatcher{nullptr};

void countStatement(const QString& sql) {
  statementCount.fetch_add(1, std::memory_order_relaxed);
  if (const StatementWatcher w = statementWatcher.load(std::memory_order_relaxed)) w(sql);
}
std::atomic<long long> commitOutcomeWaitMs{10000};
}  // namespace

void setCommitOutcomeWait(std::chrono::milliseconds wait) { commitOutcomeWaitMs = std::max<long long>(0, wait.count()); }
std::chrono::milliseconds commitOutcomeWait() { return std::chrono::milliseconds(commitOutcomeWaitMs.load()); }

quint64 statementsSent() { return statementCount.load(std::memory_order_relaxed); }

void watchStatements(StatementWatcher watcher) { statementWatcher.store(watcher); }

Connection::Connection(std::shared_ptr<PlantFile> plant, QString user, qint64 userId)
    : plant_(std::move(plant)), user_(std::move(user)), userId_(userId) {
  backend_ = plant_->isServer() ? makeServerBackend(*this) : makeSqliteBackend(*this);
}

Connection::~Connection() = default;

sqlite3* Connection::handle() const { return backend_->sqliteHandle(); }

Rows Connection::select(const QString& sql, const Params& params) {
  countStatement(sql);
  return backend_->select(sql, params);
}

QVariant Connection::selectValue(const QString& sql, const Params& params) {
  const Rows r = select(sql, params);
  if (r.rows.empty() || r.columns.empty()) return QVariant();
  return r.rows.front().front();
}

int Connection::execute(const QString& sql, const Params& params) {
  countStatement(sql);
  if (isAnonymousBlock(sql)) return runBlock(*this, sql, params);
  if (isSetRoleStatement(sql)) {
    setRole(*this, sql);
    return 0;
  }
  return backend_->execute(sql, params);
}

void Connection::execNative(const QString& sql) { backend_->execNative(sql); }

void Connection::begin() { backend_->begin(); }
void Connection::commit() { backend_->commit(); }
void Connection::rollback() { backend_->rollback(); }
bool Connection::inTransaction() const { return backend_->inTransaction(); }
bool Connection::inWriteTransaction() const { return backend_->inWriteTransaction(); }
TransactionOutcome transactionOutcome(Connection& c, const QString& transactionId) {
  return c.backend().transactionOutcome(transactionId);
}
Backend& Connection::backend() const { return *backend_; }
bool Connection::isServer() const { return plant_->isServer(); }

QVariant Connection::packageVariable(const QString& qualifiedName) const {
  const QString key = qualifiedName.toUpper();
  auto it = packageVariables_.find(key);
  if (it != packageVariables_.end()) return it->second;
  if (!StoredUnits::instance().isPackageVariable(key))
    throw Error(Error::NoSuchUnit, QStringLiteral("package variable %1 is not installed").arg(key));
  return StoredUnits::instance().packageVariableInitial(key);
}

void Connection::setPackageVariable(const QString& qualifiedName, const QVariant& value) {
  const QString key = qualifiedName.toUpper();
  if (!StoredUnits::instance().isPackageVariable(key))
    throw Error(Error::NoSuchUnit, QStringLiteral("package variable %1 is not installed").arg(key));
  packageVariables_[key] = value;
  backend_->packageVariableChanged(key, value);
}

}  // namespace db
