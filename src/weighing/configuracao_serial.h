#pragma once
// The serial settings of the peripheral record applied to a port. Scale and reader differ only
// in the baud rates they accept; a value outside a list leaves the port's setting unchanged.
#include "platform/serial/com_port.h"
#include "weighing/parametrizacao_periferico.h"

namespace weighing {

struct ConfiguracaoSerial {
  qint32 bitsSegundos = 0;
  qint32 bitsDados = 0;
  double bitsParada = 0;
  TParidadePeriferico paridade = TParidadePeriferico::ppNenhum;
  TControleFluxo controleFluxo = TControleFluxo::cfNenhum;
};

ConfiguracaoSerial configuracaoSerialBalanca(const TParametrizacaoPeriferico& p);
ConfiguracaoSerial configuracaoSerialLeitor(const TParametrizacaoPeriferico& p);

bool baudAceitoBalanca(qint32 baud);   // 110 ... 256000
bool baudAceitoLeitor(qint32 baud);    // 2400 ... 38400

serial::Parity paridadeSerial(TParidadePeriferico p);
serial::FlowControl fluxoSerial(TControleFluxo f);
serial::StopBits bitsParadaSerial(double bitsParada);   // 1, 1.5, anything else two

void aplicarConfiguracaoBalanca(serial::ComPort& porta, const TParametrizacaoPeriferico& p);
void aplicarConfiguracaoLeitor(serial::ComPort& porta, const TParametrizacaoPeriferico& p);

}  // namespace weighing
