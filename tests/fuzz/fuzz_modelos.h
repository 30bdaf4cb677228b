#pragma once
// Common body of the model decoder targets: settings from the first bytes, then packets.
#include "fuzz_input.h"
#include "weighing/leitura_modelo.h"

namespace fuzz {

inline weighing::ConfiguracaoModelo configuracao(Input& in) {
  weighing::ConfiguracaoModelo c;
  c.comPerifericoSerial = in.byte() % 2;
  c.caracterInicio = in.byte() % 16 == 0 ? in.int16() : in.byte();
  c.caracterFim = in.byte() % 16 == 0 ? in.int16() : in.byte();
  c.caracterOsc = in.byte() % 8 ? QString(QChar(in.byte())) : QString();
  c.caracterEstab = in.byte() % 8 ? QString(QChar(in.byte())) : QString();
  c.numeroDecimais = in.byte() % 8 == 0 ? in.int16() : in.small(0, 4);
  c.posicoesInicioEstab = in.small(-1, 30);
  c.posicoesInicioPeso = in.small(-1, 30);
  c.tamanhoString = in.byte() % 8 == 0 ? in.int16() : in.small(-1, 30);
  return c;
}

inline void verificar(const weighing::Leituras& ls) {
  check(ls.quantidade() >= 0 && ls.quantidade() <= 2);
  for (const weighing::Leitura& l : ls) {
    check(std::isfinite(l.peso));
    check(!l.candidata || (l.converte && l.tipo == weighing::Leitura::Tipo::Estavel));
    check(l.converte || l.peso == 0);
  }
}

template <typename Decodificador>
int executar(const uint8_t* data, size_t size) {
  Input in(data, size);
  Decodificador d(configuracao(in));
  for (const QString& pacote : in.frames()) verificar(d.decodificar(pacote));
  return 0;
}

}  // namespace fuzz
