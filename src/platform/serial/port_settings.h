#pragma once
// The basic settings of a serial port and their INI form. A newly created port has the
// defaults below (9600 baud, COM1, 8 data bits, no parity, one stop bit, no flow control).
#include <QString>

namespace serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl { None, Hardware, Software };

struct PortSettings {
  QString port = QStringLiteral("COM1");
  qint32 baudRate = 9600;
  int dataBits = 8;
  StopBits stopBits = StopBits::One;
  Parity parity = Parity::None;
  FlowControl flowControl = FlowControl::None;

  friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

QString parityName(Parity p);
QString stopBitsName(StopBits s);
QString flowControlName(FlowControl f);

// Writes the settings to the [ComPort] section of an INI file; false when the file could not be
// written.
bool storeSettings(const PortSettings& settings, const QString& iniPath);

// Reads the settings written by storeSettings. A missing file, or a missing or unreadable key,
// leaves the corresponding setting unchanged. Returns false when the file does not exist.
bool loadSettings(PortSettings& settings, const QString& iniPath);

}  // namespace serial
