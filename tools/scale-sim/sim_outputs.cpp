#include "sim_outputs.h"

#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace scalesim {

PtyOutput::PtyOutput(QObject* parent) : QObject(parent) {}

PtyOutput::~PtyOutput() {
  if (!link_.isEmpty()) QFile::remove(link_);
  if (slaveHold_ >= 0) ::close(slaveHold_);
  if (master_ >= 0) ::close(master_);
}

bool PtyOutput::start(const QString& link, QString* error) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  char name[128] = {};
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    *error = QStringLiteral("cannot name the pseudo-terminal");
    return false;
  }
  slave_ = QString::fromLocal8Bit(name);
  slaveHold_ = ::open(name, O_RDWR | O_NOCTTY);
  if (slaveHold_ >= 0) {
    termios t{};
    if (::tcgetattr(slaveHold_, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(slaveHold_, TCSANOW, &t);
    }
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (!link.isEmpty()) {
    QFile::remove(link);
    if (!QFile::link(slave_, link)) {
      *error = QStringLiteral("cannot create the link %1").arg(link);
      return false;
    }
    link_ = link;
  }
  notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &PtyOutput::readMaster);
  return true;
}

void PtyOutput::readMaster() {
  char buf[512];
  QByteArray got;
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, n);
  }
  if (!got.isEmpty()) emit received(got);
}

void PtyOutput::send(const QByteArray& bytes) {
  if (master_ < 0) return;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
    if (n <= 0) return;   // line buffer full: nobody is reading, the frame is dropped
    done += n;
  }
}

TcpOutput::TcpOutput(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* c = server_->nextPendingConnection()) {
      clients_.insert(c, true);
      connect(c, &QTcpSocket::readyRead, this, [this, c] { emit received(c, c->readAll()); });
      connect(c, &QTcpSocket::disconnected, this, [this, c] {
        clients_.remove(c);
        c->deleteLater();
      });
    }
  });
}

bool TcpOutput::start(const QString& host, quint16 port, QString* error) {
  QHostAddress address;
  if (host == QLatin1String("localhost")) address = QHostAddress::LocalHost;
  else if (!address.setAddress(host)) {
    *error = QStringLiteral("\"%1\" is not an IP address").arg(host);
    return false;
  }
  if (!server_->listen(address, port)) {
    *error = QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(server_->errorString());
    return false;
  }
  return true;
}

QString TcpOutput::address() const {
  return server_->serverAddress().toString() + QLatin1Char(':') + QString::number(server_->serverPort());
}

void TcpOutput::broadcast(const QByteArray& bytes) {
  for (auto it = clients_.cbegin(); it != clients_.cend(); ++it) sendTo(it.key(), bytes);
}

void TcpOutput::sendTo(QTcpSocket* client, const QByteArray& bytes) {
  if (client->state() == QAbstractSocket::ConnectedState) client->write(bytes);
}

bool FileOutput::write(const QString& line, QString* error) {
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly)) {
    *error = f.errorString();
    return false;
  }
  f.write(line.toLatin1() + "\r\n");
  if (!f.commit()) {
    *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace scalesim
