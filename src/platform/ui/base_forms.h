#pragma once
// Base forms of the station's screens and dialogs.
//
// TF_Global_Form5  a window with a white tool bar (`ToolBar1`) on top and a client area below.
// TF_Single_Form5  adds `B_Sair` ("&Sair") and the pop-up item `Sair1` (Esc); previews keys so
//                  that Enter moves to the next control, or to the next grid column in a grid.
// TFilter5         dialog base with `SpeedButton2` ("&OK") and `SpeedButton1` ("&Cancela"), each
//                  taking the focus away from the active control first so that its edit is posted.
#include <QDialog>

class QAction;
class QAbstractItemView;
class QFrame;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace ui {

class TF_Global_Form5 : public QDialog {
  Q_OBJECT
 public:
  explicit TF_Global_Form5(QWidget* parent = nullptr);

  QFrame* ToolBar1 = nullptr;
  QHBoxLayout* toolBarLayout() const { return toolBarLayout_; }
  // The area below the tool bar where a form puts its controls.
  QVBoxLayout* clientLayout() const { return clientLayout_; }

  // Adds a flat tool-bar button with a caption (and hint) at the end of the tool bar buttons.
  QToolButton* addToolButton(const QString& objectName, const QString& caption, const QString& hint = {});
  // Puts a button built elsewhere (a panel's) on the tool bar, flat like the others.
  void addToolButton(QToolButton* button);

 private:
  QHBoxLayout* toolBarLayout_ = nullptr;
  QVBoxLayout* clientLayout_ = nullptr;
};

// Enter handling shared by the base forms. Returns true when the key was taken.
//  - focus in a grid: the grid's current column moves one to the right (wrapping to the first);
//  - focus in a memo (multi-line text): the key is left to the memo;
//  - focus elsewhere: the key is swallowed and the focus moves to the next control;
//  - no focused control: with `nothingWithoutFocus` the key is left alone, else it is swallowed.
bool handleEnterKey(QWidget* form, bool nothingWithoutFocus);

// Moves the current column of a grid one to the right, wrapping from the last visible column to
// the first.
void moveToNextGridColumn(QAbstractItemView* grid);

class TF_Single_Form5 : public TF_Global_Form5 {
  Q_OBJECT
 public:
  explicit TF_Single_Form5(QWidget* parent = nullptr);
  ~TF_Single_Form5() override;

  QToolButton* B_Sair = nullptr;
  QAction* Sair1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFilter5 : public TF_Global_Form5 {
  Q_OBJECT
 public:
  explicit TFilter5(QWidget* parent = nullptr);
  ~TFilter5() override;

  QToolButton* SpeedButton2 = nullptr;   // "&OK"
  QToolButton* SpeedButton1 = nullptr;   // "&Cancela"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void releaseFocusThen(int result);
};

// True when `event` is a key press of Enter (main or keypad) with no modifier other than keypad.
bool isEnterKey(QEvent* event);

}  // namespace ui
