#include "cups_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "print_test_support.h"

namespace printtest {

namespace {

using Clock = std::chrono::steady_clock;

const char* kBackend = R"(#!/bin/sh
# File-backed test queue: device URI capture:<folder>; each job becomes <folder>/job-<id>.prn.
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Job capture"'; exit 0; fi
umask 022
dir="${DEVICE_URI#capture:}"
out="$dir/job-$1.prn"
if [ -n "$6" ]; then cat "$6" > "$out.part" || exit 1; else cat > "$out.part" || exit 1; fi
mv "$out.part" "$out"
)";

bool canConnect(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

QString findTool(const QString& name) {
  QString path = QStandardPaths::findExecutable(name);
  if (path.isEmpty()) path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
  return path;
}

}  // namespace

QString CupsServer::schedulerProgram() { return findTool(QStringLiteral("cupsd")); }

CupsServer::CupsServer() = default;

CupsServer::~CupsServer() { stop(); }

QString CupsServer::start() {
  const QString cupsd = schedulerProgram();
  if (cupsd.isEmpty()) return QStringLiteral("cupsd is not installed");
  if (!root_.isValid()) return QStringLiteral("no temporary folder");
  const QString root = root_.path();
  // The scheduler runs its backends as an unprivileged user: the folders must be reachable.
  ::chmod(QFile::encodeName(root).constData(), 0755);
  for (const char* sub : {"conf", "spool", "cache", "state", "log", "tmp", "bin", "bin/backend", "queues", "home"})
    QDir(root).mkpath(QString::fromLatin1(sub));
  for (const char* sub : {"tmp", "queues"}) ::chmod(QFile::encodeName(root + '/' + sub).constData(), 01777);
  for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"}) {
    const QString target = QStringLiteral("/usr/lib/cups/") + QLatin1String(sub);
    if (QFileInfo::exists(target)) QFile::link(target, root + QStringLiteral("/bin/") + QLatin1String(sub));
  }
  const QString backend = root + QStringLiteral("/bin/backend/capture");
  writeFile(backend, kBackend);
  ::chmod(QFile::encodeName(backend).constData(), 0755);

  port_ = freePort();
  writeFile(root + QStringLiteral("/conf/cups-files.conf"),
            QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                           "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                           "PageLog %1/log/page_log\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                           "FileDevice Yes\nSystemGroup root\n")
                .arg(root)
                .toLocal8Bit());
  writeFile(root + QStringLiteral("/conf/cupsd.conf"),
            QStringLiteral("LogLevel info\nListen 127.0.0.1:%1\nBrowsing No\nWebInterface No\n"
                           "DefaultAuthType None\nPreserveJobHistory No\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
                .arg(port_)
                .toLocal8Bit());

  const QByteArray program = QFile::encodeName(cupsd);
  const QByteArray conf = QFile::encodeName(root + QStringLiteral("/conf/cupsd.conf"));
  const QByteArray files = QFile::encodeName(root + QStringLiteral("/conf/cups-files.conf"));
  const QByteArray out = QFile::encodeName(root + QStringLiteral("/log/stdout"));
  const pid_t pid = ::fork();
  if (pid < 0) return QStringLiteral("fork failed");
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test
    const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execl(program.constData(), program.constData(), "-f", "-c", conf.constData(), "-s", files.constData(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  pid_ = pid;

  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (!canConnect(port_)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return QStringLiteral("cupsd exited at start:\n") + log();
    }
    if (Clock::now() > deadline) {
      stop();
      return QStringLiteral("cupsd did not listen within 15 s:\n") + log();
    }
    QThread::msleep(50);
  }

  // This process's CUPS clients (and the tools it runs) talk to this scheduler only.
  qputenv("CUPS_SERVER", address().toLatin1());
  qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));  // no personal lpoptions
  qunsetenv("LPDEST");
  qunsetenv("PRINTER");
  cupsSetServer(nullptr);  // forget the server this thread used before
  return {};
}

void CupsServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || r < 0) break;
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    QThread::msleep(20);
  }
  pid_ = -1;
}

QString CupsServer::runTool(const QString& program, const QStringList& arguments) {
  const QString path = findTool(program);
  if (path.isEmpty()) return program + QStringLiteral(" is not installed");
  QProcess p;
  p.start(path, arguments);
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
    return program + QStringLiteral(" did not finish");
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
  return {};
}

QString CupsServer::addQueue(const QString& name, bool isDefault) {
  const QString dir = queueDir(name);
  QDir().mkpath(dir);
  ::chmod(QFile::encodeName(dir).constData(), 01777);
  QString error = runTool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"),
                                                       QStringLiteral("capture:") + dir, QStringLiteral("-E")});
  if (error.isEmpty() && isDefault) error = runTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
  return error;
}

QString CupsServer::queueDir(const QString& queue) const { return root_.path() + QStringLiteral("/queues/") + queue; }

std::vector<QByteArray> CupsServer::jobs(const QString& queue) const {
  QDir dir(queueDir(queue));
  QStringList names = dir.entryList({QStringLiteral("job-*.prn")}, QDir::Files);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.mid(4).chopped(4).toInt() < b.mid(4).chopped(4).toInt();
  });
  std::vector<QByteArray> out;
  for (const QString& n : names) out.push_back(readFile(dir.filePath(n)));
  return out;
}

std::vector<QByteArray> CupsServer::waitForJobs(const QString& queue, int count, std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    auto found = jobs(queue);
    if (static_cast<int>(found.size()) >= count || Clock::now() > deadline) return found;
    QThread::msleep(50);
  }
}

int CupsServer::activeJobs(const QString& queue) const {
  http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  if (!http) return -1;
  cups_job_t* list = nullptr;
  const QByteArray name = queue.toUtf8();
  const int n = cupsGetJobs2(http, &list, name.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(n, list);
  httpClose(http);
  return n;
}

QString CupsServer::log() const {
  return QString::fromLocal8Bit(readFile(root_.path() + QStringLiteral("/log/stdout")) +
                                readFile(root_.path() + QStringLiteral("/log/error_log")));
}

}  // namespace printtest
