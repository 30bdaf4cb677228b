#include "weighing/decodificador_toledo.h"

#include "weighing/texto_numerico.h"

namespace weighing {

namespace {
constexpr int kTamanhoCampo = 6;
}

DecodificadorToledo::DecodificadorToledo(ConfiguracaoModelo c)
    : c_(std::move(c)), inicio_(caractere(c_.caracterInicio)), fim_(caractere(c_.caracterFim)),
      divisor_(divisorPeso(c_)) {}

Leituras DecodificadorToledo::decodificar(QStringView pacote) {
  Leituras leituras;
  const qsizetype ps = posicao(inicio_, pacote);
  const qsizetype pe = posicao(fim_, pacote);
  linha_ = ps < pe ? copiar(pacote, ps + 2, pe - ps - 2).toString() : QString();

  auto campoApos = [&](qsizetype marcador) { return copiar(linha_, marcador + 2, kTamanhoCampo); };

  // The weight field holds digits only: anything else (line noise, a scale at another speed) is
  // no reading.
  auto digitos = [](QStringView campo) { return SoDigitosEBrancos(campo) ? aparar(campo) : QStringView(); };
  if (const qsizetype o = posicao(c_.caracterOsc, linha_); o > 0) {
    Leitura l;
    l.tipo = Leitura::Tipo::Oscilante;
    if (const auto peso = escalar(converterNumero(digitos(campoApos(o))), divisor_)) {
      l.converte = true;
      l.peso = *peso;
    }
    leituras.adicionar(l);
  }
  if (const qsizetype e = posicao(c_.caracterEstab, linha_); e > 0) {
    const QStringView campo = campoApos(e);
    Leitura l;
    l.tipo = Leitura::Tipo::Estavel;
    if (const auto peso = escalar(converterNumero(digitos(campo)), divisor_)) {
      l.converte = true;
      l.peso = *peso;
      l.candidata = campo.size() == kTamanhoCampo;
    }
    leituras.adicionar(l);
  }
  linha_.clear();
  return leituras;
}

}  // namespace weighing
