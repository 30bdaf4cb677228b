#include "weighing/leitura_modelo.h"

#include <cmath>

namespace weighing {

ConfiguracaoModelo configuracaoModelo(const TParametrizacaoPeriferico& p, bool parametrizado) {
  ConfiguracaoModelo c;
  c.comPerifericoSerial = parametrizado;
  c.caracterInicio = p.CaracterInicio;
  c.caracterFim = p.CaracterFim;
  c.caracterOsc = p.CaracterOsc;
  c.caracterEstab = p.CaracterEstab;
  c.numeroDecimais = p.NumeroDecimais;
  c.posicoesInicioEstab = p.PosicoesInicioEstab;
  c.posicoesInicioPeso = p.PosicoesInicioPeso;
  c.tamanhoString = p.TamanhoString;
  return c;
}

double divisorPeso(const ConfiguracaoModelo& c) {
  return c.comPerifericoSerial ? std::pow(10.0, c.numeroDecimais) : 100.0;
}

std::optional<double> escalar(std::optional<double> valor, double divisor) {
  if (!valor) return std::nullopt;
  const double peso = *valor / divisor;
  if (!std::isfinite(peso)) return std::nullopt;
  return peso;
}

}  // namespace weighing
