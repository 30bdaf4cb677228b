#include "host/verifica_senha.h"

#include "host/error_form.h"
#include "host/login_form.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace host {

QString TF_VerificaSenha::sqlVerificaConexao() { return QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"); }

TF_VerificaSenha::TF_VerificaSenha(QWidget* parent) : ui::TFilter5(parent) {
  setObjectName(QStringLiteral("TF_VerificaSenha"));
  setWindowTitle(QStringLiteral("Login"));
  Database_Senha = std::make_unique<db::Database>(QStringLiteral("Database_Senha"), QStringLiteral("Data_Base"));

  disconnect(SpeedButton2, &QToolButton::clicked, this, nullptr);
  disconnect(SpeedButton1, &QToolButton::clicked, this, nullptr);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { guarded([this] { OK(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { Cancel(); }); });

  Label1 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  clientLayout()->addWidget(Label1);
  auto* area = new QWidget(this);
  auto* grade = new QGridLayout(area);
  grade->setContentsMargins(0, 4, 0, 0);
  clientLayout()->addWidget(area);
  Label2 = new QLabel(QStringLiteral("Usuário"), area);
  Label2->setObjectName(QStringLiteral("Label2"));
  Usuario = new QLineEdit(area);
  Usuario->setObjectName(QStringLiteral("Usuario"));
  Usuario->setValidator(new CaixaValidator(CaixaValidator::Maiuscula, Usuario));
  Label3 = new QLabel(QStringLiteral("Senha"), area);
  Label3->setObjectName(QStringLiteral("Label3"));
  Senha = new QLineEdit(area);
  Senha->setObjectName(QStringLiteral("Senha"));
  Senha->setEchoMode(QLineEdit::Password);
  Senha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  Senha->setValidator(new CaixaValidator(CaixaValidator::Minuscula, Senha));
  grade->addWidget(Label2, 0, 0);
  grade->addWidget(Usuario, 0, 1);
  grade->addWidget(Label3, 1, 0);
  grade->addWidget(Senha, 1, 1);
  // Leaving the user upper-cases it (also a name the caller put there).
  connect(Usuario, &QLineEdit::editingFinished, this, [this] { Usuario->setText(Usuario->text().toUpper()); });
}

TF_VerificaSenha::~TF_VerificaSenha() = default;

void TF_VerificaSenha::showEvent(QShowEvent* event) {
  ui::TFilter5::showEvent(event);
  if (!event->spontaneous()) guarded([this] { FormShow(); });
}

void TF_VerificaSenha::FormShow() {
  if (Usuario->text().trimmed().isEmpty()) Usuario->setText(UsuarioAtual());
  Conectou = 0;
  Senha->setFocus(Qt::OtherFocusReason);
}

void TF_VerificaSenha::OK() {
  Usuario->setText(Usuario->text().toUpper());
  // 1. The main connection is up.
  {
    db::Query q(dataBase());
    q.setSql(sqlVerificaConexao());
    q.open();
  }
  // 2. A connection of its own, with the main connection's parameters, as the user.
  db::Database& principal = dataBase();
  QStringList parametros = principal.params();
  const QString servidor = principal.param(QStringLiteral("SERVER NAME"));
  Database_Senha->close();
  Database_Senha->setParams(parametros);
  Database_Senha->setParam(QStringLiteral("SERVER NAME"), servidor);
  Database_Senha->setParam(QStringLiteral("USER NAME"), Usuario->text());
  const bool passou = conectaTeste(*Database_Senha, Database_Senha->params(), Senha->text());
  Senha->clear();
  // 3. The outcome.
  if (passou) {
    Conectou = 1;
    QDialog::done(QDialog::Accepted);
    return;
  }
  Conectou = 0;
  ui::error(QStringLiteral("Senha e usuário não combinam !"));
  Senha->setFocus(Qt::OtherFocusReason);
}

void TF_VerificaSenha::Cancel() {
  Database_Senha->close();
  QDialog::done(QDialog::Rejected);
}

void TF_VerificaSenha::reject() { guarded([this] { Cancel(); }); }

bool TF_VerificaSenha::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == Usuario || watched == Senha) && isVisible()) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (ui::isEnterKey(event)) {
      if (watched == Usuario) Senha->setFocus(Qt::TabFocusReason);
      else guarded([this] { OK(); });
      return true;
    }
    if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
      guarded([this] { Cancel(); });
      return true;
    }
  }
  return ui::TFilter5::eventFilter(watched, event);
}

}  // namespace host
