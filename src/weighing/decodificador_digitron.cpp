#include "weighing/decodificador_digitron.h"

#include "weighing/texto_numerico.h"

namespace weighing {

DecodificadorDigitron::DecodificadorDigitron(ConfiguracaoModelo c)
    : c_(std::move(c)), inicio_(caractere(c_.caracterInicio)), fim_(caractere(c_.caracterFim)),
      divisor_(divisorPeso(c_)) {}

Leituras DecodificadorDigitron::decodificar(QStringView pacote) {
  Leituras leituras;
  const qsizetype a = posicao(inicio_, pacote);
  const qsizetype b = posicao(fim_, pacote);
  if (a < b) linha_ = copiar(pacote, a, b - 1).toString();
  if (linha_.isEmpty()) return leituras;

  const qsizetype pe = c_.posicoesInicioEstab;
  const bool posicaoEstavel = c_.caracterEstab.size() == 1 && pe >= 1 && pe <= linha_.size() &&
                              linha_[pe - 1] == c_.caracterEstab[0];
  const QStringView campo = copiar(linha_, c_.posicoesInicioPeso, c_.tamanhoString);
  // Control characters and bytes above 126 in the field are line noise (a scale at another line
  // speed), not a weight: no reading. Other characters are dropped with the sign and the point.
  bool campoNumerico = true;
  for (QChar ch : campo)
    if (ch.unicode() < ' ' || ch.unicode() > '~') campoNumerico = false;
  const QString digitos = campoNumerico ? SomenteDigitos(campo) : QString();
  const std::optional<double> valor = escalar(digitos.isEmpty() ? std::nullopt : converterNumero(digitos), divisor_);
  const bool converte = valor.has_value();
  const double peso = converte ? valor.value() : 0.0;

  if (!posicaoEstavel) {
    Leitura l;
    l.tipo = Leitura::Tipo::Oscilante;
    l.converte = converte;
    l.peso = peso;
    leituras.adicionar(l);
  }
  if (posicao(c_.caracterEstab, linha_) > 0) {
    Leitura l;
    l.tipo = Leitura::Tipo::Estavel;
    l.converte = converte;
    l.peso = peso;
    l.candidata = converte && campo.size() == c_.tamanhoString;
    leituras.adicionar(l);
  }
  return leituras;
}

}  // namespace weighing
