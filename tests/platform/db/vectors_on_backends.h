#pragma once
// Oracle vectors through the database layer on a plant file and on a plant server: one plant per
// backend for a whole test program, and values in a form both backends give alike.
#include "platform/db/value.h"
#include "support/test_plant.h"

#include <QDateTime>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <string>

namespace vectors_on_backends {

using testing_support::Backend;
using testing_support::TestPlant;

inline std::map<Backend, std::unique_ptr<TestPlant>>& plants() {
  static std::map<Backend, std::unique_ptr<TestPlant>> all;
  return all;
}

// The plant of `b`, its clock at 2024-06-15 10:00. Release them with plants().clear() in the
// suite's TearDownTestSuite.
inline TestPlant& plantOf(Backend b) {
  auto& p = plants()[b];
  if (!p) {
    p = std::make_unique<TestPlant>(b);
    p->fixClock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  }
  return *p;
}

// A value in a comparable form: NULL, n:<number>, d:<date>, '<text>'.
inline std::string comparable(const QVariant& v) {
  static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
  if (db::isNull(v)) return "NULL";
  switch (v.typeId()) {
    case QMetaType::QDateTime: return "d:" + db::dateTimeToStorage(v.toDateTime()).toStdString();
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: return "n:" + QString::number(v.toDouble(), 'g', 15).toStdString();
    default: {
      const QString t = v.toString();
      if (date.match(t).hasMatch()) return "d:" + t.toStdString();
      return "'" + t.toStdString() + "'";
    }
  }
}

}  // namespace vectors_on_backends
