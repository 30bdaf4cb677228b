#pragma once
// Test helpers for the station's port names: COM1 to COM20 mapped to paths that do not exist,
// except those a test maps to a pseudo-terminal; and a device that keeps sending on a pty.
#include "support/pty_pair.h"
#include "support/scripted_prompter.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace weighing_test {

class PortMap {
 public:
  PortMap() {
    for (int n = 1; n <= 20; ++n) set(n, QStringLiteral("/nonexistent/com%1").arg(n));
  }
  ~PortMap() {
    for (int n = 1; n <= 20; ++n) qunsetenv(key(n).constData());
  }
  PortMap(const PortMap&) = delete;
  PortMap& operator=(const PortMap&) = delete;

  void set(int n, const QString& path) { qputenv(key(n).constData(), path.toLocal8Bit()); }

 private:
  static QByteArray key(int n) { return QByteArray("SAIDA_PORTS_COM") + QByteArray::number(n); }
};

// Writes `data` to the master side every `intervalMs` until destroyed, like a scale streaming.
class Streamer {
 public:
  Streamer(test_support::PtyPair& pty, QByteArray data, int intervalMs = 2)
      : thread_([this, &pty, data, intervalMs] {
          while (!stop_) {
            pty.write(data);
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
          }
        }) {}
  ~Streamer() {
    stop_ = true;
    thread_.join();
  }
  Streamer(const Streamer&) = delete;
  Streamer& operator=(const Streamer&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

inline test_support::Expectation& expectAdvertencia(test_support::ScriptedPrompter& p, const QString& text) {
  return p.expectMessage(text, ui::Button::Ok)
      .withCaption(QStringLiteral(".:: Advertência ::."))
      .withType(ui::MessageType::Warning)
      .withButtons({ui::Button::Ok});
}

}  // namespace weighing_test
