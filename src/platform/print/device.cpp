#include "platform/print/device.h"

#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/config/settings.h"
#include "platform/print/print_log.h"

Q_LOGGING_CATEGORY(lcPrint, "saida.print")

namespace print {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

milliseconds settingMs(const char* key, milliseconds fallback) {
  bool ok = false;
  const qlonglong v = config::value(QString::fromLatin1(key)).toLongLong(&ok);
  if (!ok || v <= 0) return fallback;
  return milliseconds(v);
}

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// poll() on one descriptor until `deadline`; returns revents, 0 on time-out.
short waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, remainingMs(deadline));
    if (r > 0) return p.revents;
    if (r == 0) return 0;
    if (errno != EINTR) return POLLERR;
  }
}

QString sentOf(qsizetype done, qsizetype total) {
  return QStringLiteral("%1 of %2 bytes sent").arg(done).arg(total);
}

// ---------------------------------------------------------------------------------------------
// A device or file path.
class PathDevice final : public Device {
 public:
  explicit PathDevice(QString portText) : portText_(std::move(portText)) {}
  ~PathDevice() override { abort(); }

  QString description() const override { return path_.isEmpty() ? portText_ : path_; }

  void open() override {
    resolve();
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (mayCreate_) flags |= O_CREAT | O_TRUNC;
    const QByteArray native = path_.toLocal8Bit();
    int fd;
    do fd = ::open(native.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int err = errno;
      if (err == ENXIO)
        fail(DeviceStep::Open, QStringLiteral("%1: nobody is reading the device (printer not connected)").arg(path_));
      if (err == ENOENT && !mayCreate_)
        fail(DeviceStep::Open, QStringLiteral("%1: no such device").arg(path_));
      fail(DeviceStep::Open, QStringLiteral("%1: %2").arg(path_, errnoText(err)));
    }
    fd_ = fd;
    tty_ = ::isatty(fd_) == 1;
    if (tty_) {
      // Label data goes out byte for byte: no CR insertion or other output processing.
      termios t{};
      if (::tcgetattr(fd_, &t) == 0) {
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(fd_, TCSANOW, &t);
      }
    }
  }

  void write(const QByteArray& data) override {
    if (fd_ < 0) fail(DeviceStep::Write, QStringLiteral("%1: device is not open").arg(description()));
    SigPipeGuard guard;
    const milliseconds idle = timeouts().write;
    qsizetype done = 0;
    while (done < data.size()) {
      const ssize_t r = ::write(fd_, data.constData() + done, static_cast<size_t>(data.size() - done));
      if (r > 0) {
        done += r;
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && errno == EAGAIN) {
        const short ev = waitFor(fd_, POLLOUT, Clock::now() + idle);
        if (ev == 0)
          fail(DeviceStep::Write, QStringLiteral("%1: the device took no data for %2 ms (%3)")
                                      .arg(path_).arg(idle.count()).arg(sentOf(done, data.size())));
        continue;  // a writable or failed device: the next write() tells which
      }
      const int err = r < 0 ? errno : EIO;
      if (err == EPIPE)
        fail(DeviceStep::Write, QStringLiteral("%1: the device reader went away (%2)").arg(path_, sentOf(done, data.size())));
      fail(DeviceStep::Write, QStringLiteral("%1: %2 (%3)").arg(path_, errnoText(err), sentOf(done, data.size())));
    }
  }

  void close() override {
    if (fd_ < 0) return;
    if (tty_) drainTty();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
      fail(DeviceStep::Close, QStringLiteral("%1: %2").arg(path_, errnoText(errno)));
  }

  void abort() override {
    if (fd_ < 0) return;
    if (tty_) ::tcflush(fd_, TCOFLUSH);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  [[noreturn]] void fail(DeviceStep step, const QString& detail) {
    if (step != DeviceStep::Open) abort();
    throw DeviceError(step, detail);
  }

  void resolve() {
    const QString text = portText_.trimmed();
    const QString upper = text.toUpper();
    if (text.isEmpty()) fail(DeviceStep::Open, QStringLiteral("no printer port given"));
    if (text.startsWith(QLatin1String("\\\\")))
      fail(DeviceStep::Open, QStringLiteral("%1: shared Windows printer paths cannot be reached here; "
                                            "use a CUPS queue or tcp://host:port").arg(text));
    if (upper == QLatin1String("PRN") || upper == QLatin1String("PRN:")) {
      const QString mapped = config::text(QStringLiteral("%1/PRN").arg(config::keys::PortMapGroup));
      path_ = mapped.isEmpty() ? config::resolvePortName(QStringLiteral("LPT1")) : mapped;
      mayCreate_ = false;
      return;
    }
    const QString resolved = config::resolvePortName(text);
    if (resolved != text) {
      path_ = resolved;
      mayCreate_ = false;
      return;
    }
    path_ = text;
    mayCreate_ = !text.startsWith(QLatin1String("/dev/"));
  }

  // Waits until the serial line sent what is queued, as long as it keeps moving.
  void drainTty() {
    const milliseconds idle = timeouts().write;
    int pending = 0;
    if (::ioctl(fd_, TIOCOUTQ, &pending) != 0) return;
    auto deadline = Clock::now() + idle;
    while (pending > 0) {
      if (Clock::now() >= deadline)
        fail(DeviceStep::Write, QStringLiteral("%1: %2 bytes still queued after %3 ms without progress")
                                    .arg(path_).arg(pending).arg(idle.count()));
      ::poll(nullptr, 0, 10);
      int now = 0;
      if (::ioctl(fd_, TIOCOUTQ, &now) != 0) return;
      if (now < pending) deadline = Clock::now() + idle;
      pending = now;
    }
  }

  QString portText_;
  QString path_;
  bool mayCreate_ = true;
  bool tty_ = false;
  int fd_ = -1;
};

// ---------------------------------------------------------------------------------------------
// Raw TCP to a network label printer.
class TcpDevice final : public Device {
 public:
  explicit TcpDevice(QString portText) : portText_(std::move(portText)) {}
  ~TcpDevice() override { abort(); }

  QString description() const override { return portText_.trimmed(); }

  void open() override {
    const QUrl url(portText_.trimmed(), QUrl::StrictMode);
    const int port = url.port();
    const QString path = url.path();
    if (!url.isValid() || url.scheme() != QLatin1String("tcp") || url.host().isEmpty() || port < 1 ||
        port > 65535 || !(path.isEmpty() || path == QLatin1String("/")) || url.hasQuery())
      fail(DeviceStep::Open, QStringLiteral("bad network printer address \"%1\" (expected tcp://host:port)")
                                 .arg(portText_.trimmed()));
    host_ = url.host();
    port_ = port;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray host = host_.toUtf8();
    const QByteArray service = QByteArray::number(port_);
    const int gai = ::getaddrinfo(host.constData(), service.constData(), &hints, &list);
    if (gai != 0)
      fail(DeviceStep::Open, QStringLiteral("%1: cannot resolve host: %2").arg(description(), QString::fromLocal8Bit(gai_strerror(gai))));

    const milliseconds connectTimeout = timeouts().connect;
    const auto deadline = Clock::now() + connectTimeout;
    QString lastError = QStringLiteral("no address");
    for (addrinfo* a = list; a && fd_ < 0; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) {
        lastError = errnoText(errno);
        continue;
      }
      int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
      if (r != 0 && errno == EINPROGRESS) {
        const short ev = waitFor(fd, POLLOUT, deadline);
        if (ev == 0) {
          ::close(fd);
          lastError = QStringLiteral("no answer within %1 ms").arg(connectTimeout.count());
          break;
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError == 0) r = 0;
        else errno = soError;
      }
      if (r == 0) {
        fd_ = fd;
        break;
      }
      lastError = errno == ECONNREFUSED ? QStringLiteral("connection refused (printer down or port closed)") : errnoText(errno);
      ::close(fd);
    }
    ::freeaddrinfo(list);
    if (fd_ < 0) fail(DeviceStep::Open, QStringLiteral("%1: %2").arg(description(), lastError));
  }

  void write(const QByteArray& data) override {
    if (fd_ < 0) fail(DeviceStep::Write, QStringLiteral("%1: not connected").arg(description()));
    const milliseconds idle = timeouts().write;
    qsizetype done = 0;
    while (done < data.size()) {
      const ssize_t r = ::send(fd_, data.constData() + done, static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
      if (r > 0) {
        done += r;
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && errno == EAGAIN) {
        if (waitFor(fd_, POLLOUT, Clock::now() + idle) == 0)
          fail(DeviceStep::Write, QStringLiteral("%1: the printer took no data for %2 ms (%3)")
                                      .arg(description()).arg(idle.count()).arg(sentOf(done, data.size())));
        continue;
      }
      const int err = r < 0 ? errno : EIO;
      if (err == EPIPE || err == ECONNRESET)
        fail(DeviceStep::Write, QStringLiteral("%1: the printer dropped the connection (%2)").arg(description(), sentOf(done, data.size())));
      fail(DeviceStep::Write, QStringLiteral("%1: %2 (%3)").arg(description(), errnoText(err), sentOf(done, data.size())));
    }
  }

  // Half-closes and waits until the printer acknowledged every byte: a printer that stops reading
  // or drops the connection before that has not received the label.
  // A printer that acknowledged every byte and then fails the closing may have the label: that
  // failure is of step Close.
  void close() override {
    if (fd_ < 0) return;
    waitAcknowledged();
    if (::shutdown(fd_, SHUT_WR) != 0)
      fail(DeviceStep::Close, QStringLiteral("%1: the printer dropped the connection after taking every byte (%2)")
                                  .arg(description(), errnoText(errno)));
    waitAcknowledged(DeviceStep::Close);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
      throw DeviceError(DeviceStep::Close, QStringLiteral("%1: %2").arg(description(), errnoText(errno)));
  }

  std::optional<QByteArray> query(const QByteArray& request, const std::function<bool(const QByteArray&)>& complete) override {
    if (fd_ < 0) fail(DeviceStep::Write, QStringLiteral("%1: not connected").arg(description()));
    waitAcknowledged();
    // Every byte was acknowledged: from here on a failure (the printer resets the connection
    // before or instead of answering) leaves it unknown whether the printer acts on the data.
    try {
      write(request);
    } catch (const DeviceError& e) {
      throw DeviceError(DeviceStep::Close, e.detail());
    }
    const milliseconds idle = timeouts().write;
    const auto deadline = Clock::now() + idle;
    QByteArray answer;
    while (!complete(answer)) {
      const short ev = waitFor(fd_, POLLIN, deadline);
      if (ev == 0)
        fail(DeviceStep::Close, QStringLiteral("%1: no answer from the printer within %2 ms").arg(description()).arg(idle.count()));
      char buf[4096];
      const ssize_t r = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (r > 0) {
        answer.append(buf, r);
        continue;
      }
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (r == 0) fail(DeviceStep::Close, QStringLiteral("%1: the printer closed the connection without answering").arg(description()));
      fail(DeviceStep::Close, QStringLiteral("%1: the printer dropped the connection before answering (%2)").arg(description(), errnoText(errno)));
    }
    return answer;
  }

  void abort() override {
    if (fd_ < 0) return;
    linger l{1, 0};  // reset: nothing more is sent
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  [[noreturn]] void fail(DeviceStep step, const QString& detail) {
    abort();
    throw DeviceError(step, detail);
  }

  // Waits until the printer acknowledged every byte sent so far, as long as it keeps taking data;
  // a failure before that is of step `step`. What was acknowledged stays acknowledged when the
  // printer resets the connection afterwards (the count of unacknowledged bytes survives the
  // reset), so a reset after the last acknowledgement is not a failure here.
  void waitAcknowledged(DeviceStep step = DeviceStep::Write) {
    const milliseconds idle = timeouts().write;
    int pending = unacknowledged();
    if (pending > 0) {
      int soError = 0;
      socklen_t len = sizeof soError;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError != 0)
        fail(step, QStringLiteral("%1: the printer dropped the connection before taking every byte (%2)")
                       .arg(description(), errnoText(soError)));
    }
    auto deadline = Clock::now() + idle;
    bool peerClosed = false;
    while (pending > 0) {
      if (Clock::now() >= deadline)
        fail(step, QStringLiteral("%1: %2 bytes not acknowledged by the printer after %3 ms without progress")
                                    .arg(description()).arg(pending).arg(idle.count()));
      const auto slice = std::min(deadline, Clock::now() + milliseconds(20));
      if (peerClosed) {
        ::poll(nullptr, 0, remainingMs(slice));
      } else if (waitFor(fd_, POLLIN, slice) != 0) {
        char buf[4096];
        const ssize_t r = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (r == 0) peerClosed = true;
        if (r < 0 && errno != EAGAIN && errno != EINTR && unacknowledged() > 0)
          fail(step, QStringLiteral("%1: the printer dropped the connection before taking every byte (%2)")
                                      .arg(description(), errnoText(errno)));
      }
      const int now = unacknowledged();
      if (now < pending) deadline = Clock::now() + idle;
      pending = now;
    }
  }

  int unacknowledged() const {
    int n = 0;
    if (::ioctl(fd_, TIOCOUTQ, &n) != 0) return 0;
    return n;
  }

  QString portText_;
  QString host_;
  int port_ = 0;
  int fd_ = -1;
};

}  // namespace

Timeouts timeouts() {
  Timeouts t;
  t.connect = settingMs(ConnectTimeoutKey, t.connect);
  t.write = settingMs(WriteTimeoutKey, t.write);
  return t;
}

bool isNetworkPort(const QString& portText) {
  return portText.trimmed().startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
}

std::unique_ptr<Device> portDevice(const QString& portText) {
  if (isNetworkPort(portText)) return std::make_unique<TcpDevice>(portText);
  return std::make_unique<PathDevice>(portText);
}

SigPipeGuard::SigPipeGuard() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  wasBlocked_ = sigismember(&old, SIGPIPE) == 1;
}

SigPipeGuard::~SigPipeGuard() {
  if (!wasPending_) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe, nullptr, &zero) > 0) {
    }
  }
  if (!wasBlocked_) {
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  }
}

}  // namespace print
