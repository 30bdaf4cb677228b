/*
 * Plays the part of a label printer: takes raw jobs from a TCP port, a FIFO or both, and files
 * each one as a numbered .prn with optional PNG pictures. start() opens the inputs and runs one
 * thread for each; both threads hand finished jobs to store(), which writes the files, appends to
 * jobs_ under the mutex and then wakes waiters and calls the job callback. The mode can make the
 * sink stall or drop senders instead. stop() ends both threads through a flag and a wake pipe, and
 * only then closes the shared descriptors.
 */
#include "label_sink.h"

#include "labels/render/zpl_render.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace labelsink {

using Clock = std::chrono::steady_clock;

namespace {

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// Latin-1 gives every byte a character, so the fallback cannot fail. The text serves the summary
// only; jobs are stored as raw bytes.
QString decode(const QByteArray& data) {
  QStringDecoder utf8(QStringConverter::Utf8);
  const QString text = utf8.decode(data);
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(data);
}

// Numeric output avoids a name lookup, which could hold up the accept loop for each client.
QString peerName(const sockaddr_storage& addr) {
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), sizeof addr, host, sizeof host, service, sizeof service,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return QStringLiteral("?");
  return QStringLiteral("%1:%2").arg(QString::fromLatin1(host), QString::fromLatin1(service));
}

void resetAndClose(int fd) {
  // Lingering for zero seconds makes close() reset the connection and discard unsent data, so the
  // sender sees an error rather than a normal end.
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd);
}

}  // namespace

QString summarize(const QByteArray& data) {
  const QString text = decode(data);
  // Captures from ^FD up to the next caret: "^FDBeef^FS" gives "Beef".
  static const QRegularExpression fieldData(QStringLiteral("\\^FD([^\\^]*)"));
  QStringList fields;
  // Stops at three values that are not blank; blank fields do not count towards them.
  for (auto it = fieldData.globalMatch(text); it.hasNext() && fields.size() < 3;) {
    const QString value = it.next().captured(1).trimmed();
    if (!value.isEmpty()) fields << value;
  }
  if (!fields.isEmpty()) return QStringLiteral("%1 bytes, ^FD: %2").arg(data.size()).arg(fields.join(QStringLiteral(" | ")));
  // Without field data, the first line that is not blank describes the job, cut to 60 characters.
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    return QStringLiteral("%1 bytes, first line: \"%2\"").arg(data.size()).arg(trimmed.size() > 60 ? trimmed.left(60) + QStringLiteral("...") : trimmed);
  }
  return QStringLiteral("%1 bytes").arg(data.size());
}

QString summaryLine(const Job& job) {
  QString line = QStringLiteral("job %1: %2 from %3 -> %4").arg(job.number).arg(summarize(job.data), job.source, job.path);
  for (const QString& picture : job.pictures) line += QStringLiteral(", ") + QFileInfo(picture).fileName();
  return line;
}

namespace {

// The pictures of a job's labels, drawn before the job is filed.
struct Pictures {
  std::vector<QImage> images;
  // Warnings of the renderer, or the reason why there is no picture.
  QStringList notes;
};

// Rendering errors become notes, so a job that cannot be drawn is still filed.
Pictures drawPictures(const QByteArray& data, int dpi, zpl::GraphicStore& graphics) {
  Pictures out;
  try {
    zpl::Rendering r = zpl::render(data, {.dpi = dpi, .graphics = &graphics});
    for (const zpl::LabelPicture& label : r.labels) out.images.push_back(zpl::monochrome(label.image));
    out.notes = r.warnings;
  } catch (const std::exception& e) {
    out.notes << QStringLiteral("no picture: %1").arg(QString::fromUtf8(e.what()));
  }
  return out;
}

}  // namespace

LabelSink::LabelSink(Options options) : options_(std::move(options)) {
  setFaults(options_.paperOut, options_.headOpen, options_.paused);
  // store() tests this member, not the option it is copied from.
  pictures_ = options_.pictures;
}

// Only three values vary: paper out and pause in the first line, head open in the second. With
// only the paper out, the first line starts "030,1,0,".
QByteArray LabelSink::hostStatusAnswer(bool paperOut, bool headOpen, bool paused) {
  // aaa,b,c,dddd,eee,f,g,h,iii,j,k,l: communication settings, paper out, pause, label length,
  // formats in the buffer, buffer full, diagnostics, partial format, unused, corrupt RAM,
  // under and over temperature.
  const QByteArray first = QByteArray("030,") + (paperOut ? "1" : "0") + "," + (paused ? "1" : "0") + ",1245,000,0,0,0,000,0,0,0";
  // mmm,n,o,p,q,r,s,t,uuuuuuuu,v,www: function settings, unused, head up, ribbon out, thermal
  // transfer, print mode, print width mode, label waiting, labels remaining, format while
  // printing, graphics stored.
  const QByteArray second = QByteArray("001,0,") + (headOpen ? "1" : "0") + ",0,0,2,6,0,00000000,1,000";
  const QByteArray third("1234,0");
  QByteArray out;
  // Each line is framed by STX and ETX and followed by CR LF.
  for (const QByteArray& line : {first, second, third}) out += '\x02' + line + '\x03' + QByteArray("\r\n");
  return out;
}

// Takes effect with the next status request, since serveConnection() reads the flags anew for each
// answer.
void LabelSink::setFaults(bool paperOut, bool headOpen, bool paused) {
  paperOut_ = paperOut;
  headOpen_ = headOpen;
  paused_ = paused;
}

// The threads use the members, so they have to be joined before those are destroyed; destroying a
// joinable std::thread would also terminate the program.
LabelSink::~LabelSink() { stop(); }

// Throws std::runtime_error at the first step that fails. Descriptors already opened, and a TCP
// thread already running, are then left for stop() to clean up.
void LabelSink::start() {
  if (options_.dir.isEmpty()) fail(QStringLiteral("no job folder given"));
  if (!options_.tcp && options_.fifoPath.isEmpty()) fail(QStringLiteral("nothing to listen on: give a TCP address or a FIFO"));
  if (!QDir().mkpath(options_.dir)) fail(QStringLiteral("cannot create the job folder %1").arg(options_.dir));
  int wake[2];
  // Each loop polls the read end next to its own input. The byte written by stop() is not read by
  // them, so it stays there and wakes both threads.
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) fail(QStringLiteral("pipe: %1").arg(errnoText(errno)));
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];

  if (options_.tcp) {
    addrinfo hints{};
    // Allows IPv4 and IPv6. With an empty host, AI_PASSIVE yields the wildcard address.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray host = options_.tcpHost.toUtf8();
    const QByteArray port = QByteArray::number(options_.tcpPort);
    const int gai = ::getaddrinfo(host.isEmpty() ? nullptr : host.constData(), port.constData(), &hints, &list);
    if (gai != 0) fail(QStringLiteral("%1: %2").arg(options_.tcpHost, QString::fromLocal8Bit(gai_strerror(gai))));
    QString lastError;
    // Takes the first address that can be bound and listened on; the error of the last failed try
    // goes into the message.
    for (addrinfo* a = list; a && listenFd_ < 0; a = a->ai_next) {
      // Non-blocking, because a client may vanish between poll() and accept4(), which would then
      // block and miss the wake pipe.
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd < 0) continue;
      // Lets a restarted sink bind its port while old connections are still in TIME_WAIT.
      const int one = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 16) == 0) {
        listenFd_ = fd;
        break;
      }
      lastError = errnoText(errno);
      ::close(fd);
    }
    ::freeaddrinfo(list);
    if (listenFd_ < 0) fail(QStringLiteral("cannot listen on %1:%2: %3").arg(options_.tcpHost).arg(options_.tcpPort).arg(lastError));
    // Port 0 lets the system choose, so the real port is read back from the socket.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
    boundPort_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  }

  if (!options_.fifoPath.isEmpty()) {
    const QByteArray path = QFile::encodeName(options_.fifoPath);
    struct stat st{};
    // An existing FIFO is reused and a missing one created. Any other kind of file is refused,
    // since its contents would be read as a job.
    if (::stat(path.constData(), &st) != 0) {
      if (::mkfifo(path.constData(), 0666) != 0) fail(QStringLiteral("mkfifo %1: %2").arg(options_.fifoPath, errnoText(errno)));
    } else if (!S_ISFIFO(st.st_mode)) {
      fail(QStringLiteral("%1 exists and is not a FIFO").arg(options_.fifoPath));
    }
  }

  // Cleared before the threads start: after an earlier stop() it is still true, and they would end
  // at once.
  stopping_ = false;
  if (listenFd_ >= 0) tcpThread_ = std::thread([this] { tcpLoop(); });
  if (!options_.fifoPath.isEmpty()) {
    // The reader is open before start() returns, so a writer never finds the device absent.
    const int fd = openFifoReader();
    fifoThread_ = std::thread([this, fd] { fifoLoop(fd); });
  }
}

void LabelSink::stop() {
  // After a stop this descriptor is -1, so a second call writes nothing, finds no thread to join
  // and closes nothing.
  if (wakeWrite_ >= 0) {
    // Set before the wake byte, so a thread roused by it already finds the flag.
    stopping_ = true;
    const char b = 1;
    [[maybe_unused]] const ssize_t r = ::write(wakeWrite_, &b, 1);
  }
  if (tcpThread_.joinable()) tcpThread_.join();
  if (fifoThread_.joinable()) fifoThread_.join();
  // Closed only after the joins; otherwise a thread could poll a descriptor number that has since
  // been given to something else.
  for (int* fd : {&listenFd_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

int LabelSink::jobCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(jobs_.size());
}

// Returns a copy, so the caller can go through it without the lock while new jobs arrive.
std::vector<Job> LabelSink::jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

// count is the total held, not the number of new jobs: with two jobs filed, wait for the next one
// with 3. Returns at once if the count is already met, and false on timeout.
bool LabelSink::waitForJobs(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return static_cast<int>(jobs_.size()) >= count; });
}

// Runs the callback on the calling thread, which for the loops is a worker thread.
void LabelSink::note(const QString& text) {
  if (onNote_) onNote_(text);
}

void LabelSink::store(const QByteArray& data, const QString& source) {
  Pictures pictures;
  // Drawn before the lock is taken, so slow rendering does not hold up jobs() or jobCount().
  if (pictures_) pictures = drawPictures(data, options_.pictureDpi, graphics_);
  std::unique_lock lock(mutex_);
  Job job;
  // Taken under the lock, so the two threads cannot get the same number. A job that cannot be
  // stored is not appended, and its number goes to the next one.
  job.number = static_cast<int>(jobs_.size()) + 1;
  job.data = data;
  job.source = source;
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  const QDir dir(options_.dir);
  for (int attempt = 0;; ++attempt) {
    const QString name = QStringLiteral("label-%1-%2%3.prn")
                             .arg(stamp)
                             .arg(job.number, 4, 10, QLatin1Char('0'))
                             .arg(attempt ? QStringLiteral("-%1").arg(attempt) : QString());
    job.path = dir.filePath(name);
    const QByteArray native = QFile::encodeName(job.path);
    // O_EXCL refuses to overwrite a file. If the name is taken, the next try adds a suffix: job 7
    // ends in "-0007.prn", then "-0007-1.prn".
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      // Released before note(), so the callback may itself call jobs() or jobCount().
      lock.unlock();
      note(QStringLiteral("cannot store a job of %1 bytes in %2: %3").arg(data.size()).arg(job.path, errnoText(errno)));
      return;
    }
    qsizetype done = 0;
    // write() may take only part of the data, so the loop goes on from the bytes already written.
    while (done < data.size()) {
      const ssize_t r = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      done += r;
    }
    ::close(fd);
    break;
  }
  // Drops the four characters of ".prn". The first picture shares the job's name, the second adds
  // "-2".
  const QString base = job.path.left(job.path.size() - 4);
  for (size_t i = 0; i < pictures.images.size(); ++i) {
    const QString picture = base + (i ? QStringLiteral("-%1.png").arg(i + 1) : QStringLiteral(".png"));
    if (pictures.images[i].save(picture, "PNG")) job.pictures << picture;
    else job.pictureNotes << QStringLiteral("cannot write the picture %1").arg(picture);
  }
  job.pictureNotes += pictures.notes;
  // Appended after the files are written, so whoever waitForJobs() wakes can open the paths.
  jobs_.push_back(job);
  lock.unlock();
  changed_.notify_all();
  // Gets the local copy, outside the lock, so the callback may query the sink.
  if (onJob_) onJob_(job);
}

void LabelSink::tcpLoop() {
  while (!stopping()) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // Waits without a limit; only a client or the wake pipe ends the wait.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      note(QStringLiteral("poll: %1").arg(errnoText(errno)));
      return;
    }
    // Tested before accepting, so a client still queued when the sink stops is not served.
    if (fds[1].revents) return;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    // Runs on this thread; further clients wait in the listen queue meanwhile.
    serveConnection(fd, QStringLiteral("tcp ") + peerName(peer));
  }
}

// One connection is one job, served to its end before the next is accepted, as a label printer's
// raw port does.
void LabelSink::serveConnection(int fd, const QString& peer) {
  if (options_.mode == Mode::Stall) {
    ++refused_;
    note(QStringLiteral("stalling %1: nothing is read").arg(peer));
    for (;;) {
      // POLLIN is left out because unread data would make poll() return at once, over and over.
      // POLLRDHUP still reports that the sender has closed its side.
      pollfd fds[2] = {{fd, POLLRDHUP, 0}, {wakeRead_, POLLIN, 0}};
      const int r = ::poll(fds, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || fds[1].revents || (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
    }
    resetAndClose(fd);
    return;
  }
  // With nothing to let through, the connection is reset before a byte is read.
  if (options_.mode == Mode::Drop && options_.dropAfter <= 0) {
    ++refused_;
    note(QStringLiteral("dropping %1 at once").arg(peer));
    resetAndClose(fd);
    return;
  }

  QByteArray data;
  qint64 received = 0;      // bytes read, host status requests included
  qsizetype scanned = 0;    // data before this was searched for host status requests
  auto lastData = Clock::now();
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // Time left since the last data, not since the connection: with a limit of 2000 ms and data
    // 500 ms ago, 1500 remain. It is worked out anew each round, so an interrupted poll() does not
    // extend it.
    const auto left = options_.idleTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastData);
    // Held at 0 because a negative timeout would make poll() wait forever.
    const int r = ::poll(fds, 2, static_cast<int>(std::max<long long>(0, left.count())));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[1].revents) {
      resetAndClose(fd);
      // What arrived before the stop is kept and marked as cut.
      if (!data.isEmpty()) store(data, peer + QStringLiteral(" (cut by stop)"));
      return;
    }
    if (r == 0) {
      note(QStringLiteral("%1 sent nothing for %2 ms: job ended").arg(peer).arg(options_.idleTimeout.count()));
      ::close(fd);
      if (!data.isEmpty()) store(data, peer);
      return;
    }
    char buf[65536];
    qint64 want = sizeof buf;
    // Reads no further than the limit: with dropAfter 1000 and 900 received, at most 100 more. It
    // stays above 0, because reaching the limit returns below and a limit of 0 was handled above.
    if (options_.mode == Mode::Drop) want = std::min<qint64>(want, options_.dropAfter - received);
    const ssize_t n = ::recv(fd, buf, static_cast<size_t>(want), 0);
    if (n > 0) {
      data.append(buf, n);
      received += n;
      lastData = Clock::now();
      // A dropped job is not stored. The count includes status requests, which data no longer
      // holds.
      if (options_.mode == Mode::Drop && received >= options_.dropAfter) {
        ++refused_;
        note(QStringLiteral("dropping %1 after %2 bytes").arg(peer).arg(received));
        resetAndClose(fd);
        return;
      }
      // Host status requests are answered at once and are not part of the label.
      for (;;) {
        // The search restarts where the last one ended, so "A~HS~HSB" gives two answers and leaves
        // "AB".
        const qsizetype at = data.indexOf("~HS", scanned);
        if (at < 0) break;
        data.remove(at, 3);
        scanned = at;
        ++statusRequests_;
        const QByteArray answer = hostStatusAnswer(paperOut_, headOpen_, paused_);
        qsizetype sent = 0;
        while (sent < answer.size()) {
          // MSG_NOSIGNAL turns a vanished peer into an error; otherwise SIGPIPE would by default
          // end the process.
          const ssize_t w = ::send(fd, answer.constData() + sent, static_cast<size_t>(answer.size() - sent), MSG_NOSIGNAL);
          if (w > 0) {
            sent += w;
            continue;
          }
          if (w < 0 && errno == EINTR) continue;
          // The send buffer is full: wait up to a second for room, then try again.
          if (w < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 1000);
            continue;
          }
          break;
        }
      }
      // A request may be cut between two reads: its first bytes are searched again.
      scanned = std::max<qsizetype>(scanned, data.size() - 2);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // A connection that ends in an error counts as refused, and its partial data is not stored.
    if (n < 0) {
      ++refused_;
      note(QStringLiteral("%1 reset the connection after %2 bytes: %3").arg(peer).arg(data.size()).arg(errnoText(errno)));
      ::close(fd);
      return;
    }
    ::close(fd);
    // An orderly end without label data, such as a client that only asked for the status, makes no
    // job.
    if (data.isEmpty()) {
      note(QStringLiteral("%1 connected and sent nothing").arg(peer));
      return;
    }
    // The connection is already closed here, so the sender does not wait for drawing and writing.
    store(data, peer);
    return;
  }
}

int LabelSink::openFifoReader() {
  const QByteArray path = QFile::encodeName(options_.fifoPath);
  // O_NONBLOCK lets the open succeed with no writer there; a plain open would block until one
  // came.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(QStringLiteral("cannot open %1: %2").arg(options_.fifoPath, errnoText(errno)));
  return fd;
}

// A job is what one writer sends between its open and its close. The FIFO always has a reader
// open (a new one is opened before the old is closed), so writers never find the device gone.
void LabelSink::fifoLoop(int fd) {
  const QString source = QStringLiteral("fifo ") + options_.fifoPath;
  // If the new reader cannot be opened, the old one stays in use. On Linux a reader whose writer
  // has gone keeps reporting POLLHUP, while a fresh one is quiet until a writer has come and gone;
  // without the reopening the loop would spin.
  const auto reopen = [&] {
    try {
      const int next = openFifoReader();
      ::close(fd);
      fd = next;
    } catch (const std::exception& e) {
      note(QString::fromUtf8(e.what()));
    }
  };

  // Bytes are kept as they come: unlike TCP, a FIFO has no way back, so status requests stay in
  // the job.
  QByteArray data;
  auto lastData = Clock::now();
  while (!stopping()) {
    const bool reading = options_.mode != Mode::Stall;
    // With no events asked for, poll() still reports POLLHUP, which is how a stalled sink learns
    // that the writer left.
    pollfd fds[2] = {{fd, static_cast<short>(reading ? POLLIN : 0), 0}, {wakeRead_, POLLIN, 0}};
    // The short timeout gives the idle check below its turn even when nothing arrives.
    const int r = ::poll(fds, 2, 200);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[1].revents) break;
    if (!reading) {
      if (fds[0].revents & POLLHUP) {
        // The writer gave up: forget what it left in the pipe and wait for the next one.
        char buf[65536];
        while (::read(fd, buf, sizeof buf) > 0) {
        }
        reopen();
      }
      continue;
    }
    if (r == 0) {
      // Checked only when a poll times out, so with a limit of 2000 ms the job ends up to about
      // 200 ms later. Data sent after that starts a new job, even from the same writer.
      if (!data.isEmpty() && Clock::now() - lastData > options_.idleTimeout) {
        note(QStringLiteral("%1 silent for %2 ms: job ended").arg(source).arg(options_.idleTimeout.count()));
        store(data, source);
        data.clear();
      }
      continue;
    }
    char buf[65536];
    qint64 want = sizeof buf;
    // At least one byte is asked for, since a read of zero bytes returns 0 and would look like the
    // end of the file.
    if (options_.mode == Mode::Drop) want = std::max<qint64>(1, std::min<qint64>(want, options_.dropAfter - data.size()));
    const ssize_t n = (fds[0].revents & (POLLIN | POLLHUP)) ? ::read(fd, buf, static_cast<size_t>(want)) : 0;
    if (n > 0) {
      data.append(buf, n);
      lastData = Clock::now();
      if (options_.mode == Mode::Drop && data.size() >= options_.dropAfter) {
        ++refused_;
        note(QStringLiteral("%1: reader closed after %2 bytes").arg(source).arg(data.size()));
        ::close(fd);
        // Marks the descriptor as closed, so it is not closed a second time.
        fd = -1;
        data.clear();
        // Without a reader the writer's next write fails; give it time before reading again.
        for (int i = 0; i < 10 && !stopping(); ++i) ::poll(nullptr, 0, 50);
        try {
          fd = openFifoReader();
        } catch (const std::exception& e) {
          note(QString::fromUtf8(e.what()));
          // With no reader left there is nothing to poll, so the thread ends; TCP goes on.
          return;
        }
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // End of file: the writer closed.
    if (!data.isEmpty()) store(data, source);
    // The next writer starts with an empty job, also when this one sent nothing.
    data.clear();
    reopen();
  }
  // Reached on a stop or a failed poll(): a job still open is filed with the mark instead of being
  // lost.
  if (!data.isEmpty()) store(data, source + QStringLiteral(" (cut by stop)"));
  if (fd >= 0) ::close(fd);
}

}  // namespace labelsink
