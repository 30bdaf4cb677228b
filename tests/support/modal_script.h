#pragma once
// Drives the modal windows that the code under test opens: each window that becomes modal gets
// the next scripted action, run inside that window's own event loop. A modal window with no
// action left, or one still open long after its action ran, is closed and fails the test, so a
// test never blocks on a window.
//
// The script looks at the windows only while events run, never while it is being written: a
// window that is already modal when the script starts (a window-modal list opened with open(),
// say) gets the first action, and the windows its action opens in turn get the next ones, each
// action running inside the event loop of the window below it. A window-modal window shown with
// open() has no event loop of its own: the test gives it one with waitFinished().
//
//   ModalScript modais;
//   modais.then<Lista>([](Lista* l) { l->btnEstornar->click(); })     // already open
//         .then<Detalhe>([](Detalhe* d) { d->Confirmar(); });       // opened by the click
//   ASSERT_TRUE(modais.waitFinished());
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

class ModalScript {
 public:
  using Action = std::function<void(QWidget*)>;

  ModalScript();
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // The action for the next modal window that appears.
  ModalScript& then(Action action);
  // The same, for a window that must be a T (the test fails otherwise).
  template <typename T>
  ModalScript& then(std::function<void(T*)> action) {
    return then([action](QWidget* w) {
      T* typed = qobject_cast<T*>(w);
      if (!typed) failWrongWindow(w, T::staticMetaObject.className());
      else action(typed);
    });
  }

  int shown() const;
  // Every action has run and returned (an action that opened another modal window returns only
  // after that window closed).
  bool finished() const;
  // Runs the event loop until finished(), at most `ms` milliseconds; false when the time ran out
  // (the windows that never appeared fail the test when the script goes).
  bool waitFinished(int ms = 30000);
  // Class names of the modal windows seen, in order.
  const std::vector<QString>& seen() const;

  static void failWrongWindow(QWidget* w, const char* expected);

 private:
  struct State;
  static void poll(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// Closes a dialog the way its window would be dismissed when a test has nothing else to do.
void dismiss(QWidget* window);

}  // namespace testing_support
