#pragma once
// File mode: the first line of the weight file, decoded by the model name of the selected scale.
//   TOLEDO    characters 4 to 9, divided by 10 for a carcass-rail line (process type "T"), by
//             100 otherwise
//   LIDER     characters 1 to 8
//   DIGITRON  characters 1 to 8
//   any other the previous file reading stays
#include <QStringView>

namespace weighing {

struct LeituraArquivo {
  enum class Situacao { Peso, MantemAnterior, Invalida };
  Situacao situacao = Situacao::MantemAnterior;
  double peso = 0;   // when situacao is Peso
};

LeituraArquivo decodificarLinhaArquivo(QStringView nomeModelo, QStringView linha, QStringView tipoProcesso);

}  // namespace weighing
