#include "platform/config/settings.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace config {

namespace {
QString environmentName(const QString& key) {
  QString name = QStringLiteral("SAIDA_") + key.toUpper();
  name.replace('/', '_');
  return name;
}
}  // namespace

QString settingsFilePath() {
  const QString fromEnv = qEnvironmentVariable("SAIDA_SETTINGS");
  if (!fromEnv.isEmpty()) return fromEnv;
  return QDir::homePath() + QStringLiteral("/.config/saida-producao/station.ini");
}

QVariant value(const QString& key, const QVariant& fallback) {
  const QString env = environmentName(key);
  if (qEnvironmentVariableIsSet(env.toLatin1().constData()))
    return qEnvironmentVariable(env.toLatin1().constData());
  QSettings settings(settingsFilePath(), QSettings::IniFormat);
  return settings.value(key, fallback);
}

QString text(const QString& key, const QString& fallback) { return value(key, fallback).toString(); }

void setValue(const QString& key, const QVariant& v) {
  QSettings settings(settingsFilePath(), QSettings::IniFormat);
  settings.setValue(key, v);
  settings.sync();
}

QString resolvePortName(const QString& portName) {
  const QString name = portName.trimmed().toUpper();
  static const QRegularExpression windowsPort(QStringLiteral("^(COM|LPT)([0-9]+):?$"));
  const auto m = windowsPort.match(name);
  if (!m.hasMatch()) return portName;
  const QString mapped = text(QStringLiteral("%1/%2%3").arg(keys::PortMapGroup, m.captured(1), m.captured(2)));
  if (!mapped.isEmpty()) return mapped;
  const int n = m.captured(2).toInt();
  if (m.captured(1) == QLatin1String("COM")) return QStringLiteral("/dev/ttyS%1").arg(n - 1);
  return QStringLiteral("/dev/lp%1").arg(n - 1);
}

QString tempFolder() {
  QString folder = text(keys::TempFolder, QDir::tempPath());
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

}  // namespace config
