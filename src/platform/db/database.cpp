#include "platform/db/database.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/session.h"

#include <map>
#include <mutex>

namespace db {

namespace {
std::mutex aliasMutex;
std::map<QString, QString>& aliases() {
  static std::map<QString, QString> m;
  return m;
}
void bindAlias(const QString& alias, const QString& path) {
  std::lock_guard lock(aliasMutex);
  aliases()[alias.toUpper()] = path;
}
}  // namespace

QString Database::aliasPath(const QString& aliasName) {
  std::lock_guard lock(aliasMutex);
  auto it = aliases().find(aliasName.toUpper());
  return it == aliases().end() ? QString() : it->second;
}

Database::Database(QString databaseName, QString aliasName)
    : databaseName_(std::move(databaseName)), aliasName_(std::move(aliasName)) {}

Database::~Database() {
  closeDatasets();
}

QString Database::param(const QString& name) const {
  for (const auto& line : params_) {
    const int eq = line.indexOf('=');
    if (eq < 0) continue;
    if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return QString();
}

bool Database::hasParam(const QString& name) const {
  for (const auto& line : params_) {
    const int eq = line.indexOf('=');
    if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void Database::setParam(const QString& name, const QString& value) {
  for (auto& line : params_) {
    const int eq = line.indexOf('=');
    if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
      line = name + '=' + value;
      return;
    }
  }
  params_ << name + '=' + value;
}

void Database::attachHandle(void* handle) {
  Session* s = Session::fromHandle(handle);
  close();
  session_ = s;
  bindAlias(aliasName_, s->path());
}

void Database::detachHandle() {
  if (!owned_) session_ = nullptr;
}

void* Database::handle() const { return session_ ? session_->handle() : nullptr; }

void Database::open() {
  if (session_) return;
  QString path = param(QStringLiteral("SERVER NAME"));
  if (path.isEmpty()) path = aliasPath(aliasName_);
  if (path.isEmpty())
    throw Error(Error::NotConnected, QStringLiteral("no plant database is known for alias %1").arg(aliasName_));
  QString user = param(QStringLiteral("USER NAME"));
  if (user.isEmpty()) user = param(QStringLiteral("USERNAME"));
  const QString password = param(QStringLiteral("PASSWORD"));
  owned_ = Session::login(path, user, password);
  session_ = owned_.get();
  bindAlias(aliasName_, session_->path());
  if (afterConnect) {
    try {
      afterConnect(*this);
    } catch (...) {
      close();
      throw;
    }
  }
}

void Database::close() {
  closeDatasets();
  session_ = nullptr;
  owned_.reset();
}

Session& Database::session() const {
  if (!session_)
    throw Error(Error::NotConnected, QStringLiteral("database %1 is not connected").arg(databaseName_));
  return *session_;
}

Connection& Database::connection() const { return session().connection(); }

void Database::startTransaction() { connection().begin(); }
void Database::commit() { connection().commit(); }
void Database::rollback() { connection().rollback(); }
bool Database::inTransaction() const { return session_ && session_->connection().inTransaction(); }

void Database::registerDataset(Query* q) {
  std::lock_guard lock(datasetsMutex_);
  datasets_.insert(q);
}
void Database::unregisterDataset(Query* q) {
  std::lock_guard lock(datasetsMutex_);
  datasets_.erase(q);
}

void Database::closeDatasets() {
  std::set<Query*> copy;
  {
    std::lock_guard lock(datasetsMutex_);
    copy = datasets_;
  }
  for (Query* q : copy) q->close();
}

}  // namespace db
