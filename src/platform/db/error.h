#pragma once
// Errors raised by the plant database layer.
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the database layer. `code` is the SQLite result code, or one of the layer's
// own codes below; `what()` carries the UTF-8 message.
class Error : public std::runtime_error {
 public:
  enum Code {
    Unsupported = 1000,   // a construct the dialect layer does not support; the message names it
    NoSuchUnit = 1001,    // a stored unit or package variable that is not installed
    NoSuchSequence = 1002,
    BadCredentials = 1003,
    SessionMismatch = 1004,
    NotConnected = 1005,
    UserRaised = 1006,    // raised by a stored unit
    BadValue = 1007,
  };
  Error(int code, const QString& message) : std::runtime_error(message.toStdString()), code_(code) {}
  // An error whose message is meant for the operator and whose `detail` is the technical text
  // behind it (the database's own error), kept for support.
  Error(int code, const QString& message, const QString& detail) : Error(code, message) { detail_ = detail; }
  explicit Error(const QString& message) : Error(UserRaised, message) {}
  int code() const noexcept { return code_; }
  QString message() const { return QString::fromUtf8(what()); }
  QString detail() const { return detail_; }

 private:
  int code_;
  QString detail_;
};

}  // namespace db
