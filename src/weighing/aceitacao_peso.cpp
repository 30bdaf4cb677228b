/*
 * Turns scale readings into a decision to show or confirm a weight. A per-model rule table feeds
 * one shared path: aceitar and aceitarGenerica both pass through aceitarUma, which asks arma
 * first. The armed flag and the samples live in the caller's EstadoAceitacao, so the same object
 * must be passed for successive frames.
 */
#include "weighing/aceitacao_peso.h"

#include <limits>

namespace weighing {

RegraModelo regraDoModelo(RotinaLeitura rotina) {
  RegraModelo r;
  switch (rotina) {
    case RotinaLeitura::Generica:
      // The scale's marker (or the routine's own run of equal readings) makes the weight stable.
      r.amostrasIguais = 0;
      r.liquidoMinimoValidando = 0;
      r.armaPorLimiteSemValidar = true;
      r.armaSemProduto = true;
      r.estavelAbaixoDoLimiteArma = false;
      break;
    case RotinaLeitura::Lider:
      r.amostrasIguais = 4;
      // Any finite net weight exceeds minus infinity, so the net test in aceitarUma never holds a
      // Lider reading back.
      r.liquidoMinimoValidando = -std::numeric_limits<double>::infinity();
      r.contaLigou = true;
      break;
    case RotinaLeitura::Toledo:
    case RotinaLeitura::LibraTek:
    case RotinaLeitura::Digitron:
    case RotinaLeitura::Nenhuma:
      r.amostrasIguais = 2;
      r.liquidoMinimoValidando = 1;
      break;
  }
  return r;
}

bool AceitacaoPeso::arma(double peso, bool estavel, const SituacaoPesagem& s) const {
  if (peso <= 0) return true;
  if (s.produtoCarregado && s.validaPesoMinimoMaximo && s.limitePeso > peso && (!estavel || regra_.estavelAbaixoDoLimiteArma))
    return true;
  if (estavel) return false;
  if (regra_.armaSemProduto && !s.produtoCarregado) return true;
  return regra_.armaPorLimiteSemValidar && s.produtoCarregado && s.limitePeso >= peso;
}

Decisao AceitacaoPeso::aceitar(const Leituras& leituras, const SituacaoPesagem& s, EstadoAceitacao& e) const {
  Decisao d;
  for (const Leitura& l : leituras) {
    const Decisao uma = aceitarUma(l, s, e);
    if (!uma.valida) continue;
    d.valida = true;
    // The last shown reading wins, while confirmavel follows the last valid one, so an arming
    // reading at the end of a frame withdraws an earlier confirmation.
    if (uma.mostrar) {
      d.mostrar = true;
      d.leitura = uma.leitura;
    }
    d.confirmavel = uma.confirmavel;
  }
  return d;
}

Decisao AceitacaoPeso::aceitarUma(const Leitura& l, const SituacaoPesagem& s, EstadoAceitacao& e) const {
  Decisao d;
  if (!l.converte) return d;
  d.valida = true;
  const bool estavel = l.tipo == Leitura::Tipo::Estavel;
  double w = l.peso;
  if (arma(w, estavel, s)) {
    // The box is off the scale (or under the limit): the next one may be weighed; this reading
    // is not a box.
    e.armada = true;
    e.reiniciarAmostras();
    if (regra_.contaLigou && e.ligou == 1 && s.limitePeso >= w) e.ligou = 0;
    d.mostrar = !estavel || l.candidata;
    d.leitura = w;
    return d;
  }
  if (!estavel) {
    d.mostrar = true;
    d.leitura = w;
    return d;
  }
  if (!l.candidata) return d;
  d.mostrar = true;
  d.leitura = w;
  if (!s.produtoCarregado) return d;
  if (regra_.contaLigou && e.ligou == 1) {
    if (s.limitePeso >= w) e.ligou = 0;
    else w = 0;
  }
  const double liquido = l.peso - s.tara;
  const int n = regra_.amostrasIguais;
  bool iguais = true;
  if (n > 0) {
    // The samples form a ring of n slots. After a reset with n = 2 they hold 1 and 2; a reading of
    // 5 gives 5 and 2, a second gives 5 and 5, which is a run.
    e.amostras[static_cast<size_t>(e.contador)] = w;
    if (++e.contador >= n) e.contador = 0;
    for (int i = 1; i < n; ++i)
      if (e.amostras[static_cast<size_t>(i)] != e.amostras[0]) iguais = false;
    iguais = iguais && e.amostras[0] > 0;
  } else {
    iguais = w > 0;
  }
  // This class sets armada but never clears it, so whoever holds the state must disarm after a
  // confirmation.
  d.confirmavel = e.armada && iguais && (liquido > regra_.liquidoMinimoValidando || !s.validaPesoMinimoMaximo);
  return d;
}

Decisao AceitacaoPeso::aceitarGenerica(double peso, bool estavel, const SituacaoPesagem& s, EstadoAceitacao& e) const {
  Leitura l;
  l.tipo = estavel ? Leitura::Tipo::Estavel : Leitura::Tipo::Oscilante;
  l.converte = true;
  l.peso = peso;
  l.candidata = estavel;
  return aceitarUma(l, s, e);
}

}  // namespace weighing
