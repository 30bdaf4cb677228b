// The password re-check (TF_VerificaSenha) and the release login (TF_LoginLiberacaoPesagemDesossa):
// both pass exactly when the plant database accepts the user and password.
#include "host/login_liberacao.h"
#include "host/session_services.h"
#include "host/verifica_senha.h"
#include "host_fixture.h"
#include "modal_script.h"
#include "platform/db/session.h"
#include "qt_gtest.h"
#include "scripted_prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using test_support::ScriptedPrompter;
using testing_support::BoundLibrary;
using testing_support::ModalScript;
using testing_support::TestPlant;

namespace {

const QString Senha = QString::fromLatin1(TestPlant::DemoPassword);

class Credenciais : public ::testing::Test {
 protected:
  Credenciais() : lib(true) {}
  qint64 idUsuario(const char* nome) {
    return db::toInteger(lib.plant.connection().selectValue("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = :u",
                                                            {{"u", QString::fromLatin1(nome)}}));
  }
  BoundLibrary lib;
  ScriptedPrompter prompter;
  ModalScript modais;
};

// ---- TF_VerificaSenha

TEST_F(Credenciais, VerificaSenhaShowsTheDatabaseUserUnlessTheCallerNamedOne) {
  host::TF_VerificaSenha form;
  form.Conectou = 1;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Login");
  EXPECT_EQ(form.Label1->text(), "Digite o nome do usuário e a senha");
  EXPECT_EQ(form.Usuario->text(), "DEMO");
  EXPECT_EQ(form.Conectou, 0);
  EXPECT_EQ(form.focusWidget(), form.Senha);
  EXPECT_EQ(form.Senha->echoMode(), QLineEdit::Password);

  host::TF_VerificaSenha outro;
  outro.Usuario->setText("TENDAL");
  outro.show();
  EXPECT_EQ(outro.Usuario->text(), "TENDAL");
}

struct SenhaCaso {
  const char* nome;
  const char* usuario;
  const char* senha;
  bool passa;
};

TEST_F(Credenciais, VerificaSenhaPassesExactlyWhenTheDatabaseAcceptsUserAndPassword) {
  const SenhaCaso casos[] = {{"right", "DEMO", TestPlant::DemoPassword, true},
                             {"other user", "tendal", TestPlant::DemoPassword, true},
                             {"wrong password", "DEMO", "errada", false},
                             {"unknown user", "NINGUEM", TestPlant::DemoPassword, false},
                             {"empty password", "DEMO", "", false}};
  // The main connection's parameters are copied: a password among them is never the one tested.
  lib.module->Database1.setParams({"SERVER NAME=" + lib.plant.path(), "USER NAME=DEMO", "PASSWORD=" + Senha});
  for (const auto& caso : casos) {
    host::TF_VerificaSenha form;
    form.Usuario->setText(QString::fromLatin1(caso.usuario));
    form.show();
    if (!caso.passa) prompter.expectMessage("Senha e usuário não combinam !").withType(ui::MessageType::Error);
    form.Senha->setText(QString::fromLatin1(caso.senha));
    form.SpeedButton2->click();
    EXPECT_TRUE(prompter.allShown()) << caso.nome;
    EXPECT_EQ(form.Conectou, caso.passa ? 1 : 0) << caso.nome;
    EXPECT_EQ(form.isVisible(), !caso.passa) << caso.nome;
    EXPECT_EQ(form.Usuario->text(), QString::fromLatin1(caso.usuario).toUpper()) << caso.nome;
    EXPECT_TRUE(form.Senha->text().isEmpty()) << caso.nome;
    for (const QString& p : form.Database_Senha->params())
      EXPECT_FALSE(p.startsWith("PASSWORD", Qt::CaseInsensitive)) << caso.nome;
    if (!caso.passa) {
      EXPECT_EQ(form.focusWidget(), form.Senha) << caso.nome;
    }
  }
}

TEST_F(Credenciais, VerificaSenhaKeys) {
  host::TF_VerificaSenha form;
  form.Usuario->clear();
  form.show();
  form.Usuario->clear();
  QTest::keyClicks(form.Usuario, "tendal");
  EXPECT_EQ(form.Usuario->text(), "TENDAL") << "the user box is upper case";
  QTest::keyClick(form.Usuario, Qt::Key_Return);
  EXPECT_EQ(form.focusWidget(), form.Senha) << "Enter in the user moves to the password";
  EXPECT_TRUE(form.isVisible());
  QTest::keyClicks(form.Senha, Senha.toUpper());
  EXPECT_EQ(form.Senha->text(), Senha) << "the password box is lower case";
  QTest::keyClick(form.Senha, Qt::Key_Return);
  EXPECT_EQ(form.Conectou, 1);
  EXPECT_FALSE(form.isVisible());

  host::TF_VerificaSenha cancelado;
  cancelado.show();
  QTest::keyClick(cancelado.Usuario, Qt::Key_Escape);
  EXPECT_FALSE(cancelado.isVisible());
  EXPECT_EQ(cancelado.result(), QDialog::Rejected);
  EXPECT_EQ(cancelado.Conectou, 0);
}

TEST_F(Credenciais, VerificaSenhaUpperCasesANameLeftInLowerCase) {
  host::TF_VerificaSenha form;
  form.show();
  form.Usuario->setText("tendal");
  emit form.Usuario->editingFinished();
  EXPECT_EQ(form.Usuario->text(), "TENDAL");
}

// ---- TF_LoginLiberacaoPesagemDesossa

TEST_F(Credenciais, ReleaseLoginOfAnotherUserGivesItsNameAndCode) {
  host::TF_LoginLiberacaoPesagemDesossa form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Login para Liberação");
  EXPECT_EQ(form.Edit1->text(), "DEMO") << "pre-filled with the database user";
  EXPECT_FALSE(form.Edit1->isReadOnly());
  EXPECT_EQ(form.focusWidget(), form.Edit2);
  form.Edit1->setText("tendal");
  form.Edit2->setText(Senha);
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.Conected, 1);
  EXPECT_EQ(form.Username, "tendal");
  EXPECT_EQ(form.UserCode, idUsuario("TENDAL"));
  EXPECT_GT(form.UserCode, 0);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Edit2->text().isEmpty());
}

TEST_F(Credenciais, ReleaseLoginWithAWrongPasswordClosesWithoutAMessage) {
  host::TF_LoginLiberacaoPesagemDesossa form;
  form.show();
  form.Edit2->setText("errada");
  form.SpeedButton2->click();
  EXPECT_EQ(form.Conected, 0);
  EXPECT_TRUE(form.Username.isEmpty());
  EXPECT_EQ(form.UserCode, 0);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(Credenciais, ReleaseLoginCancelDisconnects) {
  host::TF_LoginLiberacaoPesagemDesossa form;
  form.show();
  QTest::keyClick(form.Edit1, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(form.Conected, 0);
  EXPECT_FALSE(form.Database_Login->connected());
}

}  // namespace
