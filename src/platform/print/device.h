#pragma once
// Printer devices: the places a port text can name, opened, written and closed in three steps.
//
// Port texts on Linux:
//   "tcp://host:port"    raw bytes to a network label printer (port 9100 style)
//   "LPTn", "COMn"       the device that config::resolvePortName gives (never created)
//   "PRN"                the DOS alias of LPT1: the "ports/PRN" setting, else LPT1's device
//   anything else        a path opened for writing: a device under /dev (never created), a FIFO,
//                        or an ordinary file (created or emptied)
//
// Every step is bounded by the transport timeouts: a printer that is down, refuses, stalls or
// goes away in the middle of a write makes the step fail with a DeviceError; no step blocks
// longer than its timeout.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace print {

// Timeouts of every printer road (settings printing/connect_timeout_ms, default 5000, and
// printing/write_timeout_ms, default 10000). The write timeout bounds each wait for progress:
// a device that accepts no byte for that long has stalled.
struct Timeouts {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds write{10000};
};
Timeouts timeouts();

inline constexpr const char* ConnectTimeoutKey = "printing/connect_timeout_ms";
inline constexpr const char* WriteTimeoutKey = "printing/write_timeout_ms";

enum class DeviceStep { Open, Write, Close };

// A failed device step; what() is a technical description for logs and for callers that show
// the cause (the operator messages are chosen by the transport from the step).
class DeviceError : public std::runtime_error {
 public:
  DeviceError(DeviceStep step, const QString& detail)
      : std::runtime_error(detail.toStdString()), step_(step) {}
  DeviceStep step() const noexcept { return step_; }
  QString detail() const { return QString::fromUtf8(what()); }

 private:
  DeviceStep step_;
};

class Device {
 public:
  virtual ~Device() = default;  // closes without reporting when still open
  virtual void open() = 0;
  virtual void write(const QByteArray& data) = 0;
  // Waits until the device took every byte (bounded by the write timeout), then closes. A failure
  // before every byte was taken is of step Write; after it (a network printer that acknowledged
  // the data and then failed the closing), of step Close.
  virtual void close() = 0;
  // Gives up: drops what was not sent and releases the device without waiting.
  virtual void abort() = 0;
  // Asks the device a question after the data written so far. Devices that can answer (network
  // printers) first wait until every byte written was taken (bounded by the write timeout; a
  // failure before the last byte was acknowledged is a DeviceError of step Write: the connection
  // was lost with the data), then write `request` and read the answer until `complete` holds it.
  // A failure once every byte was acknowledged (the request refused, no answer within the write
  // timeout, connection reset) is a DeviceError of step Close: the data may have arrived.
  // Devices that cannot answer return nullopt and do nothing.
  virtual std::optional<QByteArray> query(const QByteArray& request, const std::function<bool(const QByteArray&)>& complete) {
    (void)request;
    (void)complete;
    return std::nullopt;
  }
  virtual QString description() const = 0;
};

// The device road of a port text (see the table above). Construction never fails; a bad port
// text fails in open().
std::unique_ptr<Device> portDevice(const QString& portText);

// True for "tcp://..." port texts (any case of the scheme).
bool isNetworkPort(const QString& portText);

// Blocks SIGPIPE in the calling thread for its lifetime and swallows a SIGPIPE raised meanwhile,
// so a reader that goes away makes a write fail with EPIPE instead of ending the process.
class SigPipeGuard {
 public:
  SigPipeGuard();
  ~SigPipeGuard();
  SigPipeGuard(const SigPipeGuard&) = delete;
  SigPipeGuard& operator=(const SigPipeGuard&) = delete;

 private:
  bool wasPending_ = false;
  bool wasBlocked_ = false;
};

}  // namespace print
