#include "host/login_liberacao.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QLineEdit>
#include <QShowEvent>

namespace host {

QString TF_LoginLiberacaoPesagemDesossa::sqlCodigoUsuario() {
  return QStringLiteral("SELECT USER_ID ID FROM ALL_USERS WHERE USERNAME = UPPER(TRIM(:username))");
}

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget* parent)
    : TCF_Login(QStringLiteral("Database_Liberacao"), parent) {
  setObjectName(QStringLiteral("TF_LoginLiberacaoPesagemDesossa"));
  setWindowTitle(QStringLiteral("Login para Liberação"));
}

TF_LoginLiberacaoPesagemDesossa::~TF_LoginLiberacaoPesagemDesossa() = default;

void TF_LoginLiberacaoPesagemDesossa::showEvent(QShowEvent* event) {
  TCF_Login::showEvent(event);
  if (!event->spontaneous()) guarded([this] { FormActivate(); });
}

void TF_LoginLiberacaoPesagemDesossa::FormActivate() {
  Edit1->setText(UsuarioAtual());
  Edit2->setFocus(Qt::OtherFocusReason);
}

void TF_LoginLiberacaoPesagemDesossa::OK() {
  const QString usuario = Edit1->text();
  const bool passou = testaSenha(usuario, Edit2->text());
  Edit2->clear();
  if (passou) {
    Conected = 1;
    Username = usuario;
    db::Query q(dataBase());
    q.setSql(sqlCodigoUsuario());
    q.paramByName(QStringLiteral("username")).setText(usuario);
    q.open();
    UserCode = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID")).asInteger();
  } else {
    Conected = 0;
    Username.clear();
    UserCode = 0;
  }
  fecha(passou ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace host
