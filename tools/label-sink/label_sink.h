#pragma once
// The receiving side of label-sink: listens like a raw network label printer (each TCP
// connection is one job) and/or reads a device-like FIFO (each writer's open..close is one job),
// and stores every job in its own file. Tests run it in-process; the label-sink program wraps it.
//
// To imitate failing printers it can stall (accept and never read) or drop the connection
// (reset it after a number of bytes).
//
// Like a ZPL printer on its raw port it answers the host status request "~HS" on the connection
// at once (three lines framed by STX/ETX, followed by CR LF) and does not store the request with
// the label; the answer can report paper out, head open and pause.
//
// With pictures on it also draws each ZPL label it stores (labels/render) and writes the picture
// beside the job's file ("label-...-0001.png"; a job of several labels gets "-2", "-3"... for the
// later ones). Graphics uploaded with ~DG are kept for the later jobs, as a printer keeps them.
// Drawing needs a QGuiApplication.
#include "labels/render/zpl_graphics.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace labelsink {

struct Job {
  int number = 0;
  QString path;      // the stored file
  QByteArray data;
  QString source;    // "tcp 127.0.0.1:40312" or "fifo /path"
  QStringList pictures;      // the pictures written beside the file
  QStringList pictureNotes;  // what the renderer did not draw, or why there is no picture
};

// One line about a job: size, the first ZPL field texts (^FD) or else the first line.
QString summarize(const QByteArray& data);
QString summaryLine(const Job& job);

class LabelSink {
 public:
  enum class Mode { Normal, Stall, Drop };

  struct Options {
    QString dir;                    // where jobs are stored (created when missing)
    bool tcp = false;
    QString tcpHost = QStringLiteral("127.0.0.1");
    quint16 tcpPort = 0;            // 0: any free port (see tcpPort())
    QString fifoPath;               // empty: no FIFO; created when missing
    Mode mode = Mode::Normal;
    qint64 dropAfter = 0;           // Drop: bytes read before the connection is reset
    std::chrono::milliseconds idleTimeout{30000};  // a job silent this long is ended
    // Faults reported in the host status answer.
    bool paperOut = false;
    bool headOpen = false;
    bool paused = false;
    // A picture (PNG) of each ZPL label beside its file, drawn for a print head of `pictureDpi`.
    bool pictures = false;
    int pictureDpi = 203;
  };

  // The answer to "~HS" with these faults.
  static QByteArray hostStatusAnswer(bool paperOut, bool headOpen, bool paused);
  // Changes the faults reported from now on.
  void setFaults(bool paperOut, bool headOpen, bool paused);
  // Turns the pictures on or off for the jobs stored from now on.
  void setPictures(bool on) { pictures_ = on; }
  // Host status requests answered so far.
  int statusRequests() const { return statusRequests_.load(); }

  explicit LabelSink(Options options);
  ~LabelSink();
  LabelSink(const LabelSink&) = delete;
  LabelSink& operator=(const LabelSink&) = delete;

  // Opens the listener and the FIFO and starts receiving. Throws std::runtime_error.
  void start();
  void stop();

  quint16 tcpPort() const { return boundPort_; }
  int jobCount() const;
  std::vector<Job> jobs() const;
  // Waits until at least `count` jobs were stored; false on time-out.
  bool waitForJobs(int count, std::chrono::milliseconds timeout) const;
  // Connections that were stalled or dropped on purpose, and jobs cut short by the sender.
  int refusedCount() const { return refused_.load(); }

  // Called (on a receiving thread) after each stored job.
  void setOnJob(std::function<void(const Job&)> onJob) { onJob_ = std::move(onJob); }
  // Called for notes about connections that did not become jobs.
  void setOnNote(std::function<void(const QString&)> onNote) { onNote_ = std::move(onNote); }

 private:
  void tcpLoop();
  void fifoLoop(int fd);
  void serveConnection(int fd, const QString& peer);
  void store(const QByteArray& data, const QString& source);
  void note(const QString& text);
  bool stopping() const { return stopping_.load(); }
  int openFifoReader();

  Options options_;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  quint16 boundPort_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> refused_{0};
  std::atomic<int> statusRequests_{0};
  std::atomic<bool> paperOut_{false};
  std::atomic<bool> headOpen_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> pictures_{false};
  zpl::GraphicStore graphics_;
  std::thread tcpThread_;
  std::thread fifoThread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Job> jobs_;
  std::function<void(const Job&)> onJob_;
  std::function<void(const QString&)> onNote_;
};

}  // namespace labelsink
