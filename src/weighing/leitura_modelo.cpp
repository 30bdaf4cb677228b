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

}  // namespace weighing
