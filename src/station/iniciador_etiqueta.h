#pragma once
// How the station starts a label job: it hands over the label record and does not wait. The label
// job worker implements it; tests record the records.
#include "labels/etiqueta.h"

namespace station {

class IniciadorEtiqueta {
 public:
  virtual ~IniciadorEtiqueta() = default;
  // Starts the job on a copy of `etiqueta` and returns at once.
  virtual void CriarEtq(const labels::TEtiqueta& etiqueta, bool etiquetasInternas) = 0;
};

}  // namespace station
