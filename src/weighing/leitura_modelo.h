#pragma once
// What a model decoder makes of one packet: up to two readings, in the order the decoder found
// them. The acceptance rules of the station work on these readings.
//
//   Oscilante: the scale says the weight is moving. `converte` tells whether the weight field
//              was a number; `peso` is meaningful only then.
//   Estavel:   the stable path of the decoder. `converte` as above ("a stable field that
//              converts"); `candidata` marks a candidate stable reading (the field has the
//              length the model requires and converts).
#include "weighing/parametrizacao_periferico.h"

#include <QString>
#include <array>
#include <optional>

namespace weighing {

struct Leitura {
  enum class Tipo { Oscilante, Estavel };
  Tipo tipo = Tipo::Oscilante;
  bool converte = false;
  double peso = 0;
  bool candidata = false;

  friend bool operator==(const Leitura&, const Leitura&) = default;
};

class Leituras {
 public:
  void adicionar(const Leitura& l) {
    if (quantidade_ < static_cast<int>(itens_.size())) itens_[quantidade_++] = l;
  }
  int quantidade() const { return quantidade_; }
  bool vazia() const { return quantidade_ == 0; }
  const Leitura& operator[](int i) const { return itens_[i]; }
  const Leitura* begin() const { return itens_.data(); }
  const Leitura* end() const { return itens_.data() + quantidade_; }

 private:
  std::array<Leitura, 2> itens_{};
  int quantidade_ = 0;
};

// The frame settings a model decoder reads from the peripheral record, and whether the
// station has serial peripherals (its `parametrizado` flag), which changes the delimiters of
// Lider and the scaling of Toledo, LibraTek and Digitron.
struct ConfiguracaoModelo {
  bool comPerifericoSerial = false;
  qint32 caracterInicio = 0;
  qint32 caracterFim = 0;
  QString caracterOsc;
  QString caracterEstab;
  qint32 numeroDecimais = 0;
  qint32 posicoesInicioEstab = 0;
  qint32 posicoesInicioPeso = 0;
  qint32 tamanhoString = 0;
};

ConfiguracaoModelo configuracaoModelo(const TParametrizacaoPeriferico& p, bool parametrizado);

// The divisor of Toledo and Digitron weight digits: 10 to the power numeroDecimais for a station
// with serial peripherals, 100 otherwise.
double divisorPeso(const ConfiguracaoModelo& c);

// The value divided by the divisor, or nothing when there is no value or the result is not a
// finite number (a decimals setting far out of range).
std::optional<double> escalar(std::optional<double> valor, double divisor);

}  // namespace weighing
