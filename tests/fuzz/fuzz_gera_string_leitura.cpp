// geraStringLeitura: any TCP stream gives frames of exactly the frame length, or nothing, and
// the buffer never holds more than its limit.
#include "fuzz_input.h"
#include "weighing/balanca.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  weighing::TBalanca b;
  b.setCaracterInicioString(in.byte() % 8 == 0 ? in.int16() : in.byte());
  b.setTamanhoBuffer(in.byte() % 4 == 0 ? in.int16() : static_cast<qint16>(in.small(0, 40)));
  const int tamanho = b.tamanhoQuadroTcp();
  for (const QString& recebido : in.frames()) {
    const QString quadro = b.geraStringLeitura(recebido);
    fuzz::check(quadro.isEmpty() || quadro.size() == tamanho);
    fuzz::check(b.bufferTcp().size() <= weighing::TBalanca::kLimiteBufferTcp);
  }
  return 0;
}
