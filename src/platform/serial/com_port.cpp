#include "platform/serial/com_port.h"

#include "platform/config/settings.h"

#include <QSerialPort>
#include <stdexcept>
#include <sys/file.h>

namespace serial {

namespace {

QSerialPort::Parity toQt(Parity p) {
  switch (p) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
  }
  return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(StopBits s) {
  switch (s) {
    case StopBits::One: return QSerialPort::OneStop;
    case StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case StopBits::Two: return QSerialPort::TwoStop;
  }
  return QSerialPort::OneStop;
}

QSerialPort::FlowControl toQt(FlowControl f) {
  switch (f) {
    case FlowControl::None: return QSerialPort::NoFlowControl;
    case FlowControl::Hardware: return QSerialPort::HardwareControl;
    case FlowControl::Software: return QSerialPort::SoftwareControl;
  }
  return QSerialPort::NoFlowControl;
}

}  // namespace

ComPort::ComPort(QObject* parent) : QObject(parent) {
  connect(&serial_, &QSerialPort::readyRead, this, &ComPort::onReadyRead);
  connect(&serial_, &QSerialPort::errorOccurred, this, &ComPort::onError);
}

ComPort::~ComPort() { close(); }

void ComPort::setSettings(const PortSettings& s) {
  const bool portChanged = s.port != settings_.port;
  settings_ = s;
  if (connected() && !portChanged) applySettings();
}

void ComPort::setPort(const QString& name) { settings_.port = name; }

void ComPort::setBaudRate(qint32 baud) {
  settings_.baudRate = baud;
  if (connected()) serial_.setBaudRate(baud);
}

void ComPort::setDataBits(int bits) {
  settings_.dataBits = bits;
  if (connected()) serial_.setDataBits(static_cast<QSerialPort::DataBits>(bits));
}

void ComPort::setStopBits(StopBits s) {
  settings_.stopBits = s;
  if (connected()) serial_.setStopBits(toQt(s));
}

void ComPort::setParity(Parity p) {
  settings_.parity = p;
  if (connected()) serial_.setParity(toQt(p));
}

void ComPort::setFlowControl(FlowControl f) {
  settings_.flowControl = f;
  if (connected()) serial_.setFlowControl(toQt(f));
}

QString ComPort::devicePath() const { return config::resolvePortName(settings_.port.trimmed()); }

bool ComPort::applySettings() {
  return serial_.setBaudRate(settings_.baudRate) &&
         serial_.setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits)) &&
         serial_.setStopBits(toQt(settings_.stopBits)) && serial_.setParity(toQt(settings_.parity)) &&
         serial_.setFlowControl(toQt(settings_.flowControl));
}

// QSerialPort already takes the UUCP lock file and TIOCEXCL; an advisory lock on the descriptor
// also keeps out a second opener that TIOCEXCL lets through (a privileged process).
bool ComPort::lockExclusive() { return ::flock(serial_.handle(), LOCK_EX | LOCK_NB) == 0; }

bool ComPort::open() {
  close();
  error_.clear();
  const QString path = devicePath();
  if (path.isEmpty()) {
    error_ = QStringLiteral("no port name");
    return false;
  }
  serial_.setPortName(path);
  if (!serial_.open(QIODevice::ReadWrite)) {
    error_ = serial_.errorString();
    serial_.clearError();
    return false;
  }
  if (!lockExclusive()) {
    error_ = QStringLiteral("port is in use");
    serial_.close();
    return false;
  }
  if (!applySettings()) {
    error_ = serial_.errorString();
    serial_.close();
    serial_.clearError();
    return false;
  }
  return true;
}

void ComPort::close() {
  if (serial_.isOpen()) serial_.close();
  serial_.clearError();
}

void ComPort::clearBuffers(bool input, bool output) {
  if (!connected()) return;
  QSerialPort::Directions d;
  if (input) d |= QSerialPort::Input;
  if (output) d |= QSerialPort::Output;
  if (d) serial_.clear(d);
}

qint64 ComPort::write(const QByteArray& data) {
  if (!connected()) return -1;
  const qint64 n = serial_.write(data);
  serial_.flush();
  return n;
}

QByteArray ComPort::readWait(int maxBytes, int timeoutMs) {
  if (!connected() || maxBytes <= 0) return {};
  synchronousRead_ = true;
  if (serial_.bytesAvailable() == 0) serial_.waitForReadyRead(timeoutMs);
  synchronousRead_ = false;
  if (!connected()) return {};
  return serial_.read(maxBytes);
}

void ComPort::onReadyRead() {
  if (synchronousRead_) return;   // readWait takes the data itself
  const QByteArray data = serial_.readAll();
  if (!data.isEmpty()) emit dataReceived(data);
}

void ComPort::onError(QSerialPort::SerialPortError e) {
  if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError) return;
  if (!serial_.isOpen()) return;
  if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError) {
    const QString reason = serial_.errorString();
    serial_.close();
    serial_.clearError();
    // A synchronous reader (a port probe) sees the closed port and decides for itself.
    if (!synchronousRead_) emit portLost(reason);
  }
}

void ComPort::storeSettings(const QString& iniPath) const {
  if (!serial::storeSettings(settings_, iniPath))
    throw std::runtime_error("could not write the port settings to " + iniPath.toStdString());
}

void ComPort::loadSettings(const QString& iniPath) {
  PortSettings s = settings_;
  serial::loadSettings(s, iniPath);
  setSettings(s);
}

bool ComPort::isFree(const QString& name) {
  if (name.trimmed().isEmpty()) return false;
  ComPort probe;
  probe.setPort(name);
  const bool ok = probe.open();
  probe.close();
  return ok;
}

}  // namespace serial
