#include "weighing/leitura_arquivo.h"

#include "weighing/texto_numerico.h"

namespace weighing {

LeituraArquivo decodificarLinhaArquivo(QStringView nomeModelo, QStringView linha, QStringView tipoProcesso) {
  const QString modelo = nomeModelo.trimmed().toString().toUpper();
  QStringView campo;
  double divisor = 1;
  if (modelo == QLatin1String("TOLEDO")) {
    campo = copiar(linha, 4, 6);
    divisor = tipoProcesso == QLatin1String("T") ? 10 : 100;
  } else if (modelo == QLatin1String("LIDER") || modelo == QLatin1String("DIGITRON")) {
    campo = copiar(linha, 1, 8);
  } else {
    return {};
  }
  const auto valor = converterNumero(campo);
  if (!valor) return {LeituraArquivo::Situacao::Invalida, 0};
  return {LeituraArquivo::Situacao::Peso, *valor / divisor};
}

}  // namespace weighing
