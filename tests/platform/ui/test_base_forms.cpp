// Base forms: the exit button and Esc, Enter moving through controls and grid columns, the dialog
// buttons posting a pending edit; the sound player's file-or-beep rule.
#include "platform/ui/base_forms.h"
#include "platform/ui/query_model.h"
#include "platform/ui/sound_player.h"
#include "qt_gtest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form with two edits, a memo and a grid of 2 rows × 3 columns, shown and active.
template <typename Form>
struct Screen {
  Form form;
  QLineEdit* first = new QLineEdit(&form);
  QLineEdit* second = new QLineEdit(&form);
  QPlainTextEdit* memo = new QPlainTextEdit(&form);
  QTableView* grid = new QTableView(&form);
  QStandardItemModel model{2, 3};
  Screen() {
    first->setObjectName("first");
    second->setObjectName("second");
    for (QWidget* w : std::initializer_list<QWidget*>{first, second, memo, grid}) form.clientLayout()->addWidget(w);
    grid->setModel(&model);
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
};

TEST(SingleForm, HasTheExitButtonAndEscCloses) {
  Screen<ui::TF_Single_Form5> s;
  EXPECT_EQ(s.form.B_Sair->text(), "&Sair");
  EXPECT_EQ(s.form.B_Sair->toolTip(), "Fechar a tela");
  EXPECT_EQ(s.form.Sair1->text(), "&Sair");
  EXPECT_EQ(s.form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_TRUE(s.form.actions().contains(s.form.Sair1));
  EXPECT_EQ(s.form.B_Sair->parentWidget(), s.form.ToolBar1);
  EXPECT_EQ(s.form.ToolBar1->palette().color(QPalette::Window), QColor(Qt::white));
  s.form.B_Sair->click();
  EXPECT_FALSE(s.form.isVisible());

  Screen<ui::TF_Single_Form5> esc;
  esc.first->setFocus();
  QTest::keyClick(esc.first, Qt::Key_Escape);
  EXPECT_FALSE(esc.form.isVisible());
}

TEST(SingleForm, EnterMovesToTheNextControlButStaysInAMemo) {
  Screen<ui::TF_Single_Form5> s;
  s.first->setFocus();
  QTest::keyClick(s.first, Qt::Key_Return);
  EXPECT_EQ(s.form.focusWidget(), s.second);
  EXPECT_TRUE(s.form.isVisible()) << "Enter is swallowed, never a default button";

  s.memo->setFocus();
  s.memo->setPlainText("a");
  s.memo->moveCursor(QTextCursor::End);
  QTest::keyClick(s.memo, Qt::Key_Return);
  EXPECT_EQ(s.form.focusWidget(), s.memo);
  EXPECT_EQ(s.memo->toPlainText(), "a\n");
}

TEST(SingleForm, EnterInAGridMovesOneColumnRightAndWraps) {
  Screen<ui::TF_Single_Form5> s;
  s.grid->setFocus();
  s.grid->setCurrentIndex(s.model.index(1, 0));
  QTest::keyClick(s.grid, Qt::Key_Return);
  EXPECT_EQ(s.grid->currentIndex(), s.model.index(1, 1));
  s.grid->setColumnHidden(2, true);
  QTest::keyClick(s.grid, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(s.grid->currentIndex(), s.model.index(1, 0)) << "a hidden last column is skipped, then it wraps";
  EXPECT_EQ(s.form.focusWidget(), s.grid);
}

TEST(FilterForm, ButtonsEndTheDialogAfterPostingThePendingEdit) {
  struct Case {
    const char* name;
    bool ok;
    int result;
  };
  for (const Case c : {Case{"&OK", true, QDialog::Accepted}, Case{"&Cancela", false, QDialog::Rejected}}) {
    SCOPED_TRACE(c.name);
    Screen<ui::TFilter5> s;
    EXPECT_EQ(s.form.SpeedButton2->text(), "&OK");
    EXPECT_EQ(s.form.SpeedButton1->text(), "&Cancela");
    bool posted = false;
    bool postedBeforeClose = false;
    QObject::connect(s.first, &QLineEdit::editingFinished, [&] {
      posted = true;
      postedBeforeClose = s.form.isVisible();
    });
    s.first->setFocus();
    QTest::keyClicks(s.first, "123");
    (c.ok ? s.form.SpeedButton2 : s.form.SpeedButton1)->click();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(postedBeforeClose);
    EXPECT_EQ(s.form.result(), c.result);
    EXPECT_FALSE(s.form.isVisible());
  }
}

TEST(FilterForm, EnterMovesOnAndDoesNothingWithoutAFocusedControl) {
  Screen<ui::TFilter5> s;
  s.first->setFocus();
  QTest::keyClick(s.first, Qt::Key_Return);
  EXPECT_EQ(s.form.focusWidget(), s.second);
  EXPECT_TRUE(s.form.isVisible());

  // Without a focused control the dialog leaves Enter alone; the single form goes to its first
  // control.
  Screen<ui::TFilter5> none;
  none.form.setFocusPolicy(Qt::StrongFocus);
  none.form.setFocus();
  ASSERT_EQ(none.form.focusWidget(), &none.form);
  QTest::keyClick(&none.form, Qt::Key_Return);
  EXPECT_EQ(none.form.focusWidget(), &none.form);
  EXPECT_TRUE(none.form.isVisible());

  Screen<ui::TF_Single_Form5> single;
  single.form.setFocusPolicy(Qt::StrongFocus);
  single.form.setFocus();
  QTest::keyClick(&single.form, Qt::Key_Return);
  EXPECT_EQ(single.form.focusWidget(), single.first);
}

// ---- sounds

TEST(SoundPlayer, PlaysAnExistingFileElseBeepsAndIgnoresPlayerErrors) {
  QTemporaryDir dir;
  QFile bad(dir.filePath("ruim.wav"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("RIFF????WAVEjunk");
  bad.close();
  std::vector<std::pair<ui::SoundPlayer::Outcome, QString>> log;
  ui::SoundPlayer::setObserver([&](ui::SoundPlayer::Outcome o, const QString& f) { log.emplace_back(o, f); });
  ui::SoundPlayer player;
  EXPECT_EQ(player.play(), ui::SoundPlayer::Outcome::Beep) << "no file set";
  player.setFileName(dir.filePath("ausente.wav"));
  EXPECT_EQ(player.play(), ui::SoundPlayer::Outcome::Beep);
  player.setFileName(dir.path());
  EXPECT_EQ(player.play(), ui::SoundPlayer::Outcome::Beep) << "a folder is no sound file";
  player.setFileName(bad.fileName());
  EXPECT_EQ(player.play(), ui::SoundPlayer::Outcome::File);
  EXPECT_EQ(player.play(), ui::SoundPlayer::Outcome::File) << "playing again after an error";
  QTest::qWait(50);   // let the player report its error
  ui::SoundPlayer::setObserver({});
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3].second, bad.fileName());
  EXPECT_EQ(player.lastOutcome(), ui::SoundPlayer::Outcome::File);
}

// ---- grid model

TEST(QueryTableModel, WithoutAQueryHasTheTitlesAndNoRows) {
  ui::QueryTableModel model;
  model.setQuery(nullptr, {{"CODIGO", "Código"}, {"NOME", "Nome"}});
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Nome");
  EXPECT_EQ(model.fieldName(0), "CODIGO");
  EXPECT_EQ(model.columnOfField("nome"), 1);
  EXPECT_EQ(model.columnOfField("X"), -1);
}

}  // namespace
