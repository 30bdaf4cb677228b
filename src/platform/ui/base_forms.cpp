#include "platform/ui/base_forms.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ui {

// ---- TF_Global_Form5

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TF_Global_Form5"));
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);

  ToolBar1 = new QFrame(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setAutoFillBackground(true);
  QPalette pal = ToolBar1->palette();
  pal.setColor(QPalette::Window, Qt::white);
  ToolBar1->setPalette(pal);
  ToolBar1->setFrameShape(QFrame::StyledPanel);
  toolBarLayout_ = new QHBoxLayout(ToolBar1);
  toolBarLayout_->setContentsMargins(4, 2, 4, 2);
  toolBarLayout_->setSpacing(2);
  toolBarLayout_->addStretch(1);
  main->addWidget(ToolBar1);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  clientLayout_ = new QVBoxLayout(client);
  clientLayout_->setContentsMargins(6, 6, 6, 6);
  main->addWidget(client, 1);
}

QToolButton* TF_Global_Form5::addToolButton(const QString& objectName, const QString& caption, const QString& hint) {
  auto* b = new QToolButton(ToolBar1);
  b->setObjectName(objectName);
  b->setText(caption);
  b->setToolTip(hint);
  addToolButton(b);
  return b;
}

void TF_Global_Form5::addToolButton(QToolButton* b) {
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setFocusPolicy(Qt::NoFocus);
  // Buttons stand before the stretch that closes the tool bar.
  toolBarLayout_->insertWidget(toolBarLayout_->count() - 1, b);
}

// ---- Enter handling

bool isEnterKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
         (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

namespace {

bool isGrid(QWidget* w) { return qobject_cast<QTableView*>(w) || qobject_cast<QTreeView*>(w); }
bool isMemo(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w); }

// The next control of the form in tab order that can take the focus.
QWidget* nextControl(QWidget* form, QWidget* from) {
  QWidget* w = from;
  while (true) {
    w = w->nextInFocusChain();
    if (!w || w == from) return nullptr;
    if (w->window() == form && w != form && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) &&
        w->isEnabled() && !w->focusProxy())
      return w;
  }
}

bool isColumnHidden(QAbstractItemView* grid, int column) {
  if (auto* t = qobject_cast<QTableView*>(grid)) return t->isColumnHidden(column);
  if (auto* t = qobject_cast<QTreeView*>(grid)) return t->isColumnHidden(column);
  return false;
}

}  // namespace

void moveToNextGridColumn(QAbstractItemView* grid) {
  QAbstractItemModel* model = grid->model();
  if (!model) return;
  const int columns = model->columnCount();
  if (columns == 0 || model->rowCount() == 0) return;
  QModelIndex current = grid->currentIndex();
  const int row = current.isValid() ? current.row() : 0;
  int column = current.isValid() ? current.column() : -1;
  for (int step = 0; step < columns; ++step) {
    column = (column + 1) % columns;
    if (!isColumnHidden(grid, column)) break;
  }
  grid->setCurrentIndex(model->index(row, column));
}

bool handleEnterKey(QWidget* form, bool nothingWithoutFocus) {
  QWidget* focused = form->focusWidget();
  if (focused && focused->window() != form) focused = nullptr;
  if (!focused || focused == form) {
    if (nothingWithoutFocus) return false;
    if (QWidget* first = nextControl(form, form)) first->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (isMemo(focused)) return false;
  if (auto* view = qobject_cast<QAbstractItemView*>(focused); view && isGrid(view)) {
    moveToNextGridColumn(view);
    return true;
  }
  if (QWidget* next = nextControl(form, focused)) next->setFocus(Qt::TabFocusReason);
  return true;
}

// ---- TF_Single_Form5

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
  setObjectName(QStringLiteral("TF_Single_Form5"));
  B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
  connect(B_Sair, &QToolButton::clicked, this, &QWidget::close);

  Sair1 = new QAction(QStringLiteral("&Sair"), this);
  Sair1->setObjectName(QStringLiteral("Sair1"));
  Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
  Sair1->setShortcutContext(Qt::WindowShortcut);
  connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);
  addAction(Sair1);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // The form sees the keys before its controls.
  qApp->installEventFilter(this);
  // Let the window messages that are waiting run before the form goes on.
  QCoreApplication::processEvents();
}

TF_Single_Form5::~TF_Single_Form5() { qApp->removeEventFilter(this); }

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isEnterKey(event) &&
      static_cast<QWidget*>(watched)->window() == this)
    return handleEnterKey(this, false);
  return TF_Global_Form5::eventFilter(watched, event);
}

// ---- TFilter5

TFilter5::TFilter5(QWidget* parent) : TF_Global_Form5(parent) {
  setObjectName(QStringLiteral("TFilter5"));
  SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
  SpeedButton1 = addToolButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { releaseFocusThen(QDialog::Accepted); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { releaseFocusThen(QDialog::Rejected); });
  qApp->installEventFilter(this);
}

TFilter5::~TFilter5() { qApp->removeEventFilter(this); }

void TFilter5::releaseFocusThen(int result) {
  // Taking the focus away runs the exit handler of the active control, which posts its edit.
  if (QWidget* w = focusWidget(); w && w != this) w->clearFocus();
  done(result);
}

bool TFilter5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isEnterKey(event) &&
      static_cast<QWidget*>(watched)->window() == this)
    return handleEnterKey(this, true);
  return TF_Global_Form5::eventFilter(watched, event);
}

}  // namespace ui
