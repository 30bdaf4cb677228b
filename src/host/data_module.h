#pragma once
// The library's data module: the database component every query runs on, the active language
// and the grid pack's localiser state.
#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace host {

class TDataModule_Library {
 public:
  TDataModule_Library();
  ~TDataModule_Library();

  // `Database1`: database name and alias "Data_Base", no login prompt.
  db::Database Database1;
  // Design-time parameter list of Database1 (deployment values excluded).
  static QStringList designTimeParams();

  // Localisation: language 1 Portuguese, 2 Spanish, 3 English.
  int activeLanguage() const { return activeLanguage_; }
  void setActiveLanguage(int index);
  bool localizerActive() const { return localizerActive_; }

  // Switches the session company (not called by the station itself).
  void SetEmpresa(double codigoEmpresa);

  // Runs on connections that Database1 opens from its own parameters (never after an attach).
  void Database1AfterConnect(db::Database& database);

 private:
  void DataModuleCreate();
  int activeLanguage_ = 1;
  bool localizerActive_ = false;
};

// "SET ROLE ZENTA_USER IDENTIFIED BY" with the password as a quoted identifier; throws, without
// repeating the password, when the password is empty or holds a double quote or a control character.
QString comandoSetRole(const QString& senha);

// The library-wide instance (null before the library starts and after it exits).
extern TDataModule_Library* DataModule_Library;

}  // namespace host
