#pragma once
// The acceptance of scale readings: which reading the screen shows, whether the weight shown may
// be confirmed now, and when the next weighing is armed. Widget-free: the screen hands in the
// readings of a frame with what it knows of the product, and receives "show this weight" and
// "this weight may be confirmed".
//
// Rules shared by every scale model:
//   - a reading at zero or below, or under the product's limit while the production lot
//     validates the limits, arms the next weighing, stable or not, and resets the samples; such a
//     reading is never confirmed itself (the generic routine takes a stable reading under the
//     limit as a weight, which the label's validation judges);
//   - a weight is confirmed only while the weighing is armed, from a stable reading (the model's
//     marker or its run of equal samples), positive, with a product loaded;
//   - without a product the reading is shown and nothing is confirmed.
// What differs between the models is data (RegraModelo): how many equal samples make a weight
// stable, the least net weight when the lot validates the limits, and the generic routine's
// wider arming on moving readings.
#include "weighing/leitura_modelo.h"
#include "weighing/rotina_balanca.h"

#include <array>

namespace weighing {

// What the station knows of the box when a reading arrives.
struct SituacaoPesagem {
  bool produtoCarregado = false;     // the product's details are loaded
  double limitePeso = 0;             // the product's weight limit (0 without a product)
  bool validaPesoMinimoMaximo = false;
  double tara = 0;                   // the scale's tare: net = reading - tara
};

// The acceptance state kept between readings.
struct EstadoAceitacao {
  bool armada = false;                  // a new weighing is armed
  std::array<double, 4> amostras{};     // the last samples of the stable readings
  int contador = 0;                     // samples taken in the current run
  double ligou = 0;                     // 1: readings over the limit count as 0 until one at or under it

  // Distinct values, so that no two compare equal until real samples replace them.
  void reiniciarAmostras() {
    contador = 0;
    amostras = {1, 2, 3, 4};
  }
};

// What the screen does after a frame.
struct Decisao {
  bool mostrar = false;        // show `leitura` by the display rule
  double leitura = 0;
  bool confirmavel = false;    // the weight shown may be confirmed (print key and lamp on)
  bool valida = false;         // the frame gave at least one reading (the scale is alive)
};

struct RegraModelo {
  int amostrasIguais = 2;            // equal stable samples that make a weight (0: the scale's marker alone)
  double liquidoMinimoValidando = 1;  // net weight to exceed while the lot validates the limits
  bool armaPorLimiteSemValidar = false;   // generic: a moving reading at or under the limit arms
  bool armaSemProduto = false;            // generic: a moving reading without a product arms
  bool contaLigou = false;                // Lider: over-limit readings count as 0 after the switch-on
  bool estavelAbaixoDoLimiteArma = true;  // a stable reading under the limit (validating) arms instead of
                                          // being a weight; the generic routine takes it as a weight
};

RegraModelo regraDoModelo(RotinaLeitura rotina);

class AceitacaoPeso {
 public:
  explicit AceitacaoPeso(RotinaLeitura rotina) : rotina_(rotina), regra_(regraDoModelo(rotina)) {}

  RotinaLeitura rotina() const { return rotina_; }
  const RegraModelo& regra() const { return regra_; }

  // The readings a model decoder made of one frame, in order.
  Decisao aceitar(const Leituras& leituras, const SituacaoPesagem& s, EstadoAceitacao& e) const;
  // One reading of the generic routine (its weight and whether the scale says it is stable).
  Decisao aceitarGenerica(double peso, bool estavel, const SituacaoPesagem& s, EstadoAceitacao& e) const;

  // Whether this reading arms the next weighing (a reading held back behind a message still
  // arms: only its weight is thrown away).
  bool arma(double peso, bool estavel, const SituacaoPesagem& s) const;

 private:
  Decisao aceitarUma(const Leitura& l, const SituacaoPesagem& s, EstadoAceitacao& e) const;

  RotinaLeitura rotina_;
  RegraModelo regra_;
};

}  // namespace weighing
