// label-sink: stands in for network label printers and printer devices; stores every job.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>
#include <chrono>
#include <csignal>
#include <cstdio>

#include <signal.h>
#include <time.h>

#include "label_sink.h"

namespace {

bool parseHostPort(const QString& text, QString* host, quint16* port) {
  const int colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  bool ok = false;
  const uint p = text.mid(colon + 1).toUInt(&ok);
  if (!ok || p > 65535) return false;
  QString h = text.left(colon);
  if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']'))) h = h.mid(1, h.size() - 2);
  *host = h.isEmpty() ? QStringLiteral("0.0.0.0") : h;
  *port = static_cast<quint16>(p);
  return true;
}

void say(FILE* stream, const QString& line) {
  std::fputs(line.toLocal8Bit().constData(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  // The pictures are drawn without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("label-sink"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Stands in for label printers: listens like a raw network printer (each TCP connection is one job)\n"
      "and/or reads a device-like FIFO (each writer's open..close is one job), stores every job in its own\n"
      "time-stamped file and prints one summary line per label. Answers the ZPL host status request (~HS)\n"
      "on the connection as a Zebra printer does. Writes a picture (PNG) of each ZPL label beside its file\n"
      "and reports on standard error what the picture does not show."));
  parser.addHelpOption();
  const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Listen on HOST:PORT (port 0: any free port)."), QStringLiteral("HOST:PORT"));
  const QCommandLineOption fifo(QStringLiteral("fifo"), QStringLiteral("Read jobs from the FIFO at PATH (created when missing)."), QStringLiteral("PATH"));
  const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("Store jobs in DIR (required)."), QStringLiteral("DIR"));
  const QCommandLineOption expect(QStringLiteral("expect"), QStringLiteral("Exit 0 once N jobs were stored."), QStringLiteral("N"));
  const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("With --expect: exit 1 when the jobs did not arrive within S seconds."), QStringLiteral("S"));
  const QCommandLineOption stall(QStringLiteral("stall"), QStringLiteral("Imitate a stalled printer: accept, never read."));
  const QCommandLineOption dropAfter(QStringLiteral("drop-after"), QStringLiteral("Imitate a printer that drops the connection after N bytes."), QStringLiteral("N"));
  const QCommandLineOption paperOut(QStringLiteral("paper-out"), QStringLiteral("Report paper out in the host status answer (~HS)."));
  const QCommandLineOption headOpen(QStringLiteral("head-open"), QStringLiteral("Report the print head open in the host status answer."));
  const QCommandLineOption paused(QStringLiteral("paused"), QStringLiteral("Report the printer paused in the host status answer."));
  const QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("End a job silent for S seconds (default 30)."), QStringLiteral("S"));
  const QCommandLineOption noPictures(QStringLiteral("no-pictures"), QStringLiteral("Store the jobs without pictures."));
  const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Draw the pictures for a print head of 203, 300 or 600 dpi (default 203)."), QStringLiteral("DPI"));
  parser.addOptions({tcp, fifo, dir, expect, timeout, stall, dropAfter, paperOut, headOpen, paused, idle, noPictures, dpi});
  parser.process(app);

  const auto usageError = [&](const QString& text) {
    say(stderr, QStringLiteral("label-sink: %1").arg(text));
    say(stderr, parser.helpText());
    return 2;
  };

  labelsink::LabelSink::Options options;
  if (!parser.isSet(dir)) return usageError(QStringLiteral("--dir is required"));
  options.dir = parser.value(dir);
  if (parser.isSet(tcp)) {
    options.tcp = true;
    if (!parseHostPort(parser.value(tcp), &options.tcpHost, &options.tcpPort))
      return usageError(QStringLiteral("--tcp wants HOST:PORT, got \"%1\"").arg(parser.value(tcp)));
  }
  if (parser.isSet(fifo)) options.fifoPath = parser.value(fifo);
  if (!options.tcp && options.fifoPath.isEmpty()) return usageError(QStringLiteral("give --tcp, --fifo or both"));
  if (parser.isSet(stall) && parser.isSet(dropAfter)) return usageError(QStringLiteral("--stall and --drop-after exclude each other"));
  if (parser.isSet(stall)) options.mode = labelsink::LabelSink::Mode::Stall;
  if (parser.isSet(dropAfter)) {
    bool ok = false;
    options.dropAfter = parser.value(dropAfter).toLongLong(&ok);
    if (!ok || options.dropAfter < 0) return usageError(QStringLiteral("--drop-after wants a byte count"));
    options.mode = labelsink::LabelSink::Mode::Drop;
  }
  options.paperOut = parser.isSet(paperOut);
  options.headOpen = parser.isSet(headOpen);
  options.paused = parser.isSet(paused);
  if (parser.isSet(idle)) {
    bool ok = false;
    const double s = parser.value(idle).toDouble(&ok);
    if (!ok || s <= 0) return usageError(QStringLiteral("--idle wants seconds"));
    options.idleTimeout = std::chrono::milliseconds(static_cast<long long>(s * 1000));
  }
  options.pictures = !parser.isSet(noPictures);
  if (parser.isSet(dpi)) {
    options.pictureDpi = parser.value(dpi).toInt();
    if (options.pictureDpi != 203 && options.pictureDpi != 300 && options.pictureDpi != 600)
      return usageError(QStringLiteral("--dpi wants 203, 300 or 600"));
  }
  int expected = 0;
  if (parser.isSet(expect)) {
    bool ok = false;
    expected = parser.value(expect).toInt(&ok);
    if (!ok || expected < 1) return usageError(QStringLiteral("--expect wants a positive count"));
  }
  double timeoutSeconds = 0;
  if (parser.isSet(timeout)) {
    bool ok = false;
    timeoutSeconds = parser.value(timeout).toDouble(&ok);
    if (!ok || timeoutSeconds <= 0) return usageError(QStringLiteral("--timeout wants seconds"));
    if (!expected) return usageError(QStringLiteral("--timeout goes with --expect"));
  }

  // Stop signals are taken synchronously below; block them before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  labelsink::LabelSink sink(options);
  sink.setOnJob([](const labelsink::Job& job) {
    say(stdout, labelsink::summaryLine(job));
    for (const QString& note : job.pictureNotes) say(stderr, QStringLiteral("label-sink: job %1: %2").arg(job.number).arg(note));
  });
  sink.setOnNote([](const QString& text) { say(stderr, QStringLiteral("label-sink: %1").arg(text)); });
  try {
    sink.start();
  } catch (const std::exception& e) {
    say(stderr, QStringLiteral("label-sink: %1").arg(QString::fromUtf8(e.what())));
    return 1;
  }
  if (options.tcp) say(stderr, QStringLiteral("label-sink: listening on %1:%2").arg(options.tcpHost).arg(sink.tcpPort()));
  if (!options.fifoPath.isEmpty()) say(stderr, QStringLiteral("label-sink: reading FIFO %1").arg(options.fifoPath));

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
  for (;;) {
    if (expected && sink.jobCount() >= expected) {
      sink.stop();
      return 0;
    }
    if (timeoutSeconds > 0 && Clock::now() >= deadline) {
      sink.stop();
      say(stderr, QStringLiteral("label-sink: time-out: %1 of %2 jobs after %3 s").arg(sink.jobCount()).arg(expected).arg(timeoutSeconds));
      return 1;
    }
    const timespec slice{0, 50 * 1000 * 1000};
    const int sig = sigtimedwait(&stopSignals, nullptr, &slice);
    if (sig == SIGINT || sig == SIGTERM) {
      sink.stop();
      if (expected && sink.jobCount() < expected) {
        say(stderr, QStringLiteral("label-sink: stopped with %1 of %2 jobs").arg(sink.jobCount()).arg(expected));
        return 1;
      }
      return 0;
    }
  }
}
