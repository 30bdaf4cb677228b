#pragma once
// Printer transport: rendered labels (printer command language, e.g. ZPL) sent to the printer
// named by a port text, without any page formatting.
//
//   port text                  EnviaArquivoPorta             EnviaTextoPorta
//   "GENERIC" (any case)       raw job, printer "GENERIC"    raw job, printer "Generic"
//   "TSPRN" (exact)            printer text device           printer text device
//   "PRN" (exact)              printer text device           device "PRN" (= LPT1)
//   anything else              device road (device.h)        device road (device.h)
//
// The printer text device is a plain-text job on the application's current printer; the raw
// road is a job of data type RAW on the first printer whose name contains the port text
// (cups_printer.h). EnviaArquivoSpooler makes a job of a print file on a named printer.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace print {

// What became of a label handed to a printer.
enum class Delivery {
  Sent,           // every byte was taken, and a printer that can tell reported no fault
  NotSent,        // it failed before the whole label was taken: the label did not arrive
  Unknown,        // the whole label was taken but the printer did not confirm it (the connection
                  // failed while closing, no status answer): it may or may not be printed
  PrinterFault,   // the printer took the label and reported paper out, head open or pause
};

struct DeliveryReport {
  Delivery delivery = Delivery::Sent;
  QString detail;        // technical cause (empty when sent)
  QStringList faults;    // PrinterFault: what the printer reported, as the operator reads it
};

// The operator texts of the outcomes beyond "not sent".
QString unconfirmedMessage();                          // "Problemas ao fechar a conexão com a impressora !"
QString printerFaultMessage(const QStringList& faults);  // "A impressora informou: sem papel !"

// How the file roads report to the operator: message text and font size. The label job passes
// its own relay (the standard message with the error sound, shown on the UI thread); the default
// relay calls ui::prompter().standardMessage(text, fontSize, true) on the calling thread.
using MessageRelay = std::function<void(const QString& text, int fontSize)>;
MessageRelay standardMessageRelay();

// Raised by EnviaTextoPorta: what() is the operator text "Problemas ao abrir conexão com a porta
// <port> da impressora !"; detail() the technical cause.
class TransportError : public std::runtime_error {
 public:
  TransportError(const QString& message, const QString& detail, Delivery delivery = Delivery::NotSent)
      : std::runtime_error(message.toStdString()), detail_(detail), delivery_(delivery) {}
  QString message() const { return QString::fromUtf8(what()); }
  QString detail() const { return detail_; }
  // NotSent, Unknown (the text may have arrived) or PrinterFault.
  Delivery delivery() const { return delivery_; }

 private:
  QString detail_;
  Delivery delivery_;
};

// Sends a print file (ANSI code page, one line per label line) to `porta`: the lines joined
// without separator, then CR LF. Returns true when the transport FAILED. A missing file fails
// without a message; every other failure is reported through `mostraMensagem` (font size 20).
// ZPL sent to a network printer ("tcp://") is followed by a host status request (~HS): a label
// the printer did not confirm, or took while reporting paper out, head open or pause, counts as
// failed. `relatorio`, when given, receives the outcome.
bool EnviaArquivoPorta(const QString& arquivo, const QString& porta, const MessageRelay& mostraMensagem = {},
                       DeliveryReport* relatorio = nullptr);

// Sends a print file unchanged (line breaks kept) as a job on `impressora` (empty = the current
// printer). Returns 0 on success, else the error code (a CUPS status, or errno when the file
// cannot be read); failures are reported through `mostraMensagem` (font size 9).
int EnviaArquivoSpooler(const QString& arquivo, const QString& impressora = {}, const MessageRelay& mostraMensagem = {});

// Sends a text (UTF-8, followed by CR LF) to `porta`. A text blank after trimming is not sent.
// Throws TransportError on any failure (with the outcome: not sent, unknown, printer fault; ZPL to
// a network printer is confirmed as by EnviaArquivoPorta). `unicode` is accepted for the callers'
// sake and not used.
void EnviaTextoPorta(const QString& texto, const QString& porta, bool unicode = false);

// Sends `texto` in UTF-8 as one RAW document ("Spooler Document Name") to the first printer
// whose upper-cased name contains the upper-cased `parteNome`, which becomes the current printer;
// when none matches, to the current printer. Never throws and shows nothing; returns true when
// the document was handed to the printer, false when any step failed (the cause is logged).
bool EnviaTextoImpressoraRaw(const QString& parteNome, const QString& texto);

}  // namespace print
