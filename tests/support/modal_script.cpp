#include "modal_script.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace testing_support {

namespace {
// Forgets a handled window as soon as it hides, so that a shared dialog shown again gets the
// next action.
class HideWatcher : public QObject {
 public:
  std::function<void(QObject*)> onHide;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && onHide) onHide(watched);
    return false;
  }
};
}  // namespace

struct ModalScript::State {
  HideWatcher watcher;
  std::deque<Action> actions;
  std::vector<QPointer<QWidget>> handled;   // windows whose action ran, while they stay shown
  std::vector<QElapsedTimer> since;
  std::vector<QString> seen;
  int shown = 0;
  int running = 0;   // actions started and not returned yet (nested modal windows)
  bool alive = true;
};

namespace {
constexpr int PollMs = 5;
constexpr qint64 StuckMs = 15000;
}  // namespace

void dismiss(QWidget* window) {
  if (auto* d = qobject_cast<QDialog*>(window)) d->done(QDialog::Rejected);
  else if (window) window->close();
}

void ModalScript::failWrongWindow(QWidget* w, const char* expected) {
  ADD_FAILURE() << "expected a modal " << expected << ", got " << w->metaObject()->className();
  dismiss(w);
}

ModalScript::ModalScript() : state_(std::make_shared<State>()) {
  State* st = state_.get();
  st->watcher.onHide = [st](QObject* w) {
    for (size_t i = 0; i < st->handled.size(); ++i)
      if (st->handled[i] == w) {
        st->handled.erase(st->handled.begin() + i);
        st->since.erase(st->since.begin() + i);
        return;
      }
  };
  // Not polled at once: the actions are written after the script is made, and a window that is
  // modal already must wait for them.
  std::shared_ptr<State> state = state_;
  QTimer::singleShot(0, [state] { poll(state); });
}

ModalScript::~ModalScript() {
  state_->alive = false;
  for (auto& w : state_->handled)
    if (w) w->removeEventFilter(&state_->watcher);
  if (!state_->actions.empty())
    ADD_FAILURE() << state_->actions.size() << " scripted modal window(s) never appeared";
}

int ModalScript::shown() const { return state_->shown; }
bool ModalScript::finished() const { return state_->actions.empty() && state_->running == 0; }

bool ModalScript::waitFinished(int ms) {
  QElapsedTimer t;
  t.start();
  while (!finished()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, PollMs);
  }
  return true;
}
const std::vector<QString>& ModalScript::seen() const { return state_->seen; }

ModalScript& ModalScript::then(Action action) {
  state_->actions.push_back(std::move(action));
  return *this;
}

void ModalScript::poll(std::shared_ptr<State> state) {
  if (!state->alive) return;
  // The next poll is armed first: the action below may run a nested event loop for a long time.
  QTimer::singleShot(PollMs, [state] { poll(state); });

  // Forget windows that were hidden since their action ran (a shared dialog shows again).
  for (size_t i = 0; i < state->handled.size();) {
    if (!state->handled[i] || !state->handled[i]->isVisible()) {
      state->handled.erase(state->handled.begin() + i);
      state->since.erase(state->since.begin() + i);
    } else {
      ++i;
    }
  }
  QWidget* top = QApplication::activeModalWidget();
  if (!top || !top->isVisible()) return;
  for (size_t i = 0; i < state->handled.size(); ++i) {
    if (state->handled[i] != top) continue;
    // The clock runs from the end of the window's action: an action may work inside it for long.
    if (state->since[i].isValid() && state->since[i].elapsed() > StuckMs) {
      ADD_FAILURE() << "modal " << top->metaObject()->className() << " still open long after its action";
      dismiss(top);
    }
    return;
  }
  top->installEventFilter(&state->watcher);
  state->handled.emplace_back(top);
  state->since.emplace_back();
  state->seen.push_back(QString::fromLatin1(top->metaObject()->className()));
  ++state->shown;
  if (state->actions.empty()) {
    ADD_FAILURE() << "unexpected modal window " << top->metaObject()->className() << " ("
                  << top->objectName().toStdString() << ")";
    dismiss(top);
    return;
  }
  Action action = std::move(state->actions.front());
  state->actions.pop_front();
  ++state->running;
  struct Ran {
    State* st;
    ~Ran() { --st->running; }
  } ran{state.get()};
  QPointer<QWidget> window(top);
  action(top);
  for (size_t i = 0; i < state->handled.size(); ++i)
    if (window && state->handled[i] == window) state->since[i].start();
}

}  // namespace testing_support
