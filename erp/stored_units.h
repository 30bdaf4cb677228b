#pragma once
// The ERP's stored units (functions, procedures and package variables of its Oracle packages),
// implemented in C++ and registered with the plant database layer.

namespace erp {

// Registers every stored unit and package variable of the ERP with db::StoredUnits. Safe to call
// more than once and from several threads; connections opened afterwards see the units.
void registerStoredUnits();

}  // namespace erp
