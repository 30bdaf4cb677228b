#include "host/data_module.h"

#include <algorithm>

#include "host/languages.h"
#include "host/session_services.h"
#include "platform/config/settings.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace host {

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library() : Database1(QStringLiteral("Data_Base"), QStringLiteral("Data_Base")) {
  Database1.setParams(designTimeParams());
  Database1.afterConnect = [this](db::Database& d) { Database1AfterConnect(d); };
  // A new data module starts a new session: no company chosen yet.
  definirEmpresaSessao(0);
  DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
  definirEmpresaSessao(0);
  Database1.closeDatasets();
  Database1.close();
}

QStringList TDataModule_Library::designTimeParams() {
  return {QStringLiteral("NET PROTOCOL=TNS"),         QStringLiteral("OPEN MODE=READ/WRITE"),
          QStringLiteral("SCHEMA CACHE SIZE=8"),       QStringLiteral("LANGDRIVER=BLLT1PT0"),
          QStringLiteral("SQLQRYMODE=SERVER"),         QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
          QStringLiteral("SCHEMA CACHE TIME=-1"),      QStringLiteral("MAX ROWS=-1"),
          QStringLiteral("BATCH COUNT=200"),           QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
          QStringLiteral("ENABLE BCD=FALSE"),          QStringLiteral("ENABLE INTEGERS=FALSE"),
          QStringLiteral("LIST SYNONYMS=NONE"),        QStringLiteral("ROWSET SIZE=20"),
          QStringLiteral("BLOBS TO CACHE=6144"),       QStringLiteral("BLOB SIZE=8192"),
          QStringLiteral("DEFAULT COMPANY=1")};
}

void TDataModule_Library::DataModuleCreate() {
  // The grid pack's translation file beside the host executable switches its localiser on.
  const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
  localizerActive_ = QFileInfo::exists(file);
  if (localizerActive_) loadGridTranslations(file);
}

void TDataModule_Library::setActiveLanguage(int index) {
  activeLanguage_ = index;
  applyLanguage(index);
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa) {
  db::Query q(Database1);
  q.setSql(QStringLiteral("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(:empresa); END;"));
  q.paramByName(QStringLiteral("empresa")).setFloat(codigoEmpresa);
  q.execSql();
  // From now on the session works for this company, on every connection.
  definirEmpresaSessao(static_cast<int>(codigoEmpresa));
}

QString comandoSetRole(const QString& senha) {
  // The password goes into the statement as a quoted identifier, which has no escape: a password
  // that a quoted identifier cannot hold is refused before anything reaches the database.
  const bool seguro = !senha.isEmpty() && std::none_of(senha.begin(), senha.end(), [](QChar ch) {
    return ch == QLatin1Char('"') || ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format;
  });
  if (!seguro)
    throw db::Error(db::Error::BadValue, QStringLiteral("A senha do papel ZENTA_USER (configuração database/role_password) "
                                                        "está vazia ou tem aspas ou caracteres de controle."));
  return QStringLiteral("SET ROLE ZENTA_USER IDENTIFIED BY \"") + senha + QLatin1Char('"');
}

void TDataModule_Library::Database1AfterConnect(db::Database& database) {
  auto& c = database.connection();
  // The role that grants the station's rights. Its password is a deployment setting; it is never
  // written into the code, logged or shown.
  const QString rolePassword = config::text(QString::fromLatin1(config::keys::RolePassword));
  c.execute(comandoSetRole(rolePassword));
  c.execute(QStringLiteral("BEGIN ZENTA.SET_NLS_PARAMETERS; END;"));
  bool ok = false;
  double company = database.param(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
  if (!ok) company = 1;
  c.execute(QStringLiteral("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), company}});
  definirEmpresaSessao(static_cast<int>(company));
}

}  // namespace host
