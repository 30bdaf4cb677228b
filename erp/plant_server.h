#pragma once
// Plants on a PostgreSQL server: creating one in a database without a plant, and bringing an
// existing one to this version in place (erp/plant.h is the public side).
#include <QString>
#include <QStringList>
#include <map>

namespace erp {

// Everything in one transaction: a database holding any of the ERP's schemas or of our objects
// is refused before anything is touched, and a failure leaves the database as it was.
void createServerPlant(const QString& address);

// Replaces the server's function pack and adds what the station's own tables lack, in one
// transaction; never touches a row of the ERP's tables. Returns what changed (empty: nothing).
QStringList upgradeServerPlant(const QString& address);

// What an upgrade changed: "kind name" -> definition, before and after.
using Snapshot = std::map<QString, QString>;
QStringList differences(const Snapshot& before, const Snapshot& after);

}  // namespace erp
