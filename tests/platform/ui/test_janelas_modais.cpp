// The application's count of modal windows: every window that is modal while shown counts,
// whoever opens it (a dialog run with exec(), a message box), and a mark taken before some work
// tells whether one was open or closed meanwhile.
#include "platform/ui/janelas_modais.h"

#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(JanelasModais, ContaCadaJanelaModalAbertaEFechada) {
  const int antes = ui::modaisAbertas();
  const ui::MarcaModais marca;
  EXPECT_FALSE(marca.houveModal());
  int abertasDentro = -1;
  QDialog dialogo;
  QTimer::singleShot(0, &dialogo, [&] {
    abertasDentro = ui::modaisAbertas();
    // A message box over the dialog: both count.
    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Aviso"), QStringLiteral("texto"), QMessageBox::Ok, &dialogo);
    QTimer::singleShot(0, &caixa, [&] {
      EXPECT_EQ(ui::modaisAbertas(), antes + 2);
      caixa.accept();
    });
    caixa.exec();
    dialogo.reject();
  });
  dialogo.exec();
  EXPECT_EQ(abertasDentro, antes + 1);
  EXPECT_EQ(ui::modaisAbertas(), antes);
  EXPECT_TRUE(marca.houveModal());
  // A window that is not modal does not count; a modal one deleted while shown counts as closed.
  QWidget comum;
  comum.show();
  EXPECT_EQ(ui::modaisAbertas(), antes);
  const ui::MarcaModais outra;
  auto* modal = new QWidget;
  modal->setWindowModality(Qt::ApplicationModal);
  modal->show();
  EXPECT_EQ(ui::modaisAbertas(), antes + 1);
  delete modal;
  EXPECT_EQ(ui::modaisAbertas(), antes);
  EXPECT_TRUE(outra.houveModal());
}

}  // namespace
