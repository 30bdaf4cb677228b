/*
 * Keeps one process-wide registry of callable units and package variables behind a mutex, keyed by
 * upper-cased name so that lookups ignore case. Adding an entry replaces one of the same name in
 * its map and raises the generation, by which connections notice that they must register again.
 * Lists are returned as copies, so callers walk them without holding the lock.
 */
#include "platform/db/stored_units.h"

namespace db {

const QVariant& UnitCall::arg(size_t i) const {
  // Static because a reference to it is returned and must outlive the call.
  static const QVariant null;
  return i < args.size() ? args[i] : null;
}

StoredUnits& StoredUnits::instance() {
  static StoredUnits units;
  return units;
}

// Functions and procedures share one map, so a name is either one or the other and the last
// addition wins.
void StoredUnits::addFunction(const QString& name, UnitBody body) {
  std::lock_guard lock(mutex_);
  units_[name.toUpper()] = Unit{name.toUpper(), Kind::Function, std::move(body)};
  ++generation_;
}

void StoredUnits::addProcedure(const QString& name, UnitBody body) {
  std::lock_guard lock(mutex_);
  units_[name.toUpper()] = Unit{name.toUpper(), Kind::Procedure, std::move(body)};
  ++generation_;
}

void StoredUnits::addPackageVariable(const QString& name, const QVariant& initial) {
  std::lock_guard lock(mutex_);
  variables_[name.toUpper()] = initial;
  ++generation_;
}

// The pointer is used after the lock is released. Map nodes don't move when other units are added,
// so it stays valid, but adding the same name again overwrites the unit it points to.
const StoredUnits::Unit* StoredUnits::find(const QString& name) const {
  std::lock_guard lock(mutex_);
  auto it = units_.find(name.toUpper());
  return it == units_.end() ? nullptr : &it->second;
}

bool StoredUnits::isPackageVariable(const QString& name) const {
  std::lock_guard lock(mutex_);
  return variables_.count(name.toUpper()) > 0;
}

// Null for an unknown name as well as for a null initial value; isPackageVariable() tells them
// apart.
QVariant StoredUnits::packageVariableInitial(const QString& name) const {
  std::lock_guard lock(mutex_);
  auto it = variables_.find(name.toUpper());
  return it == variables_.end() ? QVariant() : it->second;
}

std::vector<StoredUnits::Unit> StoredUnits::functions() const {
  std::lock_guard lock(mutex_);
  std::vector<Unit> out;
  for (const auto& [name, unit] : units_)
    if (unit.kind == Kind::Function) out.push_back(unit);
  return out;
}

std::vector<StoredUnits::Unit> StoredUnits::units() const {
  std::lock_guard lock(mutex_);
  std::vector<Unit> out;
  for (const auto& [name, unit] : units_) out.push_back(unit);
  return out;
}

std::vector<QString> StoredUnits::packageVariables() const {
  std::lock_guard lock(mutex_);
  std::vector<QString> out;
  for (const auto& [name, v] : variables_) out.push_back(name);
  return out;
}

bool StoredUnits::knows(const QString& name) const {
  std::lock_guard lock(mutex_);
  const QString key = name.toUpper();
  return units_.count(key) > 0 || variables_.count(key) > 0;
}

// A dot can't be part of a plain SQL function name, so ZENTA.PKG_ZENTA.GET_EMPRESA becomes
// ZENTA__PKG_ZENTA__GET_EMPRESA.
QString StoredUnits::sqlFunctionName(const QString& qualifiedName) {
  QString n = qualifiedName.toUpper();
  n.replace('.', QStringLiteral("__"));
  return n;
}

}  // namespace db
