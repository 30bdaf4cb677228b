#include "print_test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace printtest {

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
  if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
  qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
  if (previous_) qputenv(name_.constData(), *previous_);
  else qunsetenv(name_.constData());
}

void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
    throw std::runtime_error(("cannot write " + path).toStdString());
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

quint16 freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

QString labelSinkProgram() {
  const QString binaryDir = qEnvironmentVariable("SAIDA_BINARY_DIR");
  const QString base = binaryDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : binaryDir;
  return QFileInfo(base + QStringLiteral("/tools/label-sink/label-sink")).absoluteFilePath();
}

}  // namespace printtest
