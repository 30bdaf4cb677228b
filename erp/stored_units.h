#pragma once
// The ERP's stored units (package functions, procedures and variables) that the station calls.

namespace erp {

// Installs every unit in the process-wide registry. Safe to call more than once.
void registerStoredUnits();

}  // namespace erp
