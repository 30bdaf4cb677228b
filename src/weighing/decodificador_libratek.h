#pragma once
// LibraTek: the line between the start and end characters must have exactly 25 characters and
// hold the stability character; the weight is the 7 characters from position 19, with its own
// decimal point. LibraTek reports only stable readings.
#include "weighing/leitura_modelo.h"

#include <QStringView>

namespace weighing {

class DecodificadorLibraTek {
 public:
  explicit DecodificadorLibraTek(ConfiguracaoModelo c);
  // One stable reading for a well-formed line whose weight converts (weight 0 for a station
  // without serial peripherals); nothing otherwise. The line is emptied after every packet.
  Leituras decodificar(QStringView pacote);
  const QString& Linha() const { return linha_; }

  static constexpr int kTamanhoLinha = 25;

 private:
  ConfiguracaoModelo c_;
  QString inicio_;
  QString fim_;
  QString linha_;
};

}  // namespace weighing
