#pragma once
// The printers of the workstation, through CUPS: the printer list, the application's current
// printer (shared by every thread of the process) and print jobs written in pieces.
//
// Every request uses its own connection to the CUPS server (CUPS_SERVER, client.conf, or the
// local scheduler) with the transport timeouts: a scheduler that is down or does not answer
// makes the request fail, it never blocks the caller for longer than the timeouts.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/print/device.h"

namespace print {

// The destination names the server lists, in its order. Throws DeviceError (Open) when the
// server cannot be asked.
QStringList printerNames();

// The application's current printer: the one chosen by selectPrinterContaining, else the
// default CUPS destination (empty when there is none). Throws DeviceError (Open) when the
// default has to be asked and the server cannot be reached.
QString currentPrinter();
// Makes `name` the current printer; an empty name goes back to the CUPS default.
void setCurrentPrinter(const QString& name);
// The first printer (in list order) whose upper-cased name contains the upper-cased `namePart`
// becomes the current printer and is returned; nullopt (current printer unchanged) when none
// matches. Throws DeviceError (Open) when the server cannot be asked.
std::optional<QString> selectPrinterContaining(const QString& namePart);

// Document formats of print jobs.
inline constexpr const char* RawFormat = "application/vnd.cups-raw";
inline constexpr const char* TextFormat = "text/plain";

// One print job written in pieces, as a Device: open() finds the printer (empty name = the
// current printer), creates the job and begins its document; write() sends data; close() ends
// the document, which hands the job to the scheduler. A job not closed is cancelled.
// `code()` is the CUPS status (ipp_status_t) of the last failure, never 0 after one.
class PrintJob final : public Device {
 public:
  PrintJob(QString printerName, QString title, QString documentName, QByteArray format);
  ~PrintJob() override;

  void open() override;
  void write(const QByteArray& data) override;
  void close() override;
  void abort() override;
  QString description() const override;

  // open() in its two steps, for callers that report them apart: the printer is looked up and
  // the connection made (DeviceStep::Open)...
  void openPrinter();
  // ...then the job is created (DeviceStep::Open as well, with the job's status in code()).
  void createJob();
  void beginDocument();

  QString printerName() const { return printer_; }
  int jobId() const { return jobId_; }
  int code() const { return code_; }

 private:
  [[noreturn]] void fail(DeviceStep step, const QString& what);
  struct Connection;
  std::unique_ptr<Connection> http_;
  QString requested_;
  QString printer_;
  QString title_;
  QString documentName_;
  QByteArray format_;
  int jobId_ = 0;
  bool documentOpen_ = false;
  int code_ = 0;
};

// The printer text device: a plain-text job on the current printer, begun on open and ended on
// close.
std::unique_ptr<Device> printerTextDevice();

}  // namespace print
