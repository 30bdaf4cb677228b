// erp-host: stands in for the ERP's desktop host. Opens the plant database as a user, writes the
// session rows the plug-in takes over, loads the plug-in and calls its three exports.
//
//   erp-host --db PATH --user NAME [--company CODE] [--library FILE] [--language 1|2|3] [--modeless]
//
// The password comes from ERP_PASSWORD, else a password dialog. The session's company is the one
// given (it must be one of the user's), the user's only company, or chosen in a dialog among the
// user's companies, as the ERP's own login does.
#include "host_application.h"

#include "erp/plant.h"
#include "erp/stored_units.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/ui/prompter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibrary>
#include <QStringList>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using LoginFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

QString defaultPlugin() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libsaida_producao.so");
  if (QFileInfo::exists(beside)) return beside;
  return QStringLiteral(SAIDA_PLUGIN_DIR "/libsaida_producao.so");
}

// A company the database user may work for (ZENTA.USUARIO_EMPRESA).
struct UserCompany {
  int code = 0;
  QString name;
  bool preferred = false;
};

std::vector<UserCompany> userCompanies(db::Session& session) {
  const db::Rows r = session.connection().select(
      QStringLiteral("SELECT U.CODIGO_EMPRESA, NVL(E.NOME_FANTASIA, E.RAZAO_SOCIAL), NVL(U.PADRAO, 0)"
                     " FROM ZENTA.USUARIO_EMPRESA U LEFT JOIN ZENTA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = U.CODIGO_EMPRESA"
                     " WHERE U.USUARIO = UPPER(:USUARIO) ORDER BY U.CODIGO_EMPRESA"),
      {{QStringLiteral("USUARIO"), session.user()}});
  std::vector<UserCompany> companies;
  for (const auto& row : r.rows)
    companies.push_back({static_cast<int>(db::toInteger(row[0])), db::toText(row[1]), db::toInteger(row[2]) == 1});
  return companies;
}

// The company the user works for in this session, as the ERP's login settles it: the one asked
// for (it must be one of the user's), the user's only company, or the user's choice among them
// (the preferred one offered first). 0 when the user chose nothing.
int sessionCompany(db::Session& session, const QString& asked) {
  const std::vector<UserCompany> companies = userCompanies(session);
  if (!asked.isEmpty()) {
    bool ok = false;
    const int code = asked.toInt(&ok);
    for (const UserCompany& c : companies)
      if (ok && c.code == code) return code;
    throw std::runtime_error(QStringLiteral("user %1 may not work for company %2").arg(session.user(), asked).toStdString());
  }
  // A user without companies keeps the ERP's first company, as before.
  if (companies.empty()) return 1;
  if (companies.size() == 1) return companies.front().code;
  QStringList items;
  int current = 0;
  for (const UserCompany& c : companies) {
    if (c.preferred) current = items.size();
    items << QStringLiteral("%1 - %2").arg(c.code).arg(c.name);
  }
  bool ok = false;
  const QString chosen =
      QInputDialog::getItem(nullptr, QStringLiteral("ERP"), QStringLiteral("Empresa:"), items, current, false, &ok);
  if (!ok) return 0;
  return companies[static_cast<std::size_t>(items.indexOf(chosen))].code;
}

// The session rows the host leaves for the plug-in: one "*BDE*" row per driver parameter.
// The password is never written there, nor the one a server address may hold: the plug-in in
// this process finds the open plant by the address as it is shown.
void writeSessionRows(db::Session& session, const QString& language, int company) {
  auto& c = session.connection();
  const QList<QPair<QString, QString>> rows{{QStringLiteral("SERVER NAME"), erp::plantDisplayName(session.path())},
                                            {QStringLiteral("USER NAME"), session.user()},
                                            {QStringLiteral("LANGUAGE"), language},
                                            {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
                                            {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")}};
  int order = 1;
  for (const auto& [name, value] : rows)
    c.execute(QStringLiteral("INSERT INTO zenta.zenta_session (name, c_value, n_value) VALUES (:name, :valor, :ordem)"),
              {{QStringLiteral("name"), QStringLiteral("*BDE*") + name},
               {QStringLiteral("valor"), value},
               {QStringLiteral("ordem"), order++}});
}

}  // namespace

int main(int argc, char** argv) {
  HostApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("erp-host"));
  app.setApplicationDisplayName(QStringLiteral("ERP"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Stands in for the ERP desktop host of the production-output station."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("db"), QStringLiteral("Plant database file."), QStringLiteral("path")});
  parser.addOption({QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("name")});
  parser.addOption({QStringLiteral("library"), QStringLiteral("Plug-in library to load."), QStringLiteral("file"), defaultPlugin()});
  parser.addOption({QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("n"), QStringLiteral("1")});
  parser.addOption({QStringLiteral("company"),
                    QStringLiteral("Company of the session (one of the user's; asked for when the user has several)."),
                    QStringLiteral("code")});
  parser.addOption({QStringLiteral("modeless"), QStringLiteral("Open the station login without waiting for it.")});
  parser.process(app);
  if (!parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("user"))) {
    std::fprintf(stderr, "erp-host: --db and --user are required (see --help)\n");
    return 2;
  }
  // The ERP's database answers its stored units in this process.
  erp::registerStoredUnits();

  QString password = qEnvironmentVariable("ERP_PASSWORD");
  if (password.isEmpty()) {
    bool ok = false;
    password = QInputDialog::getText(nullptr, QStringLiteral("ERP"),
                                     QStringLiteral("Senha de %1:").arg(parser.value(QStringLiteral("user"))),
                                     QLineEdit::Password, QString(), &ok);
    if (!ok) return 1;
  }
  std::unique_ptr<db::Session> session;
  try {
    session = db::Session::login(parser.value(QStringLiteral("db")), parser.value(QStringLiteral("user")), password);
    password.fill(QChar(0));
    const int company = sessionCompany(*session, parser.value(QStringLiteral("company")));
    if (company == 0) return 1;
    writeSessionRows(*session, parser.value(QStringLiteral("language")), company);
    // The host's own connection works for the company chosen, as the ERP's login leaves it.
    session->connection().execute(QStringLiteral("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(:empresa); END;"),
                                  {{QStringLiteral("empresa"), static_cast<double>(company)}});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "erp-host: %s\n", e.what());
    return 1;
  }

  QLibrary plugin(parser.value(QStringLiteral("library")));
  if (!plugin.load()) {
    std::fprintf(stderr, "erp-host: cannot load %s: %s\n", qPrintable(plugin.fileName()), qPrintable(plugin.errorString()));
    return 1;
  }
  auto dbSync = reinterpret_cast<DBSyncFn>(plugin.resolve("DBSync"));
  auto login = reinterpret_cast<LoginFn>(plugin.resolve("Ex_F_ImpressaoEtiquetasLogin"));
  auto libExit = reinterpret_cast<LibExitFn>(plugin.resolve("LibExit"));
  if (!dbSync || !login || !libExit) {
    std::fprintf(stderr, "erp-host: %s does not export DBSync, Ex_F_ImpressaoEtiquetasLogin and LibExit\n",
                 qPrintable(plugin.fileName()));
    return 1;
  }
  int rc = 0;
  try {
    dbSync(nullptr, session->handle(), nullptr);
    std::fprintf(stderr, "erp-host: plug-in bound to %s as %s\n", qPrintable(erp::plantDisplayName(session->path())), qPrintable(session->user()));
    const bool modeless = parser.isSet(QStringLiteral("modeless"));
    login(nullptr, modeless ? 0 : 1);
    if (modeless) rc = app.exec();
  } catch (const ui::SilentStop&) {
  } catch (const std::exception& e) {
    app.reportUncaught(QString::fromUtf8(e.what()));
    rc = 1;
  }
  libExit();
  plugin.unload();
  return rc;
}
