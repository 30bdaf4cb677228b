#include "erp/stored_units.h"

#include "erp/units/common.h"

#include <mutex>

namespace erp {

void registerStoredUnits() {
  static std::once_flag once;
  std::call_once(once, [] {
    units::registerPkgZenta();
    units::registerPkgErro();
    units::registerPkgInconsistenciaContabil();
    units::registerPkgLayoutExp();
    units::registerPkgParametroBalancaItem();
    units::registerPesoBrutoProduto();
    units::registerPkgTabelaPcp();
    units::registerPkgLoteEntrada();
    units::registerPkgPallet();
  });
}

}  // namespace erp
