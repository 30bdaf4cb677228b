#pragma once
// Digitron: the line runs from the start character (included); the stability character sits
// at PosicoesInicioEstab and the weight field is TamanhoString characters from
// PosicoesInicioPeso, read as its digits only (sign and decimal point dropped) and scaled by
// the record's decimals (or by 100 without serial peripherals). A packet without a frame keeps
// the previous line.
#include "weighing/leitura_modelo.h"

#include <QStringView>

namespace weighing {

class DecodificadorDigitron {
 public:
  explicit DecodificadorDigitron(ConfiguracaoModelo c);
  // Up to two readings: oscillating when the stability position does not hold the stability
  // character, then the stable path when the stability character occurs anywhere in the line.
  // Nothing while no frame has been seen.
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
