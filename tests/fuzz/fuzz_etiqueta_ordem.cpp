// The cut of the barcode layouts the station reads: the order label ("OP", nine digits of the
// programme, the product), the conference reader's "=" packets and the station reader's
// packets. Whatever arrives, an accepted order label names a programme above 0 taken from its
// own digits, and a cleaned packet holds no control character, no start string and no more than
// the allowed length.
#include "fuzz_input.h"
#include "station/leituras/codigos_leitura.h"

using namespace station::leituras;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int tamanhoInicio = in.small(0, 2);
  QString inicio;
  for (int i = 0; i < tamanhoInicio; ++i) inicio += QChar(in.byte());
  for (const QString& texto : in.frames()) {
    if (const auto e = cortarEtiquetaOrdem(texto)) {
      const QString t = texto.trimmed();
      fuzz::check(e->programa > 0);
      fuzz::check(e->ordem == t.startsWith(QLatin1String("OP")));
      if (e->ordem) {
        fuzz::check(t.mid(2, 9).toLongLong() == e->programa);
        fuzz::check(e->produto == t.mid(11).trimmed());
      } else {
        fuzz::check(t.toLongLong() == e->programa);
      }
    }
    const QString valor = valorPacoteConferencia(texto);
    fuzz::check(!valor.contains(QChar(0)));
    fuzz::check(valor == valor.trimmed());
    if (const auto limpo = limparPacoteLeitor(texto, inicio)) {
      fuzz::check(!limpo->isEmpty() && limpo->size() <= TamanhoMaximoPacote);
      fuzz::check(inicio.isEmpty() || !limpo->contains(inicio));
      for (QChar c : *limpo) fuzz::check(c.unicode() >= 0x20 && c.unicode() != 0x7f);
    }
    if (pareceGtin13(texto)) fuzz::check(texto.size() == 13);
  }
  return 0;
}
