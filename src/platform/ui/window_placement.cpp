#include "platform/ui/window_placement.h"

#include <QApplication>
#include <algorithm>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

QScreen* screenForWindow(const QWidget* window) {
  if (window) {
    if (const QWidget* parent = window->parentWidget())
      if (QScreen* s = parent->window()->screen()) return s;
  }
  if (const QWidget* active = QApplication::activeWindow())
    if (active != window)
      if (QScreen* s = active->screen()) return s;
  if (QScreen* s = QGuiApplication::screenAt(QCursor::pos())) return s;
  return QGuiApplication::primaryScreen();
}

void maximizeOnScreen(QWidget* window) {
  QScreen* screen = screenForWindow(window);
  if (!screen) return;
  if (window->screen() != screen) window->setScreen(screen);
  window->setGeometry(screen->availableGeometry());
  window->setWindowState((window->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                         Qt::WindowMaximized);
}

QWidget* windowToOpenOver() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

void centerOver(QWidget* window, const QWidget* over) {
  QScreen* screen = over ? over->screen() : screenForWindow(window);
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect base = over ? over->frameGeometry() : area;
  // The frame a window manager adds is known only once the window is shown: until then the
  // window's own size stands for it.
  const QSize size = window->isVisible() ? window->frameGeometry().size() : window->size();
  QPoint topLeft = base.center() - QPoint(size.width() / 2, size.height() / 2);
  topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  window->move(topLeft);
}

}  // namespace ui
