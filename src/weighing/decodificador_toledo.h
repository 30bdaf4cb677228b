#pragma once
// Toledo: the line is the text after the start character and the character that follows it, up
// to the end character. The 6 characters after the oscillation marker (and the character after
// it) give an oscillating reading; the 6 after the stability marker give the stable reading.
// Weight digits are scaled by the record's decimals (or by 100 without serial peripherals).
#include "weighing/leitura_modelo.h"

#include <QStringView>

namespace weighing {

class DecodificadorToledo {
 public:
  explicit DecodificadorToledo(ConfiguracaoModelo c);
  // Up to two readings: the oscillating one first, then the stable one. The line is emptied
  // after every packet.
  Leituras decodificar(QStringView pacote);
  const QString& Linha() const { return linha_; }

 private:
  ConfiguracaoModelo c_;
  QString inicio_;
  QString fim_;
  double divisor_;
  QString linha_;
};

}  // namespace weighing
