#pragma once
// The check before go-live: holds an existing plant database against the station's contract
// (erp/contract.h), reading what the database really holds (erp/plant_catalog.h): tables,
// columns with their precision, scale and length, sequences, stored units, and the rights of the
// station's role where the database keeps rights. A column the station writes must hold every
// value of the type the contract gives it.
#include "erp/contract.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace erp {

// The role the station enables after connecting.
inline const QString StationRole = QStringLiteral("ZENTA_USER");

struct PlantCheck {
  QStringList problems;   // one line each: what is missing or incompatible, by name
  int namesChecked = 0;
  QString catalog;        // what was read
  bool ok() const { return problems.isEmpty(); }
};

// `role`: on a server, the server role the stations log in as (empty: the connection's own); on
// Oracle, the station's role (empty: StationRole); a plant file has no rights to check. `address`
// is named in the advice to run plantdb upgrade.
PlantCheck checkPlant(db::Connection& c, const contract::Contract& contract, const QString& role = {},
                      const QString& address = {});

// The rights ("PRIVILEGE OWNER.OBJECT") a contract's name needs of the station's role.
QStringList requiredPrivileges(const contract::Entry& entry);

// Grants the station's role, in the stand-in's ROLE_TAB_PRIVS, every right the contract needs.
void grantStationRole(db::Connection& c, const contract::Contract& contract, const QString& role = StationRole);

}  // namespace erp
