// The acceptance of the model decoders' readings: whatever the frames (line noise included), a
// weight is offered for confirmation only from a frame that gave a reading, shown, positive, with
// the weighing armed and a product loaded; and a reading at zero or below always arms.
#include "fuzz_modelos.h"
#include "weighing/aceitacao_peso.h"
#include "weighing/decodificador_digitron.h"
#include "weighing/decodificador_libratek.h"
#include "weighing/decodificador_lider.h"
#include "weighing/decodificador_toledo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const weighing::RotinaLeitura rotinas[] = {weighing::RotinaLeitura::Lider, weighing::RotinaLeitura::Toledo,
                                             weighing::RotinaLeitura::LibraTek, weighing::RotinaLeitura::Digitron};
  const weighing::RotinaLeitura rotina = rotinas[in.byte() % 4];
  weighing::SituacaoPesagem s;
  s.produtoCarregado = in.byte() % 4 != 0;
  s.limitePeso = in.small(0, 30);
  s.validaPesoMinimoMaximo = in.byte() % 2;
  s.tara = in.small(0, 3) / 2.0;
  const weighing::ConfiguracaoModelo c = fuzz::configuracao(in);
  weighing::DecodificadorLider lider(c);
  weighing::DecodificadorToledo toledo(c);
  weighing::DecodificadorLibraTek libratek(c);
  weighing::DecodificadorDigitron digitron(c);
  const weighing::AceitacaoPeso a(rotina);
  weighing::EstadoAceitacao e;
  e.reiniciarAmostras();
  for (const QString& quadro : in.frames()) {
    weighing::Leituras ls;
    switch (rotina) {
      case weighing::RotinaLeitura::Lider: ls = lider.decodificar(quadro); break;
      case weighing::RotinaLeitura::Toledo: ls = toledo.decodificar(quadro); break;
      case weighing::RotinaLeitura::LibraTek: ls = libratek.decodificar(quadro); break;
      default: ls = digitron.decodificar(quadro); break;
    }
    const bool armadaAntes = e.armada;
    const weighing::Decisao d = a.aceitar(ls, s, e);
    bool algumaConverte = false, zero = false;
    for (const weighing::Leitura& l : ls) {
      algumaConverte = algumaConverte || l.converte;
      zero = zero || (l.converte && l.peso <= 0);
    }
    fuzz::check(d.valida == algumaConverte);
    if (d.confirmavel) {
      fuzz::check(d.valida && d.mostrar && d.leitura > 0 && s.produtoCarregado);
      fuzz::check(armadaAntes || e.armada);
    }
    if (zero) fuzz::check(e.armada);
    fuzz::check(std::isfinite(d.leitura));
    // Automatic weighing: a confirmed weight spends the arming.
    if (d.confirmavel && in.byte() % 2) e.armada = false;
  }
  return 0;
}
