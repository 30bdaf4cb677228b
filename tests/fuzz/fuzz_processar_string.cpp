// processarString: any frame with any layout leaves a finite weight, and a frame that is not
// processed leaves the previous reading exactly as it was.
#include "fuzz_input.h"
#include "weighing/balanca.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  weighing::TBalanca b;
  b.setPosicaoCaracterEstabilizacao(static_cast<qint16>(in.small(-2, 40)));
  b.setCaracterPesoEstavel(in.byte() % 2 ? QString(QChar(in.byte())) : QString());
  b.setPosicaoInicioPeso(static_cast<qint16>(in.small(-2, 40)));
  b.setTamanhoPeso(in.byte() % 8 == 0 ? in.int16() : static_cast<qint16>(in.small(-2, 40)));
  b.setCasasDecimaisPeso(in.byte() % 8 == 0 ? in.int16() : static_cast<qint16>(in.small(-3, 8)));
  b.setUtilizaEstabilizacaoBalanca(static_cast<qint16>(in.small(0, 2)));
  b.setQuantidadeVerificacoesPeso(static_cast<qint16>(in.small(0, 5)));
  b.setUtilizaProtocoloPrt1(in.byte() % 4 == 0);
  b.setTamanhoBuffer(in.byte() % 4 == 0 ? static_cast<qint16>(in.small(-2, 40)) : 0);
  b.setCaracterPesoOscilante(in.byte() % 2 ? QString(QChar(in.byte())) : QString());
  for (const QString& frame : in.frames()) {
    const double peso = b.Peso();
    const bool estavel = b.PesoEstavel();
    b.processarString(frame);
    fuzz::check(fuzz::finite(b.Peso()));
    if (!b.StringProcessada()) fuzz::check(b.Peso() == peso && b.PesoEstavel() == estavel);
    else if (b.UtilizaProtocoloPrt1()) fuzz::check(b.PesoEstavel());
    fuzz::check(b.PesoAnterior() == b.Peso());
  }
  return 0;
}
