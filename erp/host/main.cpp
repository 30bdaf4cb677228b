// erp-host: stands in for the ERP's desktop host. Opens the plant database as a user, writes the
// session rows the plug-in takes over, loads the plug-in and calls its three exports.
//
//   erp-host --db PATH --user NAME [--library FILE] [--language 1|2|3] [--modeless]
//
// The password comes from ERP_PASSWORD, else a password dialog.
#include "host_application.h"

#include "erp/plant.h"
#include "erp/stored_units.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/ui/prompter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibrary>
#include <cstdio>

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using LoginFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

QString defaultPlugin() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libsaida_producao.so");
  if (QFileInfo::exists(beside)) return beside;
  return QStringLiteral(SAIDA_PLUGIN_DIR "/libsaida_producao.so");
}

// The session rows the host leaves for the plug-in: one "*BDE*" row per driver parameter.
// The password is never written there.
void writeSessionRows(db::Session& session, const QString& language) {
  auto& c = session.connection();
  const QList<QPair<QString, QString>> rows{{QStringLiteral("SERVER NAME"), session.path()},
                                            {QStringLiteral("USER NAME"), session.user()},
                                            {QStringLiteral("LANGUAGE"), language},
                                            {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")},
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
    writeSessionRows(*session, parser.value(QStringLiteral("language")));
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
