#include "erp/stored_units.h"

#include "platform/db/connection.h"
#include "platform/db/stored_units.h"

#include <mutex>

namespace erp {

void registerStoredUnits() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& u = db::StoredUnits::instance();
    // Session company: kept per connection in a package variable.
    u.addPackageVariable(QStringLiteral("ZENTA.PKG_ZENTA.V_EMPRESA"), 1);
    u.addProcedure(QStringLiteral("ZENTA.PKG_ZENTA.SET_EMPRESA"), [](db::UnitCall& call) {
      call.connection.setPackageVariable(QStringLiteral("ZENTA.PKG_ZENTA.V_EMPRESA"), db::toInteger(call.arg(0)));
      return QVariant();
    });
    u.addFunction(QStringLiteral("ZENTA.PKG_ZENTA.GET_EMPRESA"), [](db::UnitCall& call) {
      return call.connection.packageVariable(QStringLiteral("ZENTA.PKG_ZENTA.V_EMPRESA"));
    });
    // The session's language and formats are fixed in this database; nothing to set.
    u.addProcedure(QStringLiteral("ZENTA.SET_NLS_PARAMETERS"), [](db::UnitCall&) { return QVariant(); });
  });
}

}  // namespace erp
