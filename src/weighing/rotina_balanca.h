#pragma once
// The choice of decoder for a reading and the copy of the frame settings into the generic
// routine.
#include "weighing/balanca.h"
#include "weighing/parametrizacao_periferico.h"

#include <QString>

namespace weighing {

enum class RotinaLeitura { Generica, Lider, Toledo, LibraTek, Digitron, Nenhuma };

// "G" selects the generic routine whatever the model; otherwise the model name of the selected
// scale (trimmed, upper case) picks a model decoder, and an unknown model ignores the frame.
RotinaLeitura escolherRotina(const QString& tipoRotinaBalanca, const QString& nomeModeloBalanca);

// Copies the frame settings of the record into the generic routine (integers narrowed to 16
// bits where the routine keeps 16 bits).
void ConfigurarRotinaBalanca(TBalanca& objBalanca, const TParametrizacaoPeriferico& p);

}  // namespace weighing
