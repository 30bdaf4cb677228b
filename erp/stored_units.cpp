#include "erp/stored_units.h"

#include "platform/db/connection.h"
#include "platform/db/credentials.h"
#include "platform/db/error.h"
#include "platform/db/stored_units.h"

#include <QCoreApplication>
#include <atomic>
#include <mutex>

namespace erp {

void registerStoredUnits() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& u = db::StoredUnits::instance();
    // A key of the calling session (one per connection, unique across processes), for the
    // session-private tables.
    u.addPackageVariable(QStringLiteral("ZENTA.PKG_ZENTA.V_ID_SESSAO"), QVariant());
    u.addFunction(QStringLiteral("ZENTA.PKG_ZENTA.ID_SESSAO"), [](db::UnitCall& call) {
      static std::atomic<qint64> counter{0};
      const QString var = QStringLiteral("ZENTA.PKG_ZENTA.V_ID_SESSAO");
      QVariant id = call.connection.packageVariable(var);
      if (db::isNull(id)) {
        id = (static_cast<qint64>(QCoreApplication::applicationPid()) << 24) + (++counter);
        call.connection.setPackageVariable(var, id);
      }
      return id;
    });
    // Session company: kept per connection in a package variable.
    u.addPackageVariable(QStringLiteral("ZENTA.PKG_ZENTA.V_EMPRESA"), 1);
    u.addProcedure(QStringLiteral("ZENTA.PKG_ZENTA.SET_EMPRESA"), [](db::UnitCall& call) {
      call.connection.setPackageVariable(QStringLiteral("ZENTA.PKG_ZENTA.V_EMPRESA"), db::toInteger(call.arg(0)));
      return QVariant();
    });
    u.addFunction(QStringLiteral("ZENTA.PKG_ZENTA.GET_EMPRESA"), [](db::UnitCall& call) {
      return call.connection.packageVariable(QStringLiteral("ZENTA.PKG_ZENTA.V_EMPRESA"));
    });
    // SET ROLE name IDENTIFIED BY password, with the password bound instead of spliced.
    u.addProcedure(QStringLiteral("ZENTA.SET_ROLE"), [](db::UnitCall& call) {
      const QString role = db::toText(call.arg(0)).trimmed().toUpper();
      const QVariant hash = call.connection.selectValue(QStringLiteral("SELECT PASSWORD_HASH FROM SYS_ROLES WHERE ROLE = :R"),
                                                        {{QStringLiteral("R"), role}});
      if (db::isNull(hash) || !db::verifyPasswordHash(db::toText(hash), db::toText(call.arg(1))))
        throw db::Error(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
      return QVariant();
    });
    // The session's language and formats are fixed in this database; nothing to set.
    u.addProcedure(QStringLiteral("ZENTA.SET_NLS_PARAMETERS"), [](db::UnitCall&) { return QVariant(); });
  });
}

}  // namespace erp
