// The pre-label split: a text of any other shape names no pre-label, and an accepted one is cut
// exactly at its fixed positions; a part read as a number is a number only when all of it is.
#include "fuzz_input.h"
#include "station/leituras/codigos_leitura.h"

using namespace station::leituras;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const bool alfanumerico = in.byte() & 1;
  for (const QString& texto : in.frames()) {
    const auto p = separarPreEtiqueta(texto, alfanumerico);
    if (p) {
      fuzz::check(texto.size() <= TamanhoPreEtiqueta);
      fuzz::check(alfanumerico || texto.size() == TamanhoPreEtiqueta);
      fuzz::check(p->produto == texto.left(9));
      fuzz::check(p->numeroCaixa == texto.mid(9, 10));
      if (alfanumerico) {
        fuzz::check(!p->idAlfa.isEmpty() && p->idAlfa.size() <= 7);
        fuzz::check(p->idAlfa == p->idAlfa.trimmed());
      }
    }
    const qint64 n = numeroOuZero(texto);
    fuzz::check(n >= 0);
    if (n > 0) {
      const QString t = texto.trimmed();
      QString semZeros = t;
      while (semZeros.startsWith(QLatin1Char('0'))) semZeros.remove(0, 1);
      fuzz::check(QString::number(n) == semZeros);
    }
  }
  return 0;
}
