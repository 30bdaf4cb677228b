#include "weighing/decodificador_libratek.h"

#include "weighing/texto_numerico.h"

namespace weighing {

namespace {
constexpr int kPosicaoPeso = 19;
constexpr int kTamanhoCampo = 7;
}  // namespace

DecodificadorLibraTek::DecodificadorLibraTek(ConfiguracaoModelo c)
    : c_(std::move(c)), inicio_(caractere(c_.caracterInicio)), fim_(caractere(c_.caracterFim)) {}

Leituras DecodificadorLibraTek::decodificar(QStringView pacote) {
  Leituras leituras;
  const qsizetype a = posicao(inicio_, pacote);
  const qsizetype b = posicao(fim_, pacote);
  linha_ = a < b ? copiar(pacote, a + 1, b - 2).toString() : QString();
  if (linha_.size() == kTamanhoLinha && posicao(c_.caracterEstab, linha_) > 0) {
    const QStringView campo = copiar(linha_, kPosicaoPeso, kTamanhoCampo);
    if (const auto v = converterNumero(aparar(campo))) {
      Leitura l;
      l.tipo = Leitura::Tipo::Estavel;
      l.converte = true;
      l.peso = c_.comPerifericoSerial ? *v : 0.0;
      l.candidata = campo.size() == kTamanhoCampo;
      leituras.adicionar(l);
    }
  }
  linha_.clear();
  return leituras;
}

}  // namespace weighing
