#pragma once
// The station's own tables (schema SAIDA_PRODUCAO, erp/sql/schema_saida_producao.sql) as this
// version defines them, and what an existing plant lacks of them. An upgrade adds what is missing
// and widens a column that is too narrow; it never drops or narrows anything, so the rows stay.
#include "erp/plant_column_type.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace erp {

struct StationColumn {
  QString name;      // upper case
  QString type;      // Oracle type as declared
  bool notNull = false;
};

struct StationTable {
  QString name;                         // SAIDA_PRODUCAO.TABLE
  QString createStatement;              // Oracle dialect
  std::vector<StationColumn> columns;
  std::vector<std::pair<QString, QString>> indexes;   // index name (upper case), its statement
};

// The tables of the station's script, in its order.
const std::vector<StationTable>& stationTables();

// What a plant holds of one table: its columns with their types, and its indexes (upper case).
struct PresentTable {
  bool exists = false;
  std::map<QString, ColumnType> columns;
  QStringList indexes;
};

// One step of an upgrade: what it does (for the report) and its statement.
struct StationStep {
  QString description;
  QString statement;   // Oracle dialect, or native when `widen` says so
  bool widen = false;  // a column's type made wider: `statement` is the new type (Oracle)
  QString column;      // for a widening
};

// The steps that bring `present` to `wanted`. Throws db::Error when a column cannot be added
// (NOT NULL without a value for the rows there) or holds another kind of value.
std::vector<StationStep> stationSteps(const StationTable& wanted, const PresentTable& present, bool tableHasRows);

}  // namespace erp
