// scale-sim: behaves like a scale of one of the models the station reads, for demos and tests.
//
//   scale-sim --model toledo --tcp 127.0.0.1:4001 --script "0 for 1s, 12.345 unstable for 0.5s, 12.345 stable for 2s, 0"
//   scale-sim --model lider --pty --link /tmp/scale0          (prints "PTY /dev/pts/N")
//   scale-sim --model digitron --file /tmp/peso.txt            (file mode)
//   scale-sim --model generic --pty --on-demand 5              (answers ENQ with one frame)
//   scale-sim --model toledo --pty --link /tmp/scale0 --noise  (a scale at another line speed)
//
// A pseudo-terminal has no line speed: --baud only paces the frames (never faster than that
// speed carries them); a scale set to another speed than the port's is shown with --noise or a
// "noise" step of the script, which send line noise in place of frames.
//
// Without --script the weights come from standard input, one script per line ("12.5 unstable",
// "12.5", "0 for 2s, 7 stable"); "quit" ends the program.
#include "frame_encoder.h"
#include "sim_outputs.h"
#include "weight_script.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace scalesim;

namespace {

struct Options {
  FrameLayout layout;
  bool pty = false;
  QString link;
  QString tcpHost;
  quint16 tcpPort = 0;
  bool tcp = false;
  QString file;
  int tcpStart = 2;
  int tcpFrameSize = 25;
  int baud = 9600;
  int periodMs = 100;
  std::optional<char16_t> onDemand;
  bool verbose = false;
  bool noise = false;
};

// SIGINT and SIGTERM end the event loop, so that the pseudo-terminal link is removed.
int quitPipe[2] = {-1, -1};

void onSignal(int) {
  const char b = 1;
  (void)!::write(quitPipe[1], &b, 1);
}

[[noreturn]] void fail(const QString& message) {
  std::fprintf(stderr, "scale-sim: %s\n", qPrintable(message));
  std::exit(2);
}

int intOption(const QCommandLineParser& p, const QString& name, int fallback, int min, int max) {
  if (!p.isSet(name)) return fallback;
  bool ok = false;
  const int v = p.value(name).toInt(&ok);
  if (!ok || v < min || v > max) fail(QStringLiteral("--%1 wants a number from %2 to %3").arg(name).arg(min).arg(max));
  return v;
}

// A character given as itself ("E") or as its code ("5", "0x05").
char16_t charOption(const QCommandLineParser& p, const QString& name, char16_t fallback) {
  if (!p.isSet(name)) return fallback;
  const QString v = p.value(name);
  if (v.size() == 1 && !v[0].isDigit()) return v[0].unicode();
  bool ok = false;
  const uint code = v.toUInt(&ok, 0);
  if (!ok || code > 0xffff) fail(QStringLiteral("--%1 wants one character or a character code").arg(name));
  return static_cast<char16_t>(code);
}

class Simulator : public QObject {
 public:
  explicit Simulator(Options o) : o_(std::move(o)) {}

  bool start(QString* error) {
    if (o_.pty) {
      pty_ = std::make_unique<PtyOutput>();
      if (!pty_->start(o_.link, error)) return false;
      connect(pty_.get(), &PtyOutput::received, this, [this](const QByteArray& b) {
        if (isCommand(b)) {
          const QByteArray answer = serialBytes();
          if (!answer.isEmpty()) pty_->send(answer);
        }
      });
      announce(QStringLiteral("PTY ") + pty_->slavePath());
    }
    if (o_.tcp) {
      QString probe;
      if (tcpFrame(o_.layout, o_.tcpStart, o_.tcpFrameSize, 0, true, &probe).isEmpty()) {
        *error = probe;
        return false;
      }
      tcp_ = std::make_unique<TcpOutput>();
      if (!tcp_->start(o_.tcpHost, o_.tcpPort, error)) return false;
      connect(tcp_.get(), &TcpOutput::received, this, [this](QTcpSocket* c, const QByteArray& b) {
        if (isCommand(b)) {
          const QByteArray answer = tcpBytes();
          if (!answer.isEmpty()) tcp_->sendTo(c, answer);
        }
      });
      announce(QStringLiteral("TCP ") + tcp_->address());
    }
    if (!o_.file.isEmpty()) {
      if (fileLine(o_.layout, 0, error).isEmpty()) return false;
      file_ = std::make_unique<FileOutput>(o_.file);
      announce(QStringLiteral("FILE ") + o_.file);
    }
    clock_.start();
    timer_.setInterval(periodMs());
    connect(&timer_, &QTimer::timeout, this, &Simulator::tick);
    timer_.start();
    tick();
    return true;
  }

  void setProgram(WeightProgram program) {
    program_ = std::move(program);
    clock_.restart();
    tick();
  }

 private:
  // The frame period: the configured one, or longer when the baud rate cannot carry a frame in
  // that time (10 bits per character).
  int periodMs() const {
    const qsizetype chars = serialFrame(o_.layout, 0, true).size();
    const int lineMs = static_cast<int>(std::ceil(chars * 10.0 * 1000.0 / std::max(o_.baud, 1)));
    return std::max(o_.periodMs, lineMs);
  }

  Step current() const { return program_.at(clock_.elapsed()); }

  // What a scale at another line speed gives: framing errors read as NUL and high bytes, never a
  // start or end character.
  static QByteArray noise(qsizetype size) {
    static const char bytes[] = {'\x00', '\x80', '\xE0', '\xF8', '\xFE'};
    QByteArray b(size, '\0');
    for (char& c : b) c = bytes[QRandomGenerator::global()->bounded(static_cast<int>(sizeof bytes))];
    return b;
  }

  QByteArray serialBytes() const {
    const Step s = current();
    const QByteArray frame = serialFrame(o_.layout, s.weight, s.stable).toLatin1();
    if (s.kind == Step::Kind::Silent) return {};
    if (o_.noise || s.kind == Step::Kind::Noise) return noise(frame.size());
    return frame;
  }

  QByteArray tcpBytes() const {
    const Step s = current();
    const QByteArray frame = tcpFrame(o_.layout, o_.tcpStart, o_.tcpFrameSize, s.weight, s.stable, nullptr).toLatin1();
    if (s.kind == Step::Kind::Silent) return {};
    if (o_.noise || s.kind == Step::Kind::Noise) return noise(frame.size());
    return frame;
  }

  bool isCommand(const QByteArray& b) const {
    return o_.onDemand && b.contains(static_cast<char>(*o_.onDemand & 0xff));
  }

  void tick() {
    const Step s = current();
    if (o_.verbose) {
      if (s.kind == Step::Kind::Weight) std::fprintf(stderr, "%.3f %s\n", s.weight, s.stable ? "stable" : "unstable");
      else std::fprintf(stderr, "%s\n", s.kind == Step::Kind::Noise || o_.noise ? "noise" : "silent");
    }
    if (!o_.onDemand) {
      const QByteArray serial = pty_ ? serialBytes() : QByteArray();
      const QByteArray tcp = tcp_ ? tcpBytes() : QByteArray();
      if (!serial.isEmpty()) pty_->send(serial);
      if (!tcp.isEmpty()) tcp_->broadcast(tcp);
    }
    if (file_ && s.kind == Step::Kind::Weight) {
      QString error;
      if (!file_->write(fileLine(o_.layout, s.weight, &error), &error))
        std::fprintf(stderr, "scale-sim: cannot write %s: %s\n", qPrintable(file_->path()), qPrintable(error));
    }
  }

  static void announce(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
  }

  Options o_;
  WeightProgram program_{{Step{}}, false};
  QElapsedTimer clock_;
  QTimer timer_;
  std::unique_ptr<PtyOutput> pty_;
  std::unique_ptr<TcpOutput> tcp_;
  std::unique_ptr<FileOutput> file_;
};

Options parseOptions(QCommandLineParser& p, const QCoreApplication& app) {
  p.setApplicationDescription(QStringLiteral("Simulated scale for the production-output station."));
  p.addHelpOption();
  p.addOptions({
      {"model", "generic, lider, toledo, libratek or digitron (default generic).", "model", "generic"},
      {"pty", "Serve on a new pseudo-terminal (default when no other output is given)."},
      {"link", "Also make a symlink to the pseudo-terminal's device.", "path"},
      {"tcp", "Listen on host:port (port 0 picks one).", "host:port"},
      {"file", "Write the weight file of file mode.", "path"},
      {"script", "Weights over time, e.g. \"0 for 1s, 12.345 unstable for 0.5s, 12.345 stable for 2s, 0\".", "script"},
      {"loop", "Start the script over after its last step."},
      {"baud", "Paces the frames: never faster than this line speed carries them (default 9600). A pseudo-terminal "
               "has no line speed; use --noise for a scale set to another speed than the port.", "baud"},
      {"noise", "Send line noise in place of every frame (a scale at another line speed than the port's)."},
      {"period-ms", "Time between frames (default 100).", "ms"},
      {"on-demand", "Send one frame only when this command character arrives.", "char|code"},
      {"start", "Start character code (default 2).", "code"},
      {"end", "End character code (default 3; toledo 13).", "code"},
      {"stab-char", "Stability character (default E).", "char"},
      {"osc-char", "Oscillation character (default I).", "char"},
      {"decimals", "Implied decimals of the weight digits (default 3; toledo and digitron 2).", "n"},
      {"weight-pos", "generic: position of the weight field (default 2).", "n"},
      {"weight-size", "generic: characters of the weight field (default 6).", "n"},
      {"stab-pos", "generic: position of the stability character (default 8).", "n"},
      {"frame-size", "generic: frame length, the record's TamanhoBuffer (default 0).", "n"},
      {"tcp-start", "TCP: character code that starts each frame (default the start code).", "code"},
      {"tcp-frame-size", "TCP: characters after the start character (default frame-size, else 25).", "n"},
      {"verbose", "Print every weight sent on standard error."},
  });
  p.process(app);

  Options o;
  const auto model = modelFromName(p.value("model"));
  if (!model) fail(QStringLiteral("unknown model \"%1\"").arg(p.value("model")));
  o.layout = defaultLayout(*model);
  FrameLayout& l = o.layout;
  l.startCode = intOption(p, "start", l.startCode, 0, 0xffff);
  l.endCode = intOption(p, "end", l.endCode, 0, 0xffff);
  l.stableChar = QChar(charOption(p, "stab-char", l.stableChar.unicode()));
  l.unstableChar = QChar(charOption(p, "osc-char", l.unstableChar.unicode()));
  l.decimals = intOption(p, "decimals", l.decimals, 0, 9);
  l.weightPos = intOption(p, "weight-pos", l.weightPos, 1, 1000);
  l.weightSize = intOption(p, "weight-size", l.weightSize, 1, 18);
  l.stabPos = intOption(p, "stab-pos", l.stabPos, 1, 1000);
  l.frameSize = intOption(p, "frame-size", l.frameSize, 0, 1000);
  o.tcpStart = intOption(p, "tcp-start", l.startCode, 0, 0xffff);
  o.tcpFrameSize = intOption(p, "tcp-frame-size", l.frameSize > 0 ? l.frameSize : 25, 1, 1000);
  o.baud = intOption(p, "baud", 9600, 50, 4000000);
  o.periodMs = intOption(p, "period-ms", 100, 1, 3600000);
  if (p.isSet("on-demand")) o.onDemand = charOption(p, "on-demand", 0);
  o.verbose = p.isSet("verbose");
  o.noise = p.isSet("noise");
  o.link = p.value("link");
  o.file = p.value("file");
  if (p.isSet("tcp")) {
    const QString v = p.value("tcp");
    const int colon = v.lastIndexOf(':');
    bool ok = false;
    const uint port = colon > 0 ? v.mid(colon + 1).toUInt(&ok) : 0;
    if (colon <= 0 || !ok || port > 65535) fail(QStringLiteral("--tcp wants host:port"));
    o.tcp = true;
    o.tcpHost = v.left(colon);
    o.tcpPort = static_cast<quint16>(port);
  }
  o.pty = p.isSet("pty") || p.isSet("link") || (!o.tcp && o.file.isEmpty());
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("scale-sim"));
  QCommandLineParser parser;
  const Options options = parseOptions(parser, app);
  const bool loop = parser.isSet("loop");

  Simulator sim(options);
  if (parser.isSet("script")) {
    const ParsedScript s = parseScript(parser.value("script"), loop);
    if (!s.error.isEmpty()) fail(s.error);
    sim.setProgram(WeightProgram(s.steps, loop));
  }
  QString error;
  if (!sim.start(&error)) fail(error);

  std::unique_ptr<QSocketNotifier> quitNotifier;
  if (::pipe(quitPipe) == 0) {
    quitNotifier = std::make_unique<QSocketNotifier>(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
  }

  std::unique_ptr<QSocketNotifier> input;
  QByteArray pending;
  if (!parser.isSet("script")) {
    input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(input.get(), &QSocketNotifier::activated, [&] {
      char chunk[1024];
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0) {   // end of input: the last weight stays
        input->setEnabled(false);
        return;
      }
      pending.append(chunk, n);
      qsizetype eol;
      while ((eol = pending.indexOf('\n')) >= 0) {
        const QString t = QString::fromLocal8Bit(pending.left(eol)).trimmed();
        pending.remove(0, eol + 1);
        if (t.isEmpty()) continue;
        if (t == QLatin1String("quit") || t == QLatin1String("exit")) {
          QCoreApplication::quit();
          return;
        }
        const ParsedScript s = parseScript(t, loop);
        if (!s.error.isEmpty()) {
          std::fprintf(stderr, "scale-sim: %s\n", qPrintable(s.error));
          continue;
        }
        sim.setProgram(WeightProgram(s.steps, loop));
      }
    });
  }
  return app.exec();
}
