#pragma once
// Deployment settings of the station: one INI file read through QSettings, every key
// overridable by an environment variable. Secrets (the role password) are read here and never
// logged or shown.
//
// File: $SAIDA_SETTINGS, else ~/.config/saida-producao/station.ini.
// Environment override of a key "group/name": SAIDA_GROUP_NAME (upper case, '/' -> '_').
#include <QString>
#include <QVariant>

namespace config {

QString settingsFilePath();
QVariant value(const QString& key, const QVariant& fallback = {});
QString text(const QString& key, const QString& fallback = {});
void setValue(const QString& key, const QVariant& value);   // tests and installers

// Keys used across the station.
namespace keys {
inline constexpr const char* RolePassword = "database/role_password";
inline constexpr const char* DefaultCompany = "database/default_company";
inline constexpr const char* PlantPath = "database/plant_path";
// How long a statement on a plant server may run, in milliseconds (default 10000; 0: no limit).
inline constexpr const char* ServerStatementLimitMs = "database/server_statement_limit_ms";
inline constexpr const char* ErrorSound = "sounds/error";            // standard message sound
inline constexpr const char* StationSound = "sounds/station_message"; // station message box sound
inline constexpr const char* AnsiCodePage = "printing/ansi_code_page"; // default "Windows-1252"
inline constexpr const char* PortMapGroup = "ports";                  // ports/COM1=/dev/ttyUSB0
inline constexpr const char* TempFolder = "folders/temp";             // default QDir::tempPath()
}  // namespace keys

// A Windows port name ("COM3", "LPT1") resolved to a device path: the "ports/<NAME>" setting,
// else /dev/ttyS{n-1} for COMn and /dev/lp{n-1} for LPTn. Anything else is returned unchanged.
QString resolvePortName(const QString& portName);

// The Windows temporary folder of the original client, with a trailing '/'.
QString tempFolder();

}  // namespace config
