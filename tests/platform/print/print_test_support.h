#pragma once
// Helpers of the printer tests: scoped settings through the environment, temporary folders,
// files, free ports.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace printtest {

// Sets an environment variable for the lifetime of the object (settings are read through
// SAIDA_<GROUP>_<NAME>), restoring the previous value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  QByteArray name_;
  std::optional<QByteArray> previous_;
};

// Short transport timeouts for failure tests.
struct ShortTimeouts {
  ScopedEnv connect{"SAIDA_PRINTING_CONNECT_TIMEOUT_MS", "400"};
  ScopedEnv write{"SAIDA_PRINTING_WRITE_TIMEOUT_MS", "400"};
};

// Changes the current directory for the lifetime of the object.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const QString& dir) : previous_(QDir::currentPath()) { QDir::setCurrent(dir); }
  ~ScopedCurrentDir() { QDir::setCurrent(previous_); }

 private:
  QString previous_;
};

void writeFile(const QString& path, const QByteArray& data);
QByteArray readFile(const QString& path);
// A TCP port on 127.0.0.1 that nothing listens on right now.
quint16 freePort();
// The label-sink program of this build.
QString labelSinkProgram();

}  // namespace printtest
