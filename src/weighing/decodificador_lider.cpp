#include "weighing/decodificador_lider.h"

#include "weighing/texto_numerico.h"

namespace weighing {

DecodificadorLider::DecodificadorLider(ConfiguracaoModelo c) {
  if (c.comPerifericoSerial) {
    inicio_ = caractere(c.caracterInicio);
    fim_ = caractere(c.caracterFim);
    marcadorOscilacao_ = c.caracterOsc;
  } else {
    inicio_ = caractere(2);
    fim_ = caractere(3);
    marcadorOscilacao_ = QStringLiteral("I");
  }
}

Leituras DecodificadorLider::decodificar(QStringView pacote) const {
  Leituras leituras;
  const QString texto = RetornaValor(inicio_, fim_, pacote);
  if (texto.isEmpty()) return leituras;
  const QStringView status = QStringView(texto).right(1);
  const QStringView pesoTexto = QStringView(texto).chopped(1);
  if (pesoTexto.isEmpty()) return leituras;
  const auto peso = converterNumero(aparar(pesoTexto));
  if (!peso) return leituras;
  Leitura l;
  l.converte = true;
  l.peso = *peso;
  if (status == marcadorOscilacao_) {
    l.tipo = Leitura::Tipo::Oscilante;
  } else {
    l.tipo = Leitura::Tipo::Estavel;
    l.candidata = true;
  }
  leituras.adicionar(l);
  return leituras;
}

}  // namespace weighing
