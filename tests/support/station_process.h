#pragma once
// The library of a station process bound to a plant, as the station program sets it up: a
// trusted session of the user, the data module that the library's code reaches through
// host::DataModule_Library attached to it, and a temporary folder of its own for the label
// files. One at a time in a process (the data module is the process's). Header only: the
// programs that use it link saida_core.
#include "erp/stored_units.h"
#include "host/data_module.h"
#include "platform/db/session.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace testing_support {

class StationProcess {
 public:
  explicit StationProcess(const QString& plant, const QString& user = QStringLiteral("DEMO")) {
    if (!temp.isValid()) throw std::runtime_error("no temporary folder for the station process");
    erp::registerStoredUnits();
    qputenv("SAIDA_FOLDERS_TEMP", QFile::encodeName(temp.path() + QStringLiteral("/")));
    session = db::Session::trusted(plant, user);
    module = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = module.get();
    module->Database1.attachHandle(session->handle());
  }
  ~StationProcess() { host::DataModule_Library = nullptr; }
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  db::Connection& connection() { return session->connection(); }

  QTemporaryDir temp;
  std::unique_ptr<db::Session> session;
  std::unique_ptr<host::TDataModule_Library> module;
};

}  // namespace testing_support
