#include "platform/print/cups_printer.h"

#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>

#include <cups/cups.h>

#include "platform/print/print_log.h"

namespace print {

namespace {

QMutex currentMutex;
QString currentName;  // empty: the CUPS default destination

QString serverName() { return QStringLiteral("%1:%2").arg(QString::fromUtf8(cupsServer())).arg(ippPort()); }

QString lastCupsError() { return QString::fromUtf8(cupsLastErrorString()); }

bool isError(ipp_status_t s) { return s >= IPP_STATUS_ERROR_BAD_REQUEST; }

int errorCode(ipp_status_t s, ipp_status_t fallback) { return isError(s) ? static_cast<int>(s) : static_cast<int>(fallback); }

using Clock = std::chrono::steady_clock;

// The time budget of the requests on one connection. libcups asks the callback each time a wait
// for the server has lasted one slice; the request is given up once the budget is spent. The
// budget is renewed before each request (arm), so every request may take the write timeout,
// and libcups' own retries of a request that timed out are cut short.
struct Budget {
  std::chrono::milliseconds length;
  Clock::time_point deadline;
  void arm() { deadline = Clock::now() + length; }
};

int keepWaiting(http_t*, void* data) { return Clock::now() < static_cast<Budget*>(data)->deadline ? 1 : 0; }

struct HttpCloser {
  void operator()(http_t* h) const {
    if (h) httpClose(h);
  }
};

// A connection to the CUPS server with the transport timeouts.
struct ServerConnection {
  std::unique_ptr<http_t, HttpCloser> http;
  std::unique_ptr<Budget> budget;
  http_t* get() const { return http.get(); }
  // Renews the time budget; call before each request.
  http_t* request() const {
    budget->arm();
    return http.get();
  }
};

// Throws DeviceError(Open) when the server cannot be reached within the connect timeout.
ServerConnection connectServer() {
  const Timeouts t = timeouts();
  errno = 0;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              static_cast<int>(t.connect.count()), nullptr);
  if (!http) {
    const int err = errno;
    throw DeviceError(DeviceStep::Open, QStringLiteral("cannot reach the CUPS server %1: %2")
                                            .arg(serverName(), err ? QString::fromLocal8Bit(std::strerror(err)) : lastCupsError()));
  }
  ServerConnection c;
  c.http.reset(http);
  c.budget = std::make_unique<Budget>(Budget{t.write, Clock::now() + t.write});
  const double slice = std::min(0.1, static_cast<double>(t.write.count()) / 1000.0);
  httpSetTimeout(http, slice, keepWaiting, c.budget.get());
  return c;
}

struct DestList {
  QStringList names;
  QString defaultName;
};

DestList listDestinations(const ServerConnection& server) {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(server.request(), &dests);
  const ipp_status_t status = cupsLastError();
  if (n == 0 && isError(status) && status != IPP_STATUS_ERROR_NOT_FOUND) {
    cupsFreeDests(n, dests);
    throw DeviceError(DeviceStep::Open, QStringLiteral("cannot list the printers of %1: %2")
                                            .arg(serverName(), status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL
                                                                   ? QStringLiteral("no answer within %1 ms").arg(server.budget->length.count())
                                                                   : lastCupsError()));
  }
  DestList list;
  for (int i = 0; i < n; ++i) {
    if (dests[i].instance) continue;
    const QString name = QString::fromUtf8(dests[i].name);
    list.names << name;
    if (dests[i].is_default) list.defaultName = name;
  }
  cupsFreeDests(n, dests);
  return list;
}

QString explicitCurrent() {
  QMutexLocker lock(&currentMutex);
  return currentName;
}

}  // namespace

QStringList printerNames() {
  SigPipeGuard guard;
  return listDestinations(connectServer()).names;
}

QString currentPrinter() {
  const QString chosen = explicitCurrent();
  if (!chosen.isEmpty()) return chosen;
  SigPipeGuard guard;
  return listDestinations(connectServer()).defaultName;
}

void setCurrentPrinter(const QString& name) {
  QMutexLocker lock(&currentMutex);
  currentName = name;
}

std::optional<QString> selectPrinterContaining(const QString& namePart) {
  const QStringList names = printerNames();
  const QString part = namePart.toUpper();
  for (const QString& name : names) {
    if (name.toUpper().contains(part)) {
      setCurrentPrinter(name);
      return name;
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

struct PrintJob::Connection {
  ServerConnection server;
};

PrintJob::PrintJob(QString printerName, QString title, QString documentName, QByteArray format)
    : requested_(std::move(printerName)), title_(std::move(title)), documentName_(std::move(documentName)),
      format_(std::move(format)) {}

PrintJob::~PrintJob() { abort(); }

QString PrintJob::description() const {
  return QStringLiteral("printer %1").arg(printer_.isEmpty() ? (requested_.isEmpty() ? QStringLiteral("(current)") : requested_) : printer_);
}

void PrintJob::fail(DeviceStep step, const QString& what) {
  if (code_ == 0) code_ = errorCode(cupsLastError(), IPP_STATUS_ERROR_INTERNAL);
  const QString detail = QStringLiteral("%1: %2").arg(description(), what);
  abort();
  throw DeviceError(step, detail);
}

void PrintJob::openPrinter() {
  SigPipeGuard guard;
  code_ = 0;
  http_ = std::make_unique<Connection>();
  try {
    http_->server = connectServer();
  } catch (const DeviceError&) {
    code_ = errorCode(cupsLastError(), IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    http_.reset();
    throw;
  }
  DestList list;
  try {
    list = listDestinations(http_->server);
  } catch (const DeviceError&) {
    code_ = errorCode(cupsLastError(), IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    http_.reset();
    throw;
  }
  QString wanted = requested_.isEmpty() ? explicitCurrent() : requested_;
  if (wanted.isEmpty()) wanted = list.defaultName;
  if (wanted.isEmpty()) {
    code_ = IPP_STATUS_ERROR_NOT_FOUND;
    fail(DeviceStep::Open, QStringLiteral("no default printer"));
  }
  for (const QString& name : list.names) {
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) printer_ = name;
  }
  if (printer_.isEmpty()) {
    code_ = IPP_STATUS_ERROR_NOT_FOUND;
    printer_ = wanted;
    fail(DeviceStep::Open, QStringLiteral("no such printer"));
  }
}

void PrintJob::createJob() {
  SigPipeGuard guard;
  if (!http_) fail(DeviceStep::Open, QStringLiteral("printer not opened"));
  const QByteArray name = printer_.toUtf8();
  const QByteArray title = title_.toUtf8();
  jobId_ = cupsCreateJob(http_->server.request(), name.constData(), title.constData(), 0, nullptr);
  if (jobId_ <= 0) {
    jobId_ = 0;
    fail(DeviceStep::Open, QStringLiteral("the job was refused: %1").arg(lastCupsError()));
  }
}

void PrintJob::beginDocument() {
  SigPipeGuard guard;
  if (!jobId_) fail(DeviceStep::Write, QStringLiteral("no job"));
  const QByteArray name = printer_.toUtf8();
  const QByteArray doc = documentName_.toUtf8();
  if (cupsStartDocument(http_->server.request(), name.constData(), jobId_, doc.constData(), format_.constData(), 1) != HTTP_STATUS_CONTINUE)
    fail(DeviceStep::Write, QStringLiteral("the document was refused: %1").arg(lastCupsError()));
  documentOpen_ = true;
}

void PrintJob::open() {
  openPrinter();
  createJob();
  beginDocument();
}

void PrintJob::write(const QByteArray& data) {
  SigPipeGuard guard;
  if (!documentOpen_) fail(DeviceStep::Write, QStringLiteral("no document open"));
  if (data.isEmpty()) return;
  if (cupsWriteRequestData(http_->server.request(), data.constData(), static_cast<size_t>(data.size())) != HTTP_STATUS_CONTINUE)
    fail(DeviceStep::Write, QStringLiteral("sending the document failed: %1").arg(lastCupsError()));
}

void PrintJob::close() {
  SigPipeGuard guard;
  if (!documentOpen_) {
    if (jobId_) fail(DeviceStep::Close, QStringLiteral("the document was not begun"));
    http_.reset();
    return;
  }
  const QByteArray name = printer_.toUtf8();
  const ipp_status_t status = cupsFinishDocument(http_->server.request(), name.constData());
  documentOpen_ = false;
  if (isError(status)) {
    code_ = static_cast<int>(status);
    fail(DeviceStep::Close, QStringLiteral("the job could not be scheduled: %1").arg(lastCupsError()));
  }
  jobId_ = 0;  // handed to the scheduler: nothing left to cancel
  http_.reset();
}

void PrintJob::abort() {
  if (jobId_ && !printer_.isEmpty()) {
    // The job's own connection may be in the middle of a request: cancel on a fresh one.
    SigPipeGuard guard;
    try {
      const ServerConnection cancel = connectServer();
      const QByteArray name = printer_.toUtf8();
      if (cupsCancelJob2(cancel.request(), name.constData(), jobId_, 0) != IPP_STATUS_OK)
        qCWarning(lcPrint) << "could not cancel job" << jobId_ << "on" << printer_ << ":" << lastCupsError();
    } catch (const DeviceError& e) {
      qCWarning(lcPrint) << "could not cancel job" << jobId_ << "on" << printer_ << ":" << e.detail();
    }
  }
  jobId_ = 0;
  documentOpen_ = false;
  http_.reset();
}

std::unique_ptr<Device> printerTextDevice() {
  return std::make_unique<PrintJob>(QString(), QStringLiteral("Saída da Produção"), QStringLiteral("Saída da Produção"),
                                    QByteArray(TextFormat));
}

}  // namespace print
