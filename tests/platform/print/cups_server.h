#pragma once
// A real CUPS scheduler for the spooler tests, started as a child of the test with its own
// configuration in a temporary folder and its own listening port on 127.0.0.1. Every queue is
// file-backed: a small backend stores each job as <queue folder>/job-<id>.prn. The scheduler is
// stopped (and killed if need be) when the object goes away, and dies with the test process.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <sys/types.h>
#include <vector>

namespace printtest {

class CupsServer {
 public:
  // The scheduler program, or empty when CUPS is not installed.
  static QString schedulerProgram();

  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Starts the scheduler and points this process's CUPS clients at it (CUPS_SERVER). Returns an
  // explanation on failure, empty on success.
  QString start();
  void stop();

  // Adds a file-backed queue; the default destination when `isDefault`.
  QString addQueue(const QString& name, bool isDefault = false);
  // Runs a CUPS command-line tool against this scheduler; returns its error output on failure.
  QString runTool(const QString& program, const QStringList& arguments);

  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  QString queueDir(const QString& queue) const;
  // The jobs a queue stored so far, in job order.
  std::vector<QByteArray> jobs(const QString& queue) const;
  // Waits until a queue stored `count` jobs; returns them (fewer on time-out).
  std::vector<QByteArray> waitForJobs(const QString& queue, int count,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
  // Jobs the scheduler still holds (pending, held or processing) on a queue.
  int activeJobs(const QString& queue) const;
  QString log() const;

 private:
  QTemporaryDir root_;
  quint16 port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace printtest
