#pragma once
// "Login" password re-check before sensitive reprints: the user (upper case, the database user
// unless the caller names another) and the password are tested on a connection of their own
// made from the main connection's parameters. `Conectou` tells the caller the outcome.
#include "platform/ui/base_forms.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace db {
class Database;
}

namespace host {

class TF_VerificaSenha : public ui::TFilter5 {
  Q_OBJECT
 public:
  explicit TF_VerificaSenha(QWidget* parent = nullptr);
  ~TF_VerificaSenha() override;

  QLabel* Label1 = nullptr;      // "Digite o nome do usuário e a senha"
  QLabel* Label2 = nullptr;      // "Usuário"
  QLineEdit* Usuario = nullptr;  // upper case
  QLabel* Label3 = nullptr;      // "Senha"
  QLineEdit* Senha = nullptr;    // masked, lower case
  int Conectou = 0;
  // The test component (database name "Database_Senha", alias Data_Base).
  std::unique_ptr<db::Database> Database_Senha;

  // On showing: the database user unless the caller put a user in `Usuario`; `Conectou` := 0;
  // focus on the password.
  void FormShow();
  // Passed: Conectou := 1 and the dialog closes. Failed: Conectou := 0, the error
  // "Senha e usuário não combinam !" and the focus back on the password.
  void OK();
  void Cancel();

  static QString sqlVerificaConexao();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;
};

}  // namespace host
