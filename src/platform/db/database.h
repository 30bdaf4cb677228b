#pragma once
// The database component of the forms (the BDE TDatabase of the original client): a named
// component with an alias and a parameter list ("NAME=VALUE" lines) that is either attached to
// a session handle given by the host or opens a session of its own from its parameters.
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace db {

class Session;
class Query;

class Database {
 public:
  explicit Database(QString databaseName, QString aliasName = QStringLiteral("Data_Base"));
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& databaseName() const { return databaseName_; }
  const QString& aliasName() const { return aliasName_; }

  // Parameter list. Names compare without regard to case.
  QStringList params() const { return params_; }
  void setParams(const QStringList& lines) { params_ = lines; }
  void clearParams() { params_.clear(); }
  QString param(const QString& name) const;          // empty when absent
  bool hasParam(const QString& name) const;
  void setParam(const QString& name, const QString& value);

  // Attaching a handle binds this component to the host's session; it does not run afterConnect.
  void attachHandle(void* handle);                    // throws Error(SessionMismatch)
  void detachHandle();
  void* handle() const;

  // Opens a session of its own from the parameters: "SERVER NAME" (the plant file; when absent,
  // the file of the alias's bound component), "USER NAME" or "USERNAME", "PASSWORD".
  // Runs afterConnect on success. Throws Error(BadCredentials) on a mismatch.
  void open();
  void close();
  bool connected() const { return session_ != nullptr; }
  std::function<void(Database&)> afterConnect;

  Session& session() const;                           // throws Error(NotConnected)
  Connection& connection() const;                     // this thread's connection

  void startTransaction();
  void commit();
  void rollback();
  bool inTransaction() const;

  // Datasets attached to this component, closed by closeDatasets(). Queries are created on any
  // thread (a label job runs its own), so the register is guarded.
  void registerDataset(Query* q);
  void unregisterDataset(Query* q);
  void closeDatasets();

  // The plant file bound to an alias by the last component that connected under it.
  static QString aliasPath(const QString& aliasName);

 private:
  QString databaseName_;
  QString aliasName_;
  QStringList params_;
  Session* session_ = nullptr;              // attached (not owned) or owned_
  std::unique_ptr<Session> owned_;
  std::mutex datasetsMutex_;
  std::set<Query*> datasets_;
};

}  // namespace db
