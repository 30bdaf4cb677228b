#include "platform/db/clock.h"

#include <QTime>

namespace db {

QDateTime Clock::now() const {
  std::lock_guard lock(mutex_);
  QDateTime t = fixed_ ? *fixed_ : QDateTime::currentDateTime().addSecs(offsetSeconds_);
  t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
  return t;
}

void Clock::fix(const QDateTime& at) {
  std::lock_guard lock(mutex_);
  fixed_ = at;
}

void Clock::offset(qint64 seconds) {
  std::lock_guard lock(mutex_);
  fixed_.reset();
  offsetSeconds_ = seconds;
}

void Clock::release() {
  std::lock_guard lock(mutex_);
  fixed_.reset();
  offsetSeconds_ = 0;
}

QString Clock::setting() const {
  std::lock_guard lock(mutex_);
  if (fixed_) return fixed_->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (offsetSeconds_ != 0) return (offsetSeconds_ > 0 ? QStringLiteral("+") : QString()) + QString::number(offsetSeconds_);
  return {};
}

void Clock::applyEnvironment() {
  const QString spec = qEnvironmentVariable("PLANTDB_CLOCK").trimmed();
  if (spec.isEmpty()) return;
  if (spec.startsWith('+') || spec.startsWith('-')) {
    bool ok = false;
    const qint64 s = spec.toLongLong(&ok);
    if (ok) offset(s);
    return;
  }
  const QDateTime at = QDateTime::fromString(spec, Qt::ISODate);
  if (at.isValid()) fix(at);
}

}  // namespace db
