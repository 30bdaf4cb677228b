#include "weighing/rotina_balanca.h"

namespace weighing {

RotinaLeitura escolherRotina(const QString& tipoRotinaBalanca, const QString& nomeModeloBalanca) {
  if (tipoRotinaBalanca == QLatin1String("G")) return RotinaLeitura::Generica;
  const QString modelo = nomeModeloBalanca.trimmed().toUpper();
  if (modelo == QLatin1String("LIDER")) return RotinaLeitura::Lider;
  if (modelo == QLatin1String("TOLEDO")) return RotinaLeitura::Toledo;
  if (modelo == QLatin1String("LIBRATEK")) return RotinaLeitura::LibraTek;
  if (modelo == QLatin1String("DIGITRON")) return RotinaLeitura::Digitron;
  return RotinaLeitura::Nenhuma;
}

void ConfigurarRotinaBalanca(TBalanca& b, const TParametrizacaoPeriferico& p) {
  b.setPosicaoCaracterEstabilizacao(static_cast<qint16>(p.PosicoesInicioEstab));
  b.setCaracterPesoEstavel(p.CaracterEstab);
  b.setCaracterPesoOscilante(p.CaracterOsc);
  b.setPosicaoInicioPeso(static_cast<qint16>(p.PosicoesInicioPeso));
  b.setTamanhoPeso(static_cast<qint16>(p.TamanhoString));
  b.setCasasDecimaisPeso(static_cast<qint16>(p.NumeroDecimais));
  b.setUtilizaEstabilizacaoBalanca(static_cast<qint16>(p.UtilizaEstabilizacaoBalanca));
  b.setQuantidadeVerificacoesPeso(static_cast<qint16>(p.QuantidadeVerificacaoPeso));
  b.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
  b.setTamanhoBuffer(static_cast<qint16>(p.TamanhoBuffer));
  b.setCaracterInicioString(p.CaracterInicio);
}

}  // namespace weighing
