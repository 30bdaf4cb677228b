#pragma once
// The serial port component of the station: a QSerialPort with the settings kept while the port
// is closed and applied when it opens. A Windows name "COMn" resolves through the port map of
// the settings; a device path is used as given. Opening is exclusive: a port held by another
// program (or another ComPort) does not open.
//
// Received bytes are delivered by dataReceived. A read error after the port was opened (a USB
// adapter unplugged, the far end of a pseudo-terminal gone) closes the port and emits portLost
// once.
#include "platform/serial/port_settings.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

namespace serial {

class ComPort : public QObject {
  Q_OBJECT
 public:
  explicit ComPort(QObject* parent = nullptr);
  ~ComPort() override;

  const PortSettings& settings() const { return settings_; }
  void setSettings(const PortSettings& settings);

  QString port() const { return settings_.port; }
  void setPort(const QString& name);   // takes effect on the next open
  qint32 baudRate() const { return settings_.baudRate; }
  void setBaudRate(qint32 baud);
  int dataBits() const { return settings_.dataBits; }
  void setDataBits(int bits);
  StopBits stopBits() const { return settings_.stopBits; }
  void setStopBits(StopBits s);
  Parity parity() const { return settings_.parity; }
  void setParity(Parity p);
  FlowControl flowControl() const { return settings_.flowControl; }
  void setFlowControl(FlowControl f);

  // The device path the port name resolves to.
  QString devicePath() const;

  // Opens the port exclusively with its settings; false (with errorString) on failure.
  bool open();
  void close();
  bool connected() const { return serial_.isOpen(); }
  QString errorString() const { return error_; }

  void clearBuffers(bool input, bool output);
  qint64 write(const QByteArray& data);

  // Waits up to timeoutMs for data and returns at most maxBytes of what has arrived, without
  // emitting dataReceived. Empty when the port is closed or on a read error.
  QByteArray readWait(int maxBytes, int timeoutMs);

  void storeSettings(const QString& iniPath) const;   // throws std::runtime_error on failure
  void loadSettings(const QString& iniPath);           // a missing file changes nothing

  // True when the named port exists and can be opened exclusively now; the port is closed again
  // at once.
  static bool isFree(const QString& name);

 signals:
  void dataReceived(const QByteArray& data);
  void portLost(const QString& reason);

 private:
  void onReadyRead();
  void onError(QSerialPort::SerialPortError error);
  bool applySettings();
  bool lockExclusive();

  QSerialPort serial_;
  PortSettings settings_;
  QString error_;
  bool synchronousRead_ = false;
};

}  // namespace serial
