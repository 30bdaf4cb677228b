#include "test_plant.h"

#include "pg_server.h"

#include "erp/plant.h"
#include "erp/stored_units.h"
#include "platform/db/plant_file.h"

#include <QFile>
#include <mutex>
#include <stdexcept>

namespace testing_support {

namespace {

QString templatePath(bool demo) {
  static QTemporaryDir templates;
  static std::once_flag onceSchema, onceDemo;
  const QString schema = templates.path() + "/schema.plant";
  const QString withDemo = templates.path() + "/demo.plant";
  std::call_once(onceSchema, [&] { erp::createPlant(schema); });
  if (!demo) return schema;
  std::call_once(onceDemo, [&] {
    QFile::copy(schema, withDemo);
    // When the last connection closes, the log is folded into the file, so a copy carries all.
    erp::loadDemoPlant(withDemo, QString::fromLatin1(TestPlant::DemoPassword));
  });
  return withDemo;
}

// The server's template databases, made once per test program like the template files.
QString serverTemplate(bool demo) {
  if (sharedTestServer()) {
    return demo ? sharedTemplate(QStringLiteral("plant_template_demo"),
                                 [](const QString& address) {
                                   erp::createPlant(address);
                                   erp::loadDemoPlant(address, QString::fromLatin1(TestPlant::DemoPassword));
                                 })
                : sharedTemplate(QStringLiteral("plant_template_schema"),
                                 [](const QString& address) { erp::createPlant(address); });
  }
  static QString schema, withDemo;
  static std::once_flag onceSchema, onceDemo;
  std::call_once(onceSchema, [&] {
    const QString address = createTestDatabase(QStringLiteral("tpl_schema"));
    erp::createPlant(address);
    schema = address;
  });
  if (!demo) return schema;
  std::call_once(onceDemo, [&] {
    const QString address = createTestDatabase(QStringLiteral("tpl_demo"));
    erp::createPlant(address);
    erp::loadDemoPlant(address, QString::fromLatin1(TestPlant::DemoPassword));
    withDemo = address;
  });
  return withDemo;
}

}  // namespace

std::string backendName(Backend b) { return b == Backend::Server ? "Server" : "File"; }

TestPlant::TestPlant(Backend backend, bool demo) : backend_(backend) {
  erp::registerStoredUnits();
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
  if (backend == Backend::Server) {
    path_ = createTestDatabaseFrom(serverTemplate(demo));
  } else {
    path_ = dir_.path() + "/plant.db";
    if (!QFile::copy(templatePath(demo), path_)) throw std::runtime_error("cannot copy the template plant");
    QFile(path_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  session_ = db::Session::trusted(path_, demo ? QStringLiteral("DEMO") : QStringLiteral("SYSTEM"));
  database_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
  database_->attachHandle(session_->handle());
  fixClock(defaultClock());
}

TestPlant::TestPlant(const QString& serverAddress, bool demo) : backend_(Backend::Server), path_(serverAddress) {
  erp::registerStoredUnits();
  session_ = db::Session::trusted(path_, demo ? QStringLiteral("DEMO") : QStringLiteral("SYSTEM"));
  database_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
  database_->attachHandle(session_->handle());
  fixClock(defaultClock());
}

TestPlant::~TestPlant() {
  database_.reset();
  session_.reset();
}

void TestPlant::fixClock(const QDateTime& at) { session_->plant().clock().fix(at); }

}  // namespace testing_support
