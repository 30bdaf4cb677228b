// The number routines: a text that converts reads as the C library reads the same characters,
// and the file-mode line decoding never gives a non-finite weight.
#include "fuzz_input.h"
#include "weighing/leitura_arquivo.h"
#include "weighing/texto_numerico.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int modelo = in.small(0, 3);
  for (const QString& texto : in.frames()) {
    if (const auto v = weighing::converterNumero(texto)) {
      fuzz::check(fuzz::finite(*v));
      const std::string ascii = texto.toLatin1().toStdString();
      char* end = nullptr;
      const double c = std::strtod(ascii.c_str(), &end);
      fuzz::check(c == *v);
    }
    static const char16_t* const modelos[] = {u"TOLEDO", u"LIDER", u"DIGITRON", u"OUTRA"};
    const weighing::LeituraArquivo l = weighing::decodificarLinhaArquivo(modelos[modelo], texto, u"T");
    fuzz::check(fuzz::finite(l.peso));
    (void)weighing::RetornaValor(texto.left(1), texto.mid(1, 1), texto);
    (void)weighing::SomenteDigitos(texto);
  }
  return 0;
}
