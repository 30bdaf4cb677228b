#include "platform/print/transport.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "platform/print/codepage.h"
#include "platform/print/cups_printer.h"
#include "platform/print/device.h"
#include "platform/print/print_log.h"
#include "platform/ui/prompter.h"

namespace print {

namespace {

const QByteArray kLineEnd("\r\n");
const QString kRawDocumentName = QStringLiteral("Spooler Document Name");

bool isGeneric(const QString& port) { return port.compare(QLatin1String("GENERIC"), Qt::CaseInsensitive) == 0; }

// The RAW road; returns the failure, if any.
std::optional<DeviceError> sendRaw(const QString& namePart, const QString& text) {
  try {
    if (!selectPrinterContaining(namePart))
      qCInfo(lcPrint) << "no printer name contains" << namePart << "- the current printer is used";
    PrintJob job(QString(), kRawDocumentName, kRawDocumentName, QByteArray(RawFormat));
    job.open();
    job.write(text.toUtf8());
    job.close();
    return std::nullopt;
  } catch (const DeviceError& e) {
    qCWarning(lcPrint) << "raw document for" << namePart << "failed:" << e.detail();
    return e;
  } catch (const std::exception& e) {
    qCWarning(lcPrint) << "raw document for" << namePart << "failed:" << e.what();
    return DeviceError(DeviceStep::Write, QString::fromUtf8(e.what()));
  }
}

// Reads a whole file with the system's error code on failure (0 on success).
int readWholeFile(const QString& path, QByteArray* out) {
  const QByteArray native = QFile::encodeName(path);
  int fd;
  do fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  char buf[65536];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r > 0) {
      out->append(buf, r);
      continue;
    }
    if (r == 0) break;
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    return err;
  }
  ::close(fd);
  return 0;
}

}  // namespace

MessageRelay standardMessageRelay() {
  return [](const QString& text, int fontSize) { ui::prompter().standardMessage(text, fontSize, true); };
}

bool EnviaArquivoPorta(const QString& arquivo, const QString& porta, const MessageRelay& mostraMensagem) {
  const MessageRelay show = mostraMensagem ? mostraMensagem : standardMessageRelay();
  bool failed = false;

  const QFileInfo info(arquivo);
  if (arquivo.isEmpty() || !info.exists()) return true;

  // The lines of the file joined without separator; what was read before a read error is kept.
  QByteArray content;
  QFile file(arquivo);
  if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
    show(QStringLiteral("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(arquivo), 20);
    failed = true;
  } else {
    char buf[65536];
    for (;;) {
      const qint64 r = file.read(buf, sizeof buf);
      if (r > 0) {
        content.append(buf, r);
        continue;
      }
      if (r < 0) {
        qCWarning(lcPrint) << "reading" << arquivo << "failed:" << file.errorString();
        show(QStringLiteral("Problemas ao ler o arquivo de impressão \"%1\"!").arg(arquivo), 20);
        failed = true;
      }
      break;
    }
  }

  try {
    QString text = fromAnsi(content);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    if (text.isEmpty()) return failed;

    if (isGeneric(porta)) {
      if (const auto error = sendRaw(porta, text)) {
        show(error->step() == DeviceStep::Open ? QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta)
                                               : QStringLiteral("Problemas ao enviar dados para a impressora !"),
             20);
        failed = true;
      }
      return failed;
    }

    const bool textDevice = porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN");
    std::unique_ptr<Device> device = textDevice ? printerTextDevice() : portDevice(porta);
    try {
      device->open();
      device->write(toAnsi(text) + kLineEnd);
      device->close();
    } catch (const DeviceError& e) {
      qCWarning(lcPrint) << "sending" << arquivo << "to" << porta << "failed:" << e.detail();
      device->abort();
      switch (e.step()) {
        case DeviceStep::Open: show(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta), 20); break;
        case DeviceStep::Write: show(QStringLiteral("Problemas ao enviar dados para a impressora !"), 20); break;
        case DeviceStep::Close: show(QStringLiteral("Problemas ao fechar a conexão com a impressora !"), 20); break;
      }
      failed = true;
    }
  } catch (const std::exception& e) {
    qCWarning(lcPrint) << "sending" << arquivo << "to" << porta << "failed:" << e.what();
    show(QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta), 20);
    failed = true;
  }
  return failed;
}

int EnviaArquivoSpooler(const QString& arquivo, const QString& impressora, const MessageRelay& mostraMensagem) {
  const MessageRelay show = mostraMensagem ? mostraMensagem : standardMessageRelay();
  const QString name = QFileInfo(arquivo).fileName();
  PrintJob job(impressora, name, name, QByteArray(RawFormat));

  try {
    job.openPrinter();
  } catch (const DeviceError& e) {
    qCWarning(lcPrint) << "spooling" << arquivo << "failed:" << e.detail();
    show(QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
                        "impressão diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!"),
         9);
    return job.code();
  }

  try {
    job.createJob();
  } catch (const DeviceError& e) {
    qCWarning(lcPrint) << "spooling" << arquivo << "failed:" << e.detail();
    show(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => %1").arg(job.code()), 9);
    return job.code();
  }

  const auto transferFailed = [&](int code, const QString& detail) {
    qCWarning(lcPrint) << "spooling" << arquivo << "failed:" << detail;
    show(QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo Técnico do Erro => %1").arg(code), 9);
    return code;
  };
  QByteArray data;
  if (const int err = readWholeFile(arquivo, &data)) {
    job.abort();
    return transferFailed(err, QStringLiteral("%1: %2").arg(arquivo, QString::fromLocal8Bit(std::strerror(err))));
  }
  try {
    job.beginDocument();
    job.write(data);
  } catch (const DeviceError& e) {
    return transferFailed(job.code(), e.detail());
  }

  try {
    job.close();
  } catch (const DeviceError& e) {
    qCWarning(lcPrint) << "spooling" << arquivo << "failed:" << e.detail();
    show(QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!\r\rCódigo Técnico do Erro => %1").arg(job.code()), 9);
    return job.code();
  }
  return 0;
}

void EnviaTextoPorta(const QString& texto, const QString& porta, bool /*unicode*/) {
  if (texto.trimmed().isEmpty()) return;
  const QString message = QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta);

  if (isGeneric(porta)) {
    if (const auto error = sendRaw(QStringLiteral("Generic"), texto)) throw TransportError(message, error->detail());
    return;
  }
  std::unique_ptr<Device> device = porta == QLatin1String("TSPRN") ? printerTextDevice() : portDevice(porta);
  try {
    device->open();
    device->write(texto.toUtf8() + kLineEnd);
    device->close();
  } catch (const std::exception& e) {
    device->abort();
    qCWarning(lcPrint) << "sending text to" << porta << "failed:" << e.what();
    throw TransportError(message, QString::fromUtf8(e.what()));
  }
}

bool EnviaTextoImpressoraRaw(const QString& parteNome, const QString& texto) {
  return !sendRaw(parteNome, texto).has_value();
}

}  // namespace print
