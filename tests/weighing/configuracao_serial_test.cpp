#include "weighing/configuracao_serial.h"

#include <gtest/gtest.h>
#include "support/nome_caso.h"

using namespace weighing;

namespace {

struct BaudCase {
  qint32 baud;
  bool balanca;
  bool leitor;
};

class BaudLists : public ::testing::TestWithParam<BaudCase> {};

TEST_P(BaudLists, AppliedOnlyWhenListed) {
  const BaudCase& c = GetParam();
  TParametrizacaoPeriferico p;
  p.BitsSegundos = c.baud;
  p.BitsSegundosLeitor = c.baud;
  serial::ComPort balanca, leitor;
  balanca.setBaudRate(1200);
  leitor.setBaudRate(1200);
  aplicarConfiguracaoBalanca(balanca, p);
  aplicarConfiguracaoLeitor(leitor, p);
  EXPECT_EQ(balanca.baudRate(), c.balanca ? c.baud : 1200);
  EXPECT_EQ(leitor.baudRate(), c.leitor ? c.baud : 1200);
}

INSTANTIATE_TEST_SUITE_P(Table, BaudLists,
                         ::testing::Values(BaudCase{110, true, false}, BaudCase{2400, true, true}, BaudCase{9600, true, true},
                                           BaudCase{14400, true, true}, BaudCase{38400, true, true},
                                           BaudCase{56000, true, false}, BaudCase{57600, true, false},
                                           BaudCase{115200, true, false}, BaudCase{256000, true, false},
                                           BaudCase{0, false, false}, BaudCase{9601, false, false},
                                           BaudCase{230400, false, false}, BaudCase{-9600, false, false}),
    [](const auto& i) { return test_support::nomeDeCaso(QString::number(i.param.baud), i.index); });

}  // namespace

TEST(SerialSettings, DataBitsFiveToEightOnly) {
  serial::ComPort porta;
  TParametrizacaoPeriferico p;
  for (int bits : {5, 6, 7, 8}) {
    p.BitsDados = bits;
    aplicarConfiguracaoBalanca(porta, p);
    EXPECT_EQ(porta.dataBits(), bits);
  }
  for (int bits : {0, 4, 9}) {
    p.BitsDados = bits;
    aplicarConfiguracaoBalanca(porta, p);
    EXPECT_EQ(porta.dataBits(), 8);
  }
}

TEST(SerialSettings, StopBitsOneAndOneAndAHalfOnlyWhenExact) {
  EXPECT_EQ(bitsParadaSerial(1), serial::StopBits::One);
  EXPECT_EQ(bitsParadaSerial(1.5), serial::StopBits::OneAndHalf);
  EXPECT_EQ(bitsParadaSerial(2), serial::StopBits::Two);
  EXPECT_EQ(bitsParadaSerial(0), serial::StopBits::Two);
  EXPECT_EQ(bitsParadaSerial(1.4), serial::StopBits::Two);
}

TEST(SerialSettings, ParityAndFlow) {
  EXPECT_EQ(paridadeSerial(TParidadePeriferico::ppNenhum), serial::Parity::None);
  EXPECT_EQ(paridadeSerial(TParidadePeriferico::ppPar), serial::Parity::Even);
  EXPECT_EQ(paridadeSerial(TParidadePeriferico::ppImpar), serial::Parity::Odd);
  EXPECT_EQ(paridadeSerial(TParidadePeriferico::ppMarca), serial::Parity::Mark);
  EXPECT_EQ(paridadeSerial(TParidadePeriferico::ppEspaco), serial::Parity::Space);
  EXPECT_EQ(fluxoSerial(TControleFluxo::cfNenhum), serial::FlowControl::None);
  EXPECT_EQ(fluxoSerial(TControleFluxo::cfHardware), serial::FlowControl::Hardware);
  EXPECT_EQ(fluxoSerial(TControleFluxo::cfSoftware), serial::FlowControl::Software);
}

TEST(SerialSettings, ScaleAndReaderTakeTheirOwnFields) {
  TParametrizacaoPeriferico p;
  p.BitsSegundos = 19200;
  p.BitsDados = 7;
  p.BitsParada = 1;
  p.Paridade = TParidadePeriferico::ppPar;
  p.ControleFluxo = TControleFluxo::cfHardware;
  p.BitsSegundosLeitor = 4800;
  p.BitsDadosLeitor = 8;
  p.BitsParadaLeitor = 2;
  p.ParidadeLeitor = TParidadePeriferico::ppImpar;
  p.ControleFluxoLeitor = TControleFluxo::cfSoftware;
  serial::ComPort balanca, leitor;
  aplicarConfiguracaoBalanca(balanca, p);
  aplicarConfiguracaoLeitor(leitor, p);
  EXPECT_EQ(balanca.settings(), (serial::PortSettings{"COM1", 19200, 7, serial::StopBits::One, serial::Parity::Even,
                                                      serial::FlowControl::Hardware}));
  EXPECT_EQ(leitor.settings(), (serial::PortSettings{"COM1", 4800, 8, serial::StopBits::Two, serial::Parity::Odd,
                                                     serial::FlowControl::Software}));
}
