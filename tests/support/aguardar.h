#pragma once
// Runs the event loop until a condition holds or the time is up; whether it holds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace test_support {

inline bool aguardar(const std::function<bool()>& condicao, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!condicao()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace test_support
