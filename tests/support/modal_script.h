#pragma once
// Drives the modal windows that the code under test opens: each window that becomes modal gets
// the next scripted action, run inside that window's own event loop. A modal window with no
// action left, or one still open long after its action ran, is closed and fails the test, so a
// test never blocks on a window.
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
  bool finished() const;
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
