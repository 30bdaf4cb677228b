// The modal script of the tests: a window-modal window that is open before the script is written
// gets the first action, and the application-modal window its action opens gets the next one,
// inside the event loop the test runs for it.
#include "support/modal_script.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using testing_support::ModalScript;

// A window-modal list over a main window, shown with open(); its button asks in an
// application-modal dialog of its own (exec) and records the answer.
struct Janelas {
  QMainWindow principal;
  QDialog* lista = new QDialog(&principal);
  QPushButton* botao = new QPushButton(QStringLiteral("Perguntar"), lista);
  int resposta = -1;
  Janelas() {
    lista->setObjectName(QStringLiteral("lista"));
    QObject::connect(botao, &QPushButton::clicked, lista, [this] {
      QDialog pergunta(&principal);
      pergunta.setObjectName(QStringLiteral("pergunta"));
      resposta = pergunta.exec();
      if (resposta == QDialog::Accepted) lista->accept();
    });
    principal.show();
    lista->open();
  }
};

TEST(ModalScript, AnswersAWindowModalWindowAndTheWindowItsActionOpens) {
  Janelas j;
  ASSERT_EQ(QApplication::activeModalWidget(), j.lista);
  ASSERT_EQ(j.lista->windowModality(), Qt::WindowModal);
  ModalScript modais;
  QString ordem;
  modais
      .then([&](QWidget* w) {
        ordem += w->objectName() + QLatin1Char(' ');
        j.botao->click();
        ordem += QStringLiteral("voltou");
      })
      .then<QDialog>([&](QDialog* d) {
        ordem += d->objectName() + QLatin1Char(' ');
        d->accept();
      });
  EXPECT_FALSE(modais.finished()) << "nothing runs before the test lets events run";
  ASSERT_TRUE(modais.waitFinished(5000));
  EXPECT_EQ(ordem, "lista pergunta voltou");
  EXPECT_EQ(j.resposta, QDialog::Accepted);
  EXPECT_FALSE(j.lista->isVisible());
  EXPECT_EQ(modais.shown(), 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// An action that has not returned yet (its window still open in a nested loop) is not finished.
TEST(ModalScript, IsNotFinishedWhileAnActionWaitsInANestedWindow) {
  Janelas j;
  ModalScript modais;
  bool finalizadoDentro = true;
  modais.then([&](QWidget*) { j.botao->click(); })
      .then([&](QWidget* w) {
        finalizadoDentro = modais.finished();
        testing_support::dismiss(w);
      });
  ASSERT_TRUE(modais.waitFinished(5000));
  EXPECT_FALSE(finalizadoDentro);
  EXPECT_EQ(j.resposta, QDialog::Rejected);
  EXPECT_TRUE(j.lista->isVisible()) << "the list stays open after a rejected question";
  j.lista->reject();
}

TEST(ModalScript, WaitingForAWindowThatNeverOpensFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        ModalScript modais;
        modais.then([](QWidget* w) { testing_support::dismiss(w); });
        EXPECT_FALSE(modais.waitFinished(100));
      },
      "1 scripted modal window(s) never appeared");
}

}  // namespace
