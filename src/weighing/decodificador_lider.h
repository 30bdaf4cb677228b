#pragma once
// Lider: the text between the start and end characters ends with a status character; the
// weight before it carries its own decimal point. Only the last complete frame of a packet
// counts. A station without serial peripherals uses STX/ETX and the oscillation marker "I".
#include "weighing/leitura_modelo.h"

#include <QStringView>

namespace weighing {

class DecodificadorLider {
 public:
  explicit DecodificadorLider(ConfiguracaoModelo c);
  // No reading when the packet has no complete frame or its weight is not a number; otherwise
  // one reading: oscillating when the status is the oscillation marker, else a candidate stable
  // reading.
  Leituras decodificar(QStringView pacote) const;

 private:
  QString inicio_;
  QString fim_;
  QString marcadorOscilacao_;
};

}  // namespace weighing
