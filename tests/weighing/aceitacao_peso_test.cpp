// The acceptance of readings, model by model, without a screen: a sequence of readings and what
// the screen is told after each one (show this weight, it may be confirmed), with the arming of
// the next weighing.
#include "weighing/aceitacao_peso.h"

#include <gtest/gtest.h>
#include <vector>

using namespace weighing;

namespace {

using Tipo = Leitura::Tipo;

// One reading of a sequence: moving ('~') or stable ('='), its weight, and what is expected.
struct Passo {
  char tipo;             // '~' moving, '=' stable, 'x' a stable field of the wrong length
  double peso;
  bool confirmavel;      // the screen may let it be confirmed
  bool armadaDepois;     // the next weighing is armed after it
  bool consome = false;  // then the weight is confirmed (automatic weighing): the arming is spent
};

struct Caso {
  const char* nome;
  RotinaLeitura rotina;
  bool produto;
  double limite;
  bool valida;
  bool armadaAntes;
  std::vector<Passo> passos;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

Decisao aplicar(const AceitacaoPeso& a, const Passo& p, const SituacaoPesagem& s, EstadoAceitacao& e) {
  if (a.rotina() == RotinaLeitura::Generica) return a.aceitarGenerica(p.peso, p.tipo == '=', s, e);
  Leituras l;
  Leitura r;
  r.tipo = p.tipo == '~' ? Tipo::Oscilante : Tipo::Estavel;
  r.converte = true;
  r.peso = p.peso;
  r.candidata = p.tipo == '=';
  l.adicionar(r);
  return a.aceitar(l, s, e);
}

class Aceitacao : public ::testing::TestWithParam<Caso> {};

TEST_P(Aceitacao, SequenciaDeLeituras) {
  const Caso& c = GetParam();
  const AceitacaoPeso a(c.rotina);
  SituacaoPesagem s;
  s.produtoCarregado = c.produto;
  s.limitePeso = c.limite;
  s.validaPesoMinimoMaximo = c.valida;
  s.tara = 0.5;
  EstadoAceitacao e;
  e.armada = c.armadaAntes;
  e.reiniciarAmostras();
  int i = 0;
  for (const Passo& p : c.passos) {
    const Decisao d = aplicar(a, p, s, e);
    EXPECT_TRUE(d.valida) << "reading " << i;
    EXPECT_EQ(d.mostrar, p.tipo != 'x') << "reading " << i;
    if (d.mostrar) {
      EXPECT_DOUBLE_EQ(d.leitura, p.peso) << "reading " << i;
    }
    EXPECT_EQ(d.confirmavel, p.confirmavel) << "reading " << i << " (" << p.peso << ")";
    EXPECT_EQ(e.armada, p.armadaDepois) << "reading " << i << " (" << p.peso << ")";
    if (p.consome) e.armada = false;
    ++i;
  }
}

const RotinaLeitura G = RotinaLeitura::Generica, L = RotinaLeitura::Lider, T = RotinaLeitura::Toledo,
                    B = RotinaLeitura::LibraTek, D = RotinaLeitura::Digitron;

INSTANTIATE_TEST_SUITE_P(
    PorModelo, Aceitacao,
    ::testing::Values(
        // A scale that sends only stable frames, looping 0 -> box -> 0 -> box: every box is
        // confirmed once, every stable zero arms the next one.
        Caso{"GenericaSoEstavel", G, true, 1, false, false,
             {{'=', 0, false, true}, {'=', 18.7, true, true, true}, {'=', 18.7, false, false},
              {'=', 0, false, true}, {'=', 18.7, true, true, true}}},
        Caso{"ToledoSoEstavel", T, true, 1, false, false,
             {{'=', 0, false, true}, {'=', 18.7, false, true}, {'=', 18.7, true, true, true}, {'=', 18.7, false, false},
              {'=', 0, false, true}, {'=', 18.7, false, true}, {'=', 18.7, true, true, true}}},
        Caso{"DigitronSoEstavel", D, true, 1, false, false,
             {{'=', 0, false, true}, {'=', 21.5, false, true}, {'=', 21.5, true, true, true}, {'=', 0, false, true}}},
        Caso{"LibraTekSoEstavel", B, true, 1, false, false,
             {{'=', 0, false, true}, {'=', 21.5, false, true}, {'=', 21.5, true, true, true}, {'=', 21.5, false, false}}},
        Caso{"LiderQuatroAmostras", L, true, 1, false, false,
             {{'=', 0, false, true}, {'=', 5, false, true}, {'=', 5, false, true}, {'=', 5, false, true},
              {'=', 5, true, true, true}, {'=', 0, false, true}}},
        // Moving readings show the weight and are never confirmed; a moving zero arms.
        Caso{"ToledoOscilanteArma", T, true, 1, false, false,
             {{'~', 12, false, false}, {'~', 0, false, true}, {'~', 12, false, true}, {'=', 12, false, true},
              {'=', 12, true, true}}},
        // Not armed: a stable weight is shown but not confirmed, however often it comes.
        Caso{"SemArmarNaoConfirma", T, true, 1, false, false,
             {{'=', 12, false, false}, {'=', 12, false, false}, {'=', 12, false, false}}},
        // Under the limit while the lot validates the limits: arms, never confirmed, also stable.
        Caso{"AbaixoDoLimiteValidandoArma", T, true, 5, true, false,
             {{'=', 3, false, true}, {'=', 3, false, true}, {'=', 7, false, true}, {'=', 7, true, true}}},
        // The generic routine takes a stable weight under the limit as a weight (the label's
        // validation judges it); a moving one under the limit arms.
        Caso{"GenericaAbaixoDoLimiteValidandoEPeso", G, true, 5, true, false,
             {{'=', 3, false, false}, {'~', 3, false, true}, {'=', 3, true, true, true}, {'=', 3, false, false},
              {'=', 0, false, true}, {'=', 7, true, true, true}}},
        // Without validation the limit does not arm a stable reading (a box left on the scale
        // would be weighed again and again) but the generic routine's moving reading under it does.
        Caso{"GenericaLimiteSemValidarSoOscilante", G, true, 20, false, false,
             {{'=', 18.7, false, false}, {'~', 18.7, false, true}, {'=', 18.7, true, true, true},
              {'=', 18.7, false, false}}},
        Caso{"ToledoLimiteSemValidarNaoArma", T, true, 20, false, false,
             {{'~', 18.7, false, false}, {'=', 18.7, false, false}, {'=', 18.7, false, false}}},
        // Toledo with the limits validated: a net weight of exactly 1 is not enough.
        Caso{"ToledoLiquidoUmNaoBasta", T, true, 0.5, true, true,
             {{'=', 1.5, false, true}, {'=', 1.5, false, true}, {'=', 1.6, false, true}, {'=', 1.6, true, true}}},
        // A zero below: a slightly negative reading after the box left also arms.
        Caso{"NegativoArma", D, true, 1, false, false, {{'=', -0.02, false, true}}},
        // No product: the reading is shown, arms at zero, and nothing is confirmed.
        Caso{"SemProdutoSoMostra", T, false, 0, false, true,
             {{'=', 19.6, false, true}, {'=', 19.6, false, true}, {'=', 0, false, true}}},
        Caso{"GenericaSemProdutoSoMostra", G, false, 0, false, true, {{'=', 19.6, false, true}, {'~', 3, false, true}}},
        // A stable field of the wrong length is no weight to show or confirm (Toledo).
        Caso{"ToledoCampoCurtoNaoMostra", T, true, 1, false, true,
             {{'=', 12, false, true}, {'x', 12, false, true}, {'=', 12, true, true}, {'=', 12, true, true}}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// Lider after the switch-on: a box still on the scale counts as 0 until a reading at or under
// the limit is seen.
TEST(AceitacaoLider, LigouContaAcimaDoLimiteComoZero) {
  const AceitacaoPeso a(RotinaLeitura::Lider);
  SituacaoPesagem s;
  s.produtoCarregado = true;
  s.limitePeso = 1;
  EstadoAceitacao e;
  e.armada = true;
  e.ligou = 1;
  e.reiniciarAmostras();
  Leituras doze;
  doze.adicionar({Tipo::Estavel, true, 12, true});
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(a.aceitar(doze, s, e).confirmavel);
  EXPECT_EQ(e.ligou, 1);
  Leituras meio;
  meio.adicionar({Tipo::Estavel, true, 0.5, true});
  a.aceitar(meio, s, e);
  EXPECT_EQ(e.ligou, 0);
  bool confirmou = false;
  for (int i = 0; i < 4; ++i) confirmou = a.aceitar(doze, s, e).confirmavel;
  EXPECT_TRUE(confirmou);
}

// A frame without a reading changes nothing and does not count as a sign of life.
TEST(AceitacaoModelos, QuadroSemLeituraNaoEValido) {
  for (RotinaLeitura r : {RotinaLeitura::Lider, RotinaLeitura::Toledo, RotinaLeitura::LibraTek, RotinaLeitura::Digitron}) {
    const AceitacaoPeso a(r);
    SituacaoPesagem s;
    s.produtoCarregado = true;
    EstadoAceitacao e;
    e.armada = true;
    e.reiniciarAmostras();
    const EstadoAceitacao antes = e;
    Leituras nada;
    nada.adicionar({Tipo::Estavel, false, 0, false});
    const Decisao d = a.aceitar(nada, s, e);
    EXPECT_FALSE(d.valida);
    EXPECT_FALSE(d.mostrar);
    EXPECT_FALSE(d.confirmavel);
    EXPECT_EQ(e.amostras, antes.amostras);
  }
}

}  // namespace
