#include "weighing/dispositivos.h"

#include "port_map.h"
#include "support/pty_pair.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace weighing;
using test_support::PtyPair;
using test_support::ScriptedPrompter;
using weighing_test::expectAdvertencia;
using weighing_test::PortMap;

namespace {

QString portIni() { return PastaTemporaria() + kNomeArquivoPorta; }

TParametrizacaoPeriferico balancaSerial(const QString& porta) {
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.PortaComunicacao = porta;
  // Settings a pseudo-terminal accepts (it keeps 8 data bits and no parity).
  p.BitsSegundos = 19200;
  p.BitsDados = 8;
  p.BitsParada = 2;
  p.Paridade = TParidadePeriferico::ppNenhum;
  p.ControleFluxo = TControleFluxo::cfSoftware;
  return p;
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(portIni()); }
  PortMap map_;
  ScriptedPrompter prompter_;
};

}  // namespace

TEST_F(Devices, TemporaryFolderIsCreatedUnderTheConfiguredFolder) {
  const QString pasta = PastaTemporaria();
  EXPECT_TRUE(pasta.endsWith("/BRIVANTA/"));
  EXPECT_TRUE(pasta.startsWith(qEnvironmentVariable("SAIDA_FOLDERS_TEMP")));
  EXPECT_TRUE(QDir(pasta).exists());
}

TEST_F(Devices, DesignTimePortDefaults) {
  QObject owner;
  serial::ComPort* balanca = criarPortaBalanca(&owner);
  serial::ComPort* leitor = criarPortaLeitor(&owner);
  EXPECT_EQ(balanca->settings(), serial::PortSettings{});
  EXPECT_EQ(leitor->port(), "COM2");
  EXPECT_EQ(leitor->baudRate(), 9600);
  EXPECT_EQ(leitor->dataBits(), 8);
  EXPECT_EQ(leitor->parity(), serial::Parity::None);
  EXPECT_EQ(leitor->stopBits(), serial::StopBits::One);
}

TEST_F(Devices, PortExistsWhenItOpensExclusively) {
  PtyPair pty;
  map_.set(3, pty.slavePath());
  EXPECT_TRUE(PortaSerialExiste("COM3"));
  EXPECT_TRUE(PortaSerialExiste(pty.slavePath()));
  EXPECT_FALSE(PortaSerialExiste("COM4"));
  EXPECT_FALSE(PortaSerialExiste(""));
  serial::ComPort holder;
  holder.setPort("COM3");
  ASSERT_TRUE(holder.open());
  EXPECT_FALSE(PortaSerialExiste("COM3"));
}

TEST_F(Devices, OpensTheScalePortWithTheRecordsSettings) {
  PtyPair pty;
  map_.set(3, pty.slavePath());
  serial::ComPort porta;
  ASSERT_TRUE(AbrirPortaBalanca(&porta, balancaSerial("COM3")));
  EXPECT_TRUE(porta.connected());
  EXPECT_EQ(porta.settings(), (serial::PortSettings{"COM3", 19200, 8, serial::StopBits::Two, serial::Parity::None,
                                                    serial::FlowControl::Software}));
  QSignalSpy dados(&porta, &serial::ComPort::dataReceived);
  pty.write("\x02 1.000E\x03");
  EXPECT_TRUE(QTest::qWaitFor([&] { return dados.count() > 0; }, 2000));
}

TEST_F(Devices, PortRefusingTheSettingsStaysClosedSilently) {
  PtyPair pty;
  map_.set(3, pty.slavePath());
  TParametrizacaoPeriferico p = balancaSerial("COM3");
  p.BitsDados = 7;   // a pseudo-terminal refuses 7 data bits
  serial::ComPort porta;
  EXPECT_FALSE(AbrirPortaBalanca(&porta, p));
  EXPECT_FALSE(porta.connected());
  EXPECT_TRUE(prompter_.shown().empty());
  EXPECT_TRUE(PortaSerialExiste("COM3"));
}

TEST_F(Devices, MissingOrBusyScalePortWarnsOnce) {
  serial::ComPort porta;
  expectAdvertencia(prompter_, "Porta de Comunicação parametrizada \"COM4\" não existe ou está indisponível.");
  EXPECT_FALSE(AbrirPortaBalanca(&porta, balancaSerial("COM4")));
  EXPECT_FALSE(porta.connected());

  PtyPair pty;
  map_.set(5, pty.slavePath());
  serial::ComPort outro;
  outro.setPort("COM5");
  ASSERT_TRUE(outro.open());
  expectAdvertencia(prompter_, "Porta de Comunicação parametrizada \"COM5\" não existe ou está indisponível.");
  EXPECT_FALSE(AbrirPortaBalanca(&porta, balancaSerial("COM5")));
  EXPECT_EQ(prompter_.shown().size(), 2u);
}

TEST_F(Devices, StationWithoutRecordGetsStoredSettingsButNoPort) {
  PtyPair pty;
  map_.set(6, pty.slavePath());
  const serial::PortSettings gravado{"COM6", 4800, 7, serial::StopBits::Two, serial::Parity::Odd, serial::FlowControl::Hardware};
  ASSERT_TRUE(serial::storeSettings(gravado, portIni()));
  serial::ComPort porta;
  EXPECT_FALSE(AbrirPortaBalanca(&porta, TParametrizacaoPeriferico{}));
  EXPECT_FALSE(porta.connected());
  EXPECT_EQ(porta.settings(), gravado);
  EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(Devices, RecordWithoutPortOpensNothingSilently) {
  serial::ComPort porta;
  EXPECT_FALSE(AbrirPortaBalanca(&porta, balancaSerial("")));
  EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(Devices, UnknownDeviceWarns) {
  QObject outro;
  expectAdvertencia(prompter_, "Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
  EXPECT_FALSE(AbrirPortaBalanca(&outro, balancaSerial("COM3")));
  expectAdvertencia(prompter_, "Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
  EXPECT_FALSE(AbrirPortaBalanca(nullptr, balancaSerial("COM3")));
}

TEST_F(Devices, ClosingStoresTheSettingsWhichReadBackUnchanged) {
  PtyPair pty;
  map_.set(3, pty.slavePath());
  serial::ComPort porta;
  ASSERT_TRUE(AbrirPortaBalanca(&porta, balancaSerial("COM3")));
  const serial::PortSettings aberta = porta.settings();
  FecharDispositivo(&porta);
  EXPECT_FALSE(porta.connected());
  ASSERT_TRUE(QFile::exists(portIni()));
  serial::ComPort lida;
  lida.loadSettings(portIni());
  EXPECT_EQ(lida.settings(), aberta);

  // A closed port stores nothing.
  QFile::remove(portIni());
  FecharDispositivo(&porta);
  EXPECT_FALSE(QFile::exists(portIni()));
}

TEST_F(Devices, StoringGoesToTheGivenFolderOrTheTemporaryOne) {
  QTemporaryDir outra;
  serial::ComPort porta;
  porta.setPort("COM9");
  GravarConfiguracaoPorta(&porta, outra.path(), kNomeArquivoPorta);
  EXPECT_TRUE(QFile::exists(outra.filePath(kNomeArquivoPorta)));
  GravarConfiguracaoPorta(&porta, "   ", kNomeArquivoPorta);
  EXPECT_TRUE(QFile::exists(portIni()));
  QFile::remove(portIni());
  QObject naoSerial;
  GravarConfiguracaoPorta(&naoSerial, "", kNomeArquivoPorta);
  EXPECT_FALSE(QFile::exists(portIni()));
  GravarConfiguracaoPorta(&porta, "/nonexistent/folder", kNomeArquivoPorta);   // ignored failure
}

TEST_F(Devices, ReaderKeepsItsBaudRateOutsideItsListAndCutsPackets) {
  PtyPair pty;
  map_.set(2, pty.slavePath());
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.PortaComunicacaoLeitor = "COM2";
  p.BitsSegundosLeitor = 57600;
  p.BitsDadosLeitor = 8;
  p.BitsParadaLeitor = 1;
  p.StringInicioLeitor = "\x02";
  p.StringFimLeitor = "\r";
  serial::ComPort porta;
  serial::ComDataPacket pacote;
  ASSERT_TRUE(AbrirPortaLeitor(&porta, &pacote, p));
  EXPECT_EQ(porta.baudRate(), 9600);
  EXPECT_EQ(pacote.comPort(), &porta);
  EXPECT_EQ(pacote.startString(), "\x02");
  EXPECT_EQ(pacote.stopString(), "\r");
  QSignalSpy pacotes(&pacote, &serial::ComDataPacket::packet);
  pty.write("\x02" "7891234567895\r");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() > 0; }, 2000));
  EXPECT_EQ(pacotes.at(0).at(0).toString(), "7891234567895");
}

TEST_F(Devices, ReaderWithoutRecordUsesTheStoredPort) {
  PtyPair pty;
  map_.set(8, pty.slavePath());
  ASSERT_TRUE(serial::storeSettings({"COM8", 2400, 8, serial::StopBits::One, serial::Parity::None, serial::FlowControl::None},
                                    portIni()));
  TParametrizacaoPeriferico p;
  serial::ComPort porta;
  serial::ComDataPacket pacote;
  EXPECT_TRUE(AbrirPortaLeitor(&porta, &pacote, p));
  EXPECT_EQ(p.PortaComunicacaoLeitor, "COM8");
  EXPECT_EQ(porta.baudRate(), 2400);
}

TEST_F(Devices, MissingReaderPortWarns) {
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.PortaComunicacaoLeitor = "COM12";
  serial::ComPort porta;
  serial::ComDataPacket pacote;
  expectAdvertencia(prompter_, "Porta de Comunicação parametrizada \"COM12\" não existe ou está indisponível.");
  EXPECT_FALSE(AbrirPortaLeitor(&porta, &pacote, p));
}

// ---- TCP scale on loopback.
namespace {

TParametrizacaoPeriferico balancaTcp(const QString& ip, quint16 porta) {
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.balancaComunicacao = "I";
  p.balancaIP = ip;
  p.balancaIpPorta = static_cast<qint16>(porta);
  return p;
}

quint16 freePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost);
  return s.serverPort();
}

}  // namespace

TEST_F(Devices, TcpScaleConnectsAndDeliversData) {
  QTcpServer servidor;
  ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
  ClienteTcpBalanca cliente;
  EXPECT_FALSE(AbrirPortaBalanca(&cliente, balancaTcp("127.0.0.1", servidor.serverPort())));
  EXPECT_TRUE(VerificarConexaoBalancaIP(&cliente));
  ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(1000));
  QTcpSocket* lado = servidor.nextPendingConnection();
  QSignalSpy dados(&cliente, &ClienteTcpBalanca::dataReceived);
  lado->write("\x02" "012345S");
  lado->flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dados.count() > 0; }, 2000));
  EXPECT_EQ(dados.at(0).at(0).toByteArray(), "\x02" "012345S");

  // The scale going away later is swallowed: no message, the client is just inactive.
  lado->abort();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !cliente.active(); }, 2000));
  FecharDispositivo(&cliente);
  EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(Devices, TcpScaleHostnameAlsoConnects) {
  QTcpServer servidor;
  ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
  ClienteTcpBalanca cliente;
  AbrirPortaBalanca(&cliente, balancaTcp("localhost", servidor.serverPort()));
  EXPECT_TRUE(VerificarConexaoBalancaIP(&cliente));
}

TEST_F(Devices, TcpScaleNotListeningWarnsWithHostAndPort) {
  const quint16 porta = freePort();
  ClienteTcpBalanca cliente;
  EXPECT_FALSE(AbrirPortaBalanca(&cliente, balancaTcp("127.0.0.1", porta)));
  expectAdvertencia(prompter_, QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está "
                                              "indisponível.").arg(porta));
  EXPECT_FALSE(VerificarConexaoBalancaIP(&cliente));
  EXPECT_FALSE(cliente.active());
}

TEST_F(Devices, TcpScaleWithoutAddressWarnsThatTheClientCouldNotOpen) {
  ClienteTcpBalanca cliente;
  expectAdvertencia(prompter_, "Não foi possível abrir a porta de comunicação \":4001\r\nEndereço IP da balança não informado.");
  EXPECT_FALSE(AbrirPortaBalanca(&cliente, balancaTcp("", 4001)));
}

TEST_F(Devices, TcpPortAbove32767SurvivesThe16BitField) {
  TParametrizacaoPeriferico p = balancaTcp("127.0.0.1", 40001);
  EXPECT_LT(p.balancaIpPorta, 0);
  ClienteTcpBalanca cliente;
  AbrirPortaBalanca(&cliente, p);
  EXPECT_EQ(cliente.port(), 40001);
  FecharDispositivo(&cliente);
  EXPECT_FALSE(cliente.aberto());
}
