#pragma once
// Registry of stored units (functions and procedures of the ERP's packages) and package
// variables. Units are installed by whoever plays the database server (the ERP stand-in) and are
// process-wide; they are called from SQL (functions) and from anonymous blocks (both kinds).
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <atomic>
#include <mutex>
#include <vector>

namespace db {

class Connection;

// What a unit sees when it runs: the connection it was called on (statements it runs are part of
// the caller's transaction) and its arguments.
struct UnitCall {
  Connection& connection;
  std::vector<QVariant> args;
  const QVariant& arg(size_t i) const;   // a missing argument reads as null
};

using UnitBody = std::function<QVariant(UnitCall&)>;

class StoredUnits {
 public:
  enum class Kind { Function, Procedure };
  struct Unit {
    QString name;   // qualified, upper case: "ZENTA.PKG_ZENTA.GET_EMPRESA"
    Kind kind;
    UnitBody body;
  };

  static StoredUnits& instance();

  void addFunction(const QString& qualifiedName, UnitBody body);
  void addProcedure(const QString& qualifiedName, UnitBody body);
  // A package variable with its initial value; each connection starts with that value.
  void addPackageVariable(const QString& qualifiedName, const QVariant& initial);

  const Unit* find(const QString& qualifiedName) const;
  bool isPackageVariable(const QString& qualifiedName) const;
  QVariant packageVariableInitial(const QString& qualifiedName) const;
  std::vector<Unit> functions() const;
  bool knows(const QString& qualifiedName) const;   // unit or package variable
  std::vector<QString> packageVariables() const;
  std::vector<Unit> units() const;   // functions and procedures
  // Grows whenever a unit or variable is added; connections re-register when it changed.
  quint64 generation() const { return generation_.load(); }

  // The SQL name under which a function unit is registered on every connection.
  static QString sqlFunctionName(const QString& qualifiedName);

 private:
  mutable std::mutex mutex_;
  std::map<QString, Unit> units_;
  std::map<QString, QVariant> variables_;
  std::atomic<quint64> generation_{1};
};

}  // namespace db
