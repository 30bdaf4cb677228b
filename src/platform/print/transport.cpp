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
#include "platform/print/zpl_status.h"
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

// Sends `data` through an opened-here device and, for ZPL on a network printer, asks the printer
// for its host status afterwards. Never throws a DeviceError: the outcome says what happened;
// `step` is the device step that failed (for the operator's message of a label not sent).
struct Outcome {
  DeliveryReport report;
  DeviceStep step = DeviceStep::Write;
};

Outcome deliver(Device& device, const QString& port, const QByteArray& data) {
  Outcome out;
  const auto failed = [&](Delivery d, const DeviceError& e) {
    device.abort();
    out.report.delivery = d;
    out.report.detail = e.detail();
    out.step = e.step();
    return out;
  };
  try {
    device.open();
    device.write(data);
  } catch (const DeviceError& e) {
    return failed(Delivery::NotSent, e);
  }
  std::optional<QByteArray> answer;
  if (isNetworkPort(port) && looksLikeZpl(data) && hostStatusWanted()) {
    try {
      answer = device.query(HostStatusRequest, hostStatusComplete);
    } catch (const DeviceError& e) {
      return failed(e.step() == DeviceStep::Close ? Delivery::Unknown : Delivery::NotSent, e);
    }
  }
  try {
    device.close();
  } catch (const DeviceError& e) {
    // After the printer answered its status it has the label: closing no longer matters.
    if (!answer) return failed(e.step() == DeviceStep::Close ? Delivery::Unknown : Delivery::NotSent, e);
    device.abort();
    qCWarning(lcPrint) << "closing" << port << "after its status answer failed:" << e.detail();
  }
  if (answer) {
    const std::optional<ZplHostStatus> status = parseHostStatus(*answer);
    if (!status) {
      out.report.delivery = Delivery::Unknown;
      out.report.detail = QStringLiteral("%1: the printer's status answer is not readable (%2 bytes)").arg(port).arg(answer->size());
      out.step = DeviceStep::Close;
      return out;
    }
    if (!status->faults().isEmpty()) {
      out.report.delivery = Delivery::PrinterFault;
      out.report.faults = status->faults();
      out.report.detail = QStringLiteral("%1 reports: %2").arg(port, status->faults().join(QStringLiteral(", ")));
      out.step = DeviceStep::Close;
      return out;
    }
  }
  return out;
}

QString notSentMessage(DeviceStep step, const QString& port) {
  switch (step) {
    case DeviceStep::Open: return QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(port);
    case DeviceStep::Write: return QStringLiteral("Problemas ao enviar dados para a impressora !");
    case DeviceStep::Close: return unconfirmedMessage();
  }
  return unconfirmedMessage();
}

}  // namespace

QString unconfirmedMessage() { return QStringLiteral("Problemas ao fechar a conexão com a impressora !"); }

QString printerFaultMessage(const QStringList& faults) {
  return QStringLiteral("A impressora informou: %1 !").arg(faults.join(QStringLiteral(", ")));
}

MessageRelay standardMessageRelay() {
  return [](const QString& text, int fontSize) { ui::prompter().standardMessage(text, fontSize, true); };
}

bool EnviaArquivoPorta(const QString& arquivo, const QString& porta, const MessageRelay& mostraMensagem,
                       DeliveryReport* relatorio) {
  const MessageRelay show = mostraMensagem ? mostraMensagem : standardMessageRelay();
  bool failed = false;
  if (relatorio) *relatorio = DeliveryReport{Delivery::NotSent, {}, {}};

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
    if (text.isEmpty()) {
      if (relatorio && !failed) relatorio->delivery = Delivery::Sent;
      return failed;
    }

    if (isGeneric(porta)) {
      if (relatorio) relatorio->delivery = Delivery::Sent;
      if (const auto error = sendRaw(porta, text)) {
        if (relatorio) *relatorio = DeliveryReport{Delivery::NotSent, error->detail(), {}};
        show(error->step() == DeviceStep::Open ? QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta)
                                               : QStringLiteral("Problemas ao enviar dados para a impressora !"),
             20);
        failed = true;
      }
      return failed;
    }

    const bool textDevice = porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN");
    std::unique_ptr<Device> device = textDevice ? printerTextDevice() : portDevice(porta);
    const Outcome out = deliver(*device, porta, toAnsi(text) + kLineEnd);
    if (relatorio) *relatorio = out.report;
    switch (out.report.delivery) {
      case Delivery::Sent: break;
      case Delivery::NotSent:
        qCWarning(lcPrint) << "sending" << arquivo << "to" << porta << "failed:" << out.report.detail;
        show(notSentMessage(out.step, porta), 20);
        failed = true;
        break;
      case Delivery::Unknown:
        qCWarning(lcPrint) << "the printer" << porta << "did not confirm" << arquivo << ":" << out.report.detail;
        show(unconfirmedMessage(), 20);
        failed = true;
        break;
      case Delivery::PrinterFault:
        qCWarning(lcPrint) << out.report.detail;
        show(printerFaultMessage(out.report.faults), 20);
        failed = true;
        break;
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
  Outcome out;
  try {
    out = deliver(*device, porta, texto.toUtf8() + kLineEnd);
  } catch (const std::exception& e) {
    device->abort();
    out.report = DeliveryReport{Delivery::NotSent, QString::fromUtf8(e.what()), {}};
  }
  switch (out.report.delivery) {
    case Delivery::Sent: return;
    case Delivery::NotSent:
      qCWarning(lcPrint) << "sending text to" << porta << "failed:" << out.report.detail;
      throw TransportError(message, out.report.detail, Delivery::NotSent);
    case Delivery::Unknown:
      qCWarning(lcPrint) << "the printer" << porta << "did not confirm a text:" << out.report.detail;
      throw TransportError(unconfirmedMessage(), out.report.detail, Delivery::Unknown);
    case Delivery::PrinterFault:
      qCWarning(lcPrint) << out.report.detail;
      throw TransportError(printerFaultMessage(out.report.faults), out.report.detail, Delivery::PrinterFault);
  }
}

bool EnviaTextoImpressoraRaw(const QString& parteNome, const QString& texto) {
  return !sendRaw(parteNome, texto).has_value();
}

}  // namespace print
