#pragma once
// The check before go-live: holds an existing plant database against the station's contract
// (erp/contract.h) through Oracle's catalog views (ALL_TAB_COLUMNS, ALL_SEQUENCES,
// ALL_PROCEDURES, ROLE_TAB_PRIVS), which the plant layer translates for a plant file and a plant
// server.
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
  bool ok() const { return problems.isEmpty(); }
};

PlantCheck checkPlant(db::Connection& c, const contract::Contract& contract, const QString& role = StationRole);

// The rights ("PRIVILEGE OWNER.OBJECT") a contract's name needs of the station's role.
QStringList requiredPrivileges(const contract::Entry& entry);

// Grants the station's role, in the stand-in's ROLE_TAB_PRIVS, every right the contract needs.
void grantStationRole(db::Connection& c, const contract::Contract& contract, const QString& role = StationRole);

}  // namespace erp
