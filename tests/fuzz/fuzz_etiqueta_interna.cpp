// The 22-digit internal-label code: only 22 ASCII digits are a code, and its parts put back
// together give the code read.
#include "fuzz_input.h"
#include "station/leituras/codigos_leitura.h"

using namespace station::leituras;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  for (const QString& texto : in.frames()) {
    const auto c = lerEtiquetaInterna(texto);
    if (!c) continue;
    fuzz::check(texto.size() == TamanhoEtiquetaInterna);
    for (QChar ch : texto) fuzz::check(ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
    const QString junto = QStringLiteral("%1%2%3")
                              .arg(c->idItemTabelaPcp, 10, 10, QChar('0'))
                              .arg(c->codigoProduto, 8, 10, QChar('0'))
                              .arg(c->serie, 4, 10, QChar('0'));
    fuzz::check(junto == texto);
  }
  return 0;
}
