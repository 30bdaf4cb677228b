// plantdb: creates and inspects plant databases: files, or databases on a PostgreSQL server (PATH is
// then a server address, postgresql://user@host:port/dbname or libpq keywords).
//
//   plantdb create PATH                     a new plant with the whole schema (refused where a plant
//                                           or any of the ERP's schemas is already)
//   plantdb upgrade ADDRESS                 brings an existing plant to this version in place
//   plantdb exists PATH                     exit status 0 when PATH holds a plant
//   plantdb demo PATH [--password PW]       the demo plant (creates the file when missing)
//   plantdb generate --boxes N PATH         a plant-scale production history for benchmarks
//   plantdb sql PATH "STATEMENT" [--param NAME=VALUE ...]
//                                           runs one statement through the Oracle dialect
//   plantdb user PATH NAME                  creates a user or sets its password
//                                           (password from PLANTDB_PASSWORD, else asked)
//   plantdb role PATH                       sets the station role's password (same sources)
//   plantdb install-station-tables PATH     adds the station's own tables to an existing plant
//   plantdb check ADDRESS [--role NAME]     holds an existing plant against the station's contract,
//                                           reading the database's own catalog (on a server the
//                                           rights of server role NAME, default the address's user):
//                                           exit status 0 only when nothing is missing
//   plantdb contract FILE [--sources DIR]   writes the station's contract (docs/plant-database-
//                                           contract.md) from the sources in DIR (default: FILE's
//                                           folder's parent), keeping FILE's hand-written column
#include "erp/history_generator.h"
#include "erp/contract.h"
#include "erp/plant.h"
#include "erp/plant_check.h"
#include "erp/stored_units.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  plantdb create PATH\n"
               "  plantdb upgrade ADDRESS\n"
               "  plantdb exists PATH\n"
               "  plantdb demo PATH [--password PW]\n"
               "  plantdb generate --boxes N PATH\n"
               "  plantdb sql PATH \"STATEMENT\" [--param NAME=VALUE ...]\n"
               "  plantdb user PATH NAME      (password from PLANTDB_PASSWORD or asked)\n"
               "  plantdb role PATH           (role password from PLANTDB_PASSWORD or asked)\n"
               "  plantdb install-station-tables PATH\n"
               "  plantdb check ADDRESS [--role NAME]\n"
               "  plantdb contract FILE [--sources DIR]\n");
  return 2;
}

QString askPassword(const char* prompt) {
  const QString fromEnv = qEnvironmentVariable("PLANTDB_PASSWORD");
  if (!fromEnv.isEmpty()) return fromEnv;
  std::fprintf(stderr, "%s", prompt);
  termios old{};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
  }
  return QString::fromStdString(line);
}

// A new password: PLANTDB_PASSWORD, else asked; at a terminal it is asked twice and must be the
// same both times (a typing slip would otherwise lock the user out). Throws on a mismatch or an
// empty password.
QString askNewPassword(const char* prompt) {
  const QString first = askPassword(prompt);
  if (first.isEmpty()) throw std::runtime_error("the password is empty: nothing was changed");
  if (qEnvironmentVariableIsEmpty("PLANTDB_PASSWORD") && isatty(STDIN_FILENO)) {
    const QString again = askPassword("again: ");
    if (again != first) throw std::runtime_error("the passwords do not match: nothing was changed");
  }
  return first;
}

QString cell(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
  if (v.typeId() == QMetaType::QDateTime) return db::dateTimeToStorage(v.toDateTime());
  if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
  return db::toText(v);
}

int runSql(const QString& path, const QString& sql, const QStringList& params) {
  auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
  db::Params bound;
  for (const QString& p : params) {
    const int eq = p.indexOf('=');
    if (eq <= 0) {
      std::fprintf(stderr, "plantdb: --param needs NAME=VALUE, got %s\n", qPrintable(p));
      return 2;
    }
    bound[p.left(eq)] = p.mid(eq + 1);
  }
  auto& c = session->connection();
  const QString first = sql.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toUpper();
  if (first == QLatin1String("SELECT") || first == QLatin1String("WITH")) {
    const db::Rows rows = c.select(sql, bound);
    QStringList header;
    for (const auto& col : rows.columns) header << col.name;
    std::printf("%s\n", qPrintable(header.join('\t')));
    for (const auto& row : rows.rows) {
      QStringList cells;
      for (const auto& v : row) cells << cell(v);
      std::printf("%s\n", cells.join('\t').toUtf8().constData());
    }
    std::fprintf(stderr, "(%zu rows)\n", rows.rows.size());
  } else {
    const int changed = c.execute(sql, bound);
    std::fprintf(stderr, "(%d rows changed)\n", changed);
  }
  return 0;
}

// Takes "--name VALUE" out of args; false when the option is there without a value.
bool option(QStringList& args, const char* name, QString& value) {
  const int p = args.indexOf(QLatin1String(name));
  if (p < 0) return true;
  if (p + 1 >= args.size()) return false;
  value = args[p + 1];
  args.remove(p, 2);
  return true;
}

int runCheck(const QString& address, const QString& role) {
  auto session = db::Session::trusted(address, QStringLiteral("SYSTEM"));
  const QString shown = erp::plantDisplayName(address);
  const erp::PlantCheck r = erp::checkPlant(session->connection(), erp::contract::builtIn(), role, shown);
  for (const QString& problem : r.problems) std::printf("%s\n", problem.toUtf8().constData());
  std::fprintf(stderr, "%s: %d names of the station's contract checked against %s, %lld problem(s)\n",
               qPrintable(shown), r.namesChecked, qPrintable(r.catalog), static_cast<long long>(r.problems.size()));
  return r.ok() ? 0 : 1;
}

int runUpgrade(const QString& address) {
  const QString shown = erp::plantDisplayName(address);
  const QStringList changes = erp::upgradePlant(address);
  for (const QString& change : changes) std::printf("%s\n", change.toUtf8().constData());
  if (changes.isEmpty()) std::fprintf(stderr, "%s: nothing to change, the plant is at this version\n", qPrintable(shown));
  else std::fprintf(stderr, "%s: upgraded, %lld change(s)\n", qPrintable(shown), static_cast<long long>(changes.size()));
  return 0;
}

int writeContract(const QString& file, QString sources) {
  if (sources.isEmpty()) sources = QFileInfo(QFileInfo(file).absolutePath()).absolutePath();
  QString previous;
  QFile in(file);
  if (in.open(QIODevice::ReadOnly)) previous = QString::fromUtf8(in.readAll());
  in.close();
  const erp::contract::Contract c = erp::contract::generate(sources, previous);
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "plantdb: cannot write %s\n", qPrintable(file));
    return 1;
  }
  out.write(erp::contract::render(c).toUtf8());
  int toClassify = 0;
  for (const auto& [name, e] : c.used) toClassify += e.source == erp::contract::ToClassify;
  for (const auto& [name, e] : c.unusedColumns) toClassify += e.source == erp::contract::ToClassify;
  std::fprintf(stderr, "%s: %zu names used, %zu unused stand-in columns, %d to classify\n", qPrintable(file),
               c.used.size(), c.unusedColumns.size(), toClassify);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return usage();
  const QString command = args.takeFirst();
  erp::registerStoredUnits();
  try {
    if (command == QLatin1String("exists") && args.size() == 1) return erp::plantExists(args[0]) ? 0 : 1;
    if (command == QLatin1String("create") && args.size() == 1) {
      erp::createPlant(args[0]);
      std::fprintf(stderr, "created %s\n", qPrintable(erp::plantDisplayName(args[0])));
      return 0;
    }
    if (command == QLatin1String("upgrade") && args.size() == 1) return runUpgrade(args[0]);
    if (command == QLatin1String("demo") && !args.isEmpty()) {
      QString password = QStringLiteral("demo");
      const int p = args.indexOf(QStringLiteral("--password"));
      if (p >= 0) {
        if (p + 1 >= args.size()) return usage();
        password = args[p + 1];
        args.remove(p, 2);
      }
      if (args.size() != 1) return usage();
      if (!erp::plantExists(args[0])) erp::createPlant(args[0]);
      erp::loadDemoPlant(args[0], password);
      std::fprintf(stderr, "demo plant loaded into %s (users: %s)\n", qPrintable(erp::plantDisplayName(args[0])),
                   qPrintable(erp::demoUsers().join(", ")));
      return 0;
    }
    if (command == QLatin1String("generate") && args.size() == 3 && args[0] == QLatin1String("--boxes")) {
      bool ok = false;
      const qint64 boxes = args[1].toLongLong(&ok);
      if (!ok || boxes <= 0) return usage();
      erp::generateHistory(args[2], boxes, [](qint64 done, qint64 total) {
        std::fprintf(stderr, "\r%lld / %lld boxes", static_cast<long long>(done), static_cast<long long>(total));
      });
      std::fprintf(stderr, "\n");
      return 0;
    }
    if (command == QLatin1String("sql") && args.size() >= 2) {
      QStringList params;
      for (int i = 2; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--param") || i + 1 >= args.size()) return usage();
        params << args[++i];
      }
      return runSql(args[0], args[1], params);
    }
    if (command == QLatin1String("user") && args.size() == 2) {
      erp::setUserPassword(args[0], args[1], askNewPassword("password: "));
      return 0;
    }
    if (command == QLatin1String("install-station-tables") && args.size() == 1) {
      const bool installed = erp::installStationTables(args[0]);
      std::fprintf(stderr, installed ? "station tables installed into %s\n" : "%s already has the station tables\n",
                   qPrintable(erp::plantDisplayName(args[0])));
      return 0;
    }
    if (command == QLatin1String("check") && !args.isEmpty()) {
      QString role;
      if (!option(args, "--role", role) || args.size() != 1) return usage();
      return runCheck(args[0], role);
    }
    if (command == QLatin1String("contract") && !args.isEmpty()) {
      QString sources;
      if (!option(args, "--sources", sources) || args.size() != 1) return usage();
      return writeContract(args[0], sources);
    }
    if (command == QLatin1String("role") && args.size() == 1) {
      erp::setRolePassword(args[0], QStringLiteral("ZENTA_USER"), askNewPassword("role password: "));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plantdb: %s\n", e.what());
    return 1;
  }
  return usage();
}
