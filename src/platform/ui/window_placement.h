#pragma once
// Where the station's windows open: a full-screen window fills the screen it is shown on, with or
// without a window manager; a window opened over another opens centred on it.
class QScreen;
class QWidget;

namespace ui {

// The screen a window opens on: its parent's, else the active window's, else the one under the
// mouse pointer, else the primary screen.
QScreen* screenForWindow(const QWidget* window);

// Gives `window` the available area of its screen and the maximised state. The geometry is set
// as well as the state: without a window manager nobody else gives a maximised window its size.
// Call it before the window is shown (or from its show event).
void maximizeOnScreen(QWidget* window);

// The window under which a window without a parent opens: the active modal window, else the
// active window (null when neither is there).
QWidget* windowToOpenOver();

// Moves a top-level `window` so that it is centred on `over` (or, without one, on its screen's
// available area), kept inside that area.
void centerOver(QWidget* window, const QWidget* over);

}  // namespace ui
