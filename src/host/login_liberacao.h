#pragma once
// "Login para Liberação": a second person releases a lot change with their own user and
// password. The caller reads `Conected`, `Username` and `UserCode`.
#include "host/login_form.h"

namespace host {

class TF_LoginLiberacaoPesagemDesossa : public TCF_Login {
  Q_OBJECT
 public:
  explicit TF_LoginLiberacaoPesagemDesossa(QWidget* parent = nullptr);
  ~TF_LoginLiberacaoPesagemDesossa() override;

  int Conected = 0;
  QString Username;
  qint64 UserCode = 0;

  // On activation: the database user in Edit1 (editable), focus on the password.
  void FormActivate();
  // Tests the user and password; Conected, Username and UserCode follow the outcome; closes in
  // both cases.
  void OK() override;

  static QString sqlCodigoUsuario();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace host
