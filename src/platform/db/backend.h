#pragma once
// The engine behind a connection. A Connection keeps what belongs to the session (its user, its
// package variables) and hands statements and transactions to its backend: SQLite for a plant
// file, PostgreSQL for a plant on a server. Another engine is another implementation of this
// class; nothing above the layer sees which one runs.
#include "platform/db/commit_outcome.h"
#include "platform/db/connection.h"

#include <QString>

namespace db {

class Backend {
 public:
  virtual ~Backend() = default;

  // One Oracle-dialect statement (never an anonymous block), rewritten for the engine.
  virtual Rows select(const QString& oracleSql, const Params& params) = 0;
  virtual int execute(const QString& oracleSql, const Params& params) = 0;
  // The engine's own SQL, no rewriting.
  virtual void execNative(const QString& nativeSql) = 0;

  virtual void begin() = 0;   // throws when a transaction is active
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;
  virtual bool inWriteTransaction() const = 0;
  // The fate of a transaction named by CommitOutcomeUnknown; an engine whose commits are always
  // known never names one.
  virtual TransactionOutcome transactionOutcome(const QString& transactionId) {
    (void)transactionId;
    return TransactionOutcome::Unknown;
  }

  virtual void savepoint(const QString& name) { execNative(QStringLiteral("SAVEPOINT ") + name); }
  virtual void releaseSavepoint(const QString& name) { execNative(QStringLiteral("RELEASE SAVEPOINT ") + name); }
  virtual void rollbackToSavepoint(const QString& name) {
    execNative(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    execNative(QStringLiteral("RELEASE SAVEPOINT ") + name);
  }

  // A package variable of the session changed (a server's triggers read them).
  virtual void packageVariableChanged(const QString& qualifiedName, const QVariant& value) {}
  // Called when stored units were added to the process after the connection opened.
  virtual void unitsChanged() {}
  virtual struct sqlite3* sqliteHandle() const { return nullptr; }
};

// True for a server address: a "postgresql://" or "postgres://" URL, or a libpq keyword string
// ("host=... dbname=..."). Anything else is the path of a plant file.
bool isServerAddress(const QString& address);

std::unique_ptr<Backend> makeSqliteBackend(Connection& connection);
// On a plant file, makes `table` (or every table) store its numbers rounded to the scale their
// columns declare, as NUMBER(p,s) does; safe to run again. Tables made through a connection get
// it when they are made; a plant file made before needs keepDeclaredScales once.
void keepDeclaredScale(sqlite3* db, const QString& table);
void keepDeclaredScales(sqlite3* db);
std::unique_ptr<Backend> makeServerBackend(Connection& connection);

}  // namespace db

namespace db {
// The native text that installs on a server database what every plant needs there: the engine
// tables, the ERP's schemas and the dialect's server-side functions. Safe to run again; the plant
// tools run it inside a transaction of theirs.
QString serverEngineScript();
}  // namespace db
