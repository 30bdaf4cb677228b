#pragma once
// The database clock behind SYSDATE. Normally the machine's clock; tests and demos can fix it
// or shift it. Thread-safe.
#include <QDateTime>
#include <mutex>
#include <optional>

namespace db {

class Clock {
 public:
  QDateTime now() const;                       // local time, whole seconds
  void fix(const QDateTime& at);               // SYSDATE returns `at` until released
  void offset(qint64 seconds);                 // SYSDATE = machine time + seconds
  void release();                              // back to the machine's clock
  // Reads PLANTDB_CLOCK: an ISO date-time fixes the clock, "+N"/"-N" shifts it by N seconds.
  void applyEnvironment();
  // The clock as a server session setting: empty for the machine's clock, "+N"/"-N" for a shift
  // in seconds, "YYYY-MM-DD HH:MM:SS" for a fixed time.
  QString setting() const;

 private:
  mutable std::mutex mutex_;
  std::optional<QDateTime> fixed_;
  qint64 offsetSeconds_ = 0;
};

}  // namespace db
