#include "erp/units/common.h"

#include "platform/db/plant_file.h"
#include "platform/db/value.h"


namespace erp::units {

void raise(int code, const QString& text) {
  throw db::Error(db::Error::UserRaised, QStringLiteral("ORA-%1: %2").arg(code).arg(text));
}

QString agora(db::Connection& connection) {
  return db::dateTimeToStorage(connection.plant().clock().now());
}

QString usuario(db::Connection& connection) { return connection.user().trimmed().toUpper(); }

bool nulo(const QVariant& v) { return db::isNull(v); }
double numero(const QVariant& v) { return db::toFloat(v); }
qint64 inteiro(const QVariant& v) { return db::toInteger(v); }
QString texto(const QVariant& v) { return db::toText(v); }

}  // namespace erp::units
