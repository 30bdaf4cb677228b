// reader-sim: behaves like a serial barcode reader, for demos and tests. Each code read goes out
// on a pseudo-terminal wrapped in the reader's start and stop strings, as the workstation's
// reader settings (STRING_INICIO_LEITOR, STRING_FIM_LEITOR) describe them.
//
//   reader-sim --link /tmp/leitor0 --start '\x02' --stop '\r\n'      (prints "PTY /dev/pts/N")
//   reader-sim --codes "0000020020000000042;7891234040015" --interval 500
//
// Without --codes the codes come from standard input, one per line; "quit" ends the program.
// A line "raw:<text>" sends the text as it is (no start or stop string), to try cut or garbled
// readings. Escapes in --start, --stop and raw lines: \r \n \t \\ and \xHH.
#include "sim_outputs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace scalesim;

namespace {

int quitPipe[2] = {-1, -1};

void onSignal(int) {
  const char b = 1;
  (void)!::write(quitPipe[1], &b, 1);
}

[[noreturn]] void fail(const QString& message) {
  std::fprintf(stderr, "reader-sim: %s\n", qPrintable(message));
  std::exit(2);
}

// "\x02", "\r\n" and friends; anything else as Latin-1.
QByteArray unescape(const QString& text) {
  QByteArray out;
  const QByteArray in = text.toLatin1();
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 >= in.size()) {
      out += in[i];
      continue;
    }
    const char c = in[++i];
    switch (c) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        bool ok = false;
        const int v = in.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok || i + 2 >= in.size() + 1) fail(QStringLiteral("bad \\x escape in \"%1\"").arg(text));
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      default: out += '\\'; out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("A serial barcode reader on a pseudo-terminal."));
  p.addHelpOption();
  p.addOptions({{QStringLiteral("link"), QStringLiteral("Symlink to the pseudo-terminal's device."), QStringLiteral("path")},
                {QStringLiteral("start"), QStringLiteral("Start string of each packet (default none)."), QStringLiteral("text")},
                {QStringLiteral("stop"), QStringLiteral("Stop string of each packet (default \\r\\n)."), QStringLiteral("text")},
                {QStringLiteral("codes"), QStringLiteral("Codes to read, separated by ';'."), QStringLiteral("list")},
                {QStringLiteral("interval"), QStringLiteral("Milliseconds before each code of --codes (default 300)."),
                 QStringLiteral("ms")}});
  p.process(app);
  const QByteArray inicio = unescape(p.value(QStringLiteral("start")));
  const QByteArray fim = p.isSet(QStringLiteral("stop")) ? unescape(p.value(QStringLiteral("stop"))) : QByteArray("\r\n");
  bool ok = true;
  const int intervalo = p.isSet(QStringLiteral("interval")) ? p.value(QStringLiteral("interval")).toInt(&ok) : 300;
  if (!ok || intervalo < 0 || intervalo > 600000) fail(QStringLiteral("--interval wants milliseconds from 0 to 600000"));

  PtyOutput pty;
  QString erro;
  if (!pty.start(p.value(QStringLiteral("link")), &erro)) fail(erro);
  std::printf("PTY %s\n", qPrintable(pty.slavePath()));
  std::fflush(stdout);

  auto enviar = [&](const QString& linha) {
    if (linha.startsWith(QLatin1String("raw:"))) {
      pty.send(unescape(linha.mid(4)));
    } else {
      pty.send(inicio + linha.toLatin1() + fim);
    }
    std::printf("SENT %s\n", qPrintable(linha));
    std::fflush(stdout);
  };

  if (::pipe(quitPipe) != 0) fail(QStringLiteral("no pipe"));
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  QSocketNotifier sair(quitPipe[0], QSocketNotifier::Read);
  QObject::connect(&sair, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

  QStringList fila;
  QTimer relogio;
  std::unique_ptr<QSocketNotifier> entrada;
  QByteArray pendente;
  if (p.isSet(QStringLiteral("codes"))) {
    fila = p.value(QStringLiteral("codes")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    relogio.setInterval(intervalo);
    QObject::connect(&relogio, &QTimer::timeout, &app, [&] {
      if (fila.isEmpty()) return;
      enviar(fila.takeFirst());
    });
    relogio.start();
  } else {
    entrada = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(entrada.get(), &QSocketNotifier::activated, &app, [&] {
      char buf[512];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        entrada->setEnabled(false);   // end of input: keep the line up until a signal
        return;
      }
      pendente.append(buf, n);
      qsizetype nl;
      while ((nl = pendente.indexOf('\n')) >= 0) {
        const QString linha = QString::fromLatin1(pendente.left(nl)).remove(QLatin1Char('\r'));
        pendente.remove(0, nl + 1);
        if (linha.trimmed() == QLatin1String("quit")) {
          app.quit();
          return;
        }
        if (!linha.isEmpty()) enviar(linha);
      }
    });
  }
  return app.exec();
}
