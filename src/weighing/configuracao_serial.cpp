#include "weighing/configuracao_serial.h"

#include <algorithm>
#include <array>

namespace weighing {

namespace {

constexpr std::array<qint32, 15> kBaudBalanca = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                 19200, 38400, 56000, 57600, 115200, 128000, 256000};
constexpr std::array<qint32, 6> kBaudLeitor = {2400, 4800, 9600, 14400, 19200, 38400};

void aplicar(serial::ComPort& porta, const ConfiguracaoSerial& c, bool (*baudAceito)(qint32)) {
  serial::PortSettings s = porta.settings();
  if (baudAceito(c.bitsSegundos)) s.baudRate = c.bitsSegundos;
  if (c.bitsDados >= 5 && c.bitsDados <= 8) s.dataBits = c.bitsDados;
  s.stopBits = bitsParadaSerial(c.bitsParada);
  s.parity = paridadeSerial(c.paridade);
  s.flowControl = fluxoSerial(c.controleFluxo);
  porta.setSettings(s);
}

}  // namespace

bool baudAceitoBalanca(qint32 baud) { return std::find(kBaudBalanca.begin(), kBaudBalanca.end(), baud) != kBaudBalanca.end(); }

bool baudAceitoLeitor(qint32 baud) { return std::find(kBaudLeitor.begin(), kBaudLeitor.end(), baud) != kBaudLeitor.end(); }

ConfiguracaoSerial configuracaoSerialBalanca(const TParametrizacaoPeriferico& p) {
  return {p.BitsSegundos, p.BitsDados, p.BitsParada, p.Paridade, p.ControleFluxo};
}

ConfiguracaoSerial configuracaoSerialLeitor(const TParametrizacaoPeriferico& p) {
  return {p.BitsSegundosLeitor, p.BitsDadosLeitor, p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor};
}

serial::Parity paridadeSerial(TParidadePeriferico p) {
  switch (p) {
    case TParidadePeriferico::ppNenhum: return serial::Parity::None;
    case TParidadePeriferico::ppPar: return serial::Parity::Even;
    case TParidadePeriferico::ppImpar: return serial::Parity::Odd;
    case TParidadePeriferico::ppMarca: return serial::Parity::Mark;
    case TParidadePeriferico::ppEspaco: return serial::Parity::Space;
  }
  return serial::Parity::None;
}

serial::FlowControl fluxoSerial(TControleFluxo f) {
  switch (f) {
    case TControleFluxo::cfNenhum: return serial::FlowControl::None;
    case TControleFluxo::cfHardware: return serial::FlowControl::Hardware;
    case TControleFluxo::cfSoftware: return serial::FlowControl::Software;
  }
  return serial::FlowControl::None;
}

serial::StopBits bitsParadaSerial(double bitsParada) {
  if (bitsParada == 1.0) return serial::StopBits::One;
  if (bitsParada == 1.5) return serial::StopBits::OneAndHalf;
  return serial::StopBits::Two;
}

void aplicarConfiguracaoBalanca(serial::ComPort& porta, const TParametrizacaoPeriferico& p) {
  aplicar(porta, configuracaoSerialBalanca(p), &baudAceitoBalanca);
}

void aplicarConfiguracaoLeitor(serial::ComPort& porta, const TParametrizacaoPeriferico& p) {
  aplicar(porta, configuracaoSerialLeitor(p), &baudAceitoLeitor);
}

}  // namespace weighing
