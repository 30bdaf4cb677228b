#include "platform/serial/port_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace serial {

namespace {
const QString kSection = QStringLiteral("ComPort/");

template <typename E, size_t N>
bool fromName(const QString& text, const E (&values)[N], QString (*name)(E), E& out) {
  for (E v : values)
    if (name(v).compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
      out = v;
      return true;
    }
  return false;
}

constexpr Parity kParities[] = {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space};
constexpr StopBits kStopBits[] = {StopBits::One, StopBits::OneAndHalf, StopBits::Two};
constexpr FlowControl kFlows[] = {FlowControl::None, FlowControl::Hardware, FlowControl::Software};
}  // namespace

QString parityName(Parity p) {
  switch (p) {
    case Parity::None: return QStringLiteral("None");
    case Parity::Odd: return QStringLiteral("Odd");
    case Parity::Even: return QStringLiteral("Even");
    case Parity::Mark: return QStringLiteral("Mark");
    case Parity::Space: return QStringLiteral("Space");
  }
  return QStringLiteral("None");
}

QString stopBitsName(StopBits s) {
  switch (s) {
    case StopBits::One: return QStringLiteral("1");
    case StopBits::OneAndHalf: return QStringLiteral("1.5");
    case StopBits::Two: return QStringLiteral("2");
  }
  return QStringLiteral("1");
}

QString flowControlName(FlowControl f) {
  switch (f) {
    case FlowControl::None: return QStringLiteral("None");
    case FlowControl::Hardware: return QStringLiteral("Hardware");
    case FlowControl::Software: return QStringLiteral("Software");
  }
  return QStringLiteral("None");
}

bool storeSettings(const PortSettings& s, const QString& iniPath) {
  QSettings ini(iniPath, QSettings::IniFormat);
  ini.setValue(kSection + "Port", s.port);
  ini.setValue(kSection + "BaudRate", s.baudRate);
  ini.setValue(kSection + "DataBits", s.dataBits);
  ini.setValue(kSection + "StopBits", stopBitsName(s.stopBits));
  ini.setValue(kSection + "Parity", parityName(s.parity));
  ini.setValue(kSection + "FlowControl", flowControlName(s.flowControl));
  ini.sync();
  return ini.status() == QSettings::NoError;
}

bool loadSettings(PortSettings& s, const QString& iniPath) {
  if (!QFileInfo::exists(iniPath)) return false;
  QSettings ini(iniPath, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) return false;
  if (ini.contains(kSection + "Port")) s.port = ini.value(kSection + "Port").toString();
  bool ok = false;
  const int baud = ini.value(kSection + "BaudRate").toInt(&ok);
  if (ok && baud > 0) s.baudRate = baud;
  const int bits = ini.value(kSection + "DataBits").toInt(&ok);
  if (ok && bits >= 5 && bits <= 8) s.dataBits = bits;
  fromName(ini.value(kSection + "StopBits").toString(), kStopBits, &stopBitsName, s.stopBits);
  fromName(ini.value(kSection + "Parity").toString(), kParities, &parityName, s.parity);
  fromName(ini.value(kSection + "FlowControl").toString(), kFlows, &flowControlName, s.flowControl);
  return true;
}

}  // namespace serial
