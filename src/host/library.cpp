#include "host/library.h"

#include "host/data_module.h"
#include "host/login_form.h"
#include "host/session_services.h"
#include "host/shared_dialogs.h"
#include "station/registro_estacao.h"
#include "platform/config/settings.h"
#include "platform/ui/prompter.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <memory>

namespace host {

namespace {

bool started = false;
QString dateFormat = QStringLiteral("dd/MM/yyyy");
LoginFactory loginFactory;

}  // namespace

QString shortDateFormat() { return dateFormat; }

void setLoginFactory(LoginFactory factory) { loginFactory = std::move(factory); }

void LibraryStart() {
  if (started) return;
  // The grid pack of the original client needed an initialise step before its controls; Qt's
  // widgets need none. Objects in their order: lookup dialogs, error form, data module.
  createSharedDialogs();
  DataModule_Library = new TDataModule_Library();
  // The station login is the form the export opens (the login keeps the library-wide
  // reference F_ImpressaoEtiquetasLogin itself).
  registraLoginEstacao();
  // The station screen is the one the login opens after a good password.
  station::registraTelaEstacao();
  dateFormat = QStringLiteral("dd/MM/yyyy");
  started = true;
}

void LibraryRelease() {
  if (!started) return;
  freeSharedDialogs();
  TDataModule_Library* dm = DataModule_Library;
  DataModule_Library = nullptr;
  delete dm;
  started = false;
}

bool libraryStarted() { return started; }

QStringList LeParametrosSessao() {
  db::Query q(dataBase());
  q.setSql(QStringLiteral("select * from zenta.zenta_session where name like '*BDE*%' order by n_value"));
  q.open();
  QStringList lines;
  for (; !q.eof(); q.next()) {
    QString name = q.fieldByName(QStringLiteral("name")).asString();
    name.remove(QStringLiteral("*BDE*"));
    lines << name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString();
  }
  q.close();
  q.setSql(QStringLiteral("delete zenta.zenta_session where name like '*BDE*%'"));
  q.execSql();
  return lines;
}

void DBSync(void* handle) {
  LibraryStart();
  db::Database& database = dataBase();
  // 1-2: the application object and its handler of uncaught errors.
  installTranslateHandler();
  // A plant server that stops answering must not hold the station without limit.
  db::setServerStatementLimit(
      std::chrono::milliseconds(config::value(QString::fromLatin1(config::keys::ServerStatementLimitMs), 10000).toLongLong()));
  // 3-4: close everything that is open, then attach the host's connection.
  database.closeDatasets();
  database.close();
  database.attachHandle(handle);
  // 5: the session rows. A failure leaves the component attached with its old parameters.
  const QStringList lines = LeParametrosSessao();
  // 6-8: detach, take the new parameter list, attach again.
  database.detachHandle();
  database.setParams(lines);
  database.attachHandle(handle);
  // 9: the active language.
  bool ok = false;
  int language = database.param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
  if (!ok) language = 1;
  DataModule_Library->setActiveLanguage(language);
  // The session's company: the one the host chose at login ("DEFAULT COMPANY" of its session
  // rows), else the one the host's connection works for now. It holds for the whole session, on
  // this connection and on every other one the station opens (label jobs on their threads).
  const double escolhida = database.param(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
  definirEmpresaSessao(0);
  definirEmpresaSessao(ok && escolhida > 0 ? static_cast<int>(escolhida) : EmpresaAtual());
}

double toDays(const QDateTime& dt) {
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  return static_cast<double>(epoch.msecsTo(dt)) / 86400000.0;
}

bool clocksDisagree(double server, double workstation) {
  return server - 0.125 > workstation || server + 0.125 < workstation;
}

void ExImpressaoEtiquetasLogin(bool modal) {
  if (!loginFactory) throw db::Error(QStringLiteral("the station login is not installed in this library"));
  QDialog* form = loginFactory();
  const double server = toDays(DataHoraServidor());
  const double workstation = toDays(QDateTime::currentDateTime());
  if (!modal) {
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return;
  }
  std::unique_ptr<QDialog> owner(form);
  if (clocksDisagree(server, workstation)) {
    ui::prompter().message(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                           ui::MessageType::Warning, {ui::Button::Ok});
    return;
  }
  form->exec();
}

}  // namespace host

extern "C" {

void DBSync(void*, void* handle, void*) { host::DBSync(handle); }

void Ex_F_ImpressaoEtiquetasLogin(void*, unsigned char modal) { host::ExImpressaoEtiquetasLogin(modal != 0); }

void LibExit() { host::LibraryRelease(); }

}
