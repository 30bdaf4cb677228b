#include "weighing/conexao_balanca.h"

#include "fake_fonte.h"
#include "port_map.h"
#include "support/scripted_prompter.h"
#include "weighing/dispositivos.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using namespace weighing;
using test_support::PtyPair;
using test_support::ScriptedPrompter;
using weighing_test::expectAdvertencia;
using weighing_test::FakeFonte;
using weighing_test::PortMap;

namespace {

TParametrizacaoPeriferico serialGenerica(const QString& porta) {
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.balancaComunicacao = "S";
  p.TipoRotinaBalanca = "G";
  p.PortaComunicacao = porta;
  p.BitsSegundos = 9600;
  p.BitsDados = 8;
  p.BitsParada = 1;
  weighing_test::quadroGenerico(p);
  p.CaracterEstab = "S";
  return p;
}

LinhaBalanca linha(qint64 item, int indice) {
  LinhaBalanca l;
  l.idParametroBalancaItem = item;
  l.indice = indice;
  l.descricaoBalanca = QStringLiteral("Balança %1").arg(item);
  return l;
}

class ScaleConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    map_.set(3, pty3_.slavePath());
    map_.set(4, pty4_.slavePath());
    fonte_.registros[10] = serialGenerica("COM3");
    fonte_.registros[20] = serialGenerica("COM4");
    fonte_.registros[20].TipoRotinaBalanca = "M";
    fonte_.registros[20].CaracterFim = 13;
    TParametrizacaoPeriferico tcp;
    tcp.Parametrizado = true;
    tcp.balancaComunicacao = "I";
    tcp.balancaIP = "127.0.0.1";
    fonte_.registros[30] = tcp;
    fonte_.lista = {{"COM3", 10, 0}, {"COM4", 20, 1}, {"", 30, 2}};
    QFile::remove(PastaTemporaria() + kNomeArquivoPorta);
  }

  PortMap map_;
  PtyPair pty3_, pty4_;
  ScriptedPrompter prompter_;
  FakeFonte fonte_;
  TBalanca objBalanca_;
};

}  // namespace

TEST_F(ScaleConnection, DeviceListHasOneDevicePerPortByKind) {
  ConexaoBalanca c(fonte_, &objBalanca_);
  fonte_.registros[40].balancaComunicacao = "X";
  fonte_.lista.push_back({"", 40, 3});
  c.MontarListaBalancas();
  ASSERT_EQ(c.FListaDeBalanca().size(), 3u);
  EXPECT_NE(qobject_cast<serial::ComPort*>(c.FListaDeBalanca()[0]), nullptr);
  EXPECT_NE(qobject_cast<serial::ComPort*>(c.FListaDeBalanca()[1]), nullptr);
  EXPECT_NE(qobject_cast<ClienteTcpBalanca*>(c.FListaDeBalanca()[2]), nullptr);
  EXPECT_EQ(fonte_.carregados, (std::vector<qint64>{10, 20, 30, 40}));
  EXPECT_EQ(c.parametroPeriferico().balancaComunicacao, "");   // the current record is not replaced

  c.MontarListaBalancas();
  EXPECT_EQ(c.FListaDeBalanca().size(), 3u);
  EXPECT_EQ(fonte_.carregados.size(), 4u);
}

TEST_F(ScaleConnection, PickingASerialGenericScaleConnectsItsListDevice) {
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  QSignalSpy trocada(&c, &ConexaoBalanca::balancaTrocada);
  QSignalSpy pacotes(&c, &ConexaoBalanca::pacoteBalanca);
  c.cmbBalancaClick(linha(10, 0));

  EXPECT_EQ(fonte_.carregados.back(), 10);
  EXPECT_EQ(trocada.count(), 1);
  EXPECT_EQ(c.ComPortBalanca(), c.FListaDeBalanca()[0]);
  EXPECT_TRUE(c.ComPortBalanca()->connected());
  EXPECT_TRUE(c.conectada());
  EXPECT_EQ(c.parametroPeriferico().id_parametro_balanca_item, std::optional<qint64>(10));
  EXPECT_EQ(objBalanca_.TamanhoPeso(), 6);
  EXPECT_EQ(objBalanca_.CaracterPesoEstavel(), "S");
  EXPECT_EQ(c.ComDataPacketBalanca()->comPort(), c.ComPortBalanca());
  EXPECT_TRUE(c.ComDataPacketBalanca()->includeStrings());

  pty3_.write("noise\x02" "012345S\x03");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() > 0; }, 2000));
  EXPECT_EQ(pacotes.at(0).at(0).toString(), "\x02" "012345S\x03");
  objBalanca_.processarString(pacotes.at(0).at(0).toString());
  EXPECT_DOUBLE_EQ(objBalanca_.Peso(), 12.345);
  EXPECT_TRUE(objBalanca_.PesoEstavel());
}

TEST_F(ScaleConnection, SwitchingScalesMovesToTheOtherPortAndKeepsTheRoutineForModels) {
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  c.cmbBalancaClick(linha(10, 0));
  c.cmbBalancaClick(linha(20, 1));
  EXPECT_EQ(c.ComPortBalanca(), c.FListaDeBalanca()[1]);
  EXPECT_TRUE(c.ComPortBalanca()->connected());
  EXPECT_EQ(c.ComDataPacketBalanca()->stopString(), "\r");
  EXPECT_EQ(c.parametroPeriferico().TipoRotinaBalanca, "M");
  EXPECT_EQ(objBalanca_.CaracterInicioString(), 2);   // left as the generic scale configured it
  QSignalSpy pacotes(&c, &ConexaoBalanca::pacoteBalanca);
  pty3_.write("\x02" "000001S\x03");
  pty4_.write("\x02" "0E0001234\r");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() > 0; }, 2000));
  QTest::qWait(50);
  ASSERT_EQ(pacotes.count(), 1);
  EXPECT_EQ(pacotes.at(0).at(0).toString(), "\x02" "0E0001234\r");
}

TEST_F(ScaleConnection, StationWithoutSerialPeripheralsStopsAfterLoading) {
  fonte_.registros[10].TerminalSemPortaSerial = 1;
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  QSignalSpy trocada(&c, &ConexaoBalanca::balancaTrocada);
  c.cmbBalancaClick(linha(10, 0));
  EXPECT_EQ(trocada.count(), 0);
  EXPECT_FALSE(c.conectada());
  EXPECT_EQ(c.ComDataPacketBalanca()->comPort(), nullptr);
  EXPECT_EQ(objBalanca_.TamanhoPeso(), 0);
  EXPECT_EQ(c.parametroPeriferico().TerminalSemPortaSerial, 1);
}

TEST_F(ScaleConnection, PacketHandlerComesBackAfterAFailedSwitch) {
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  fonte_.falharCarga = true;
  EXPECT_THROW(c.cmbBalancaClick(linha(10, 0)), std::runtime_error);
  fonte_.falharCarga = false;
  QSignalSpy pacotes(&c, &ConexaoBalanca::pacoteBalanca);
  c.cmbBalancaClick(linha(10, 0));
  pty3_.write("\x02" "000001S\x03");
  EXPECT_TRUE(QTest::qWaitFor([&] { return pacotes.count() > 0; }, 2000));
}

TEST_F(ScaleConnection, TcpScaleConnectsAndSerialScaleClosesIt) {
  QTcpServer servidor;
  ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
  fonte_.registros[30].balancaIpPorta = static_cast<qint16>(servidor.serverPort());
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  c.cmbBalancaClick(linha(30, 2));
  EXPECT_TRUE(c.ssClientBalanca()->active());
  EXPECT_TRUE(c.conectada());

  QSignalSpy dados(&c, &ConexaoBalanca::dadosTcpBalanca);
  ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(1000));
  QTcpSocket* lado = servidor.nextPendingConnection();
  lado->write("\x02" "012345S");
  lado->flush();
  EXPECT_TRUE(QTest::qWaitFor([&] { return dados.count() > 0; }, 2000));

  c.cmbBalancaClick(linha(10, 0));
  EXPECT_FALSE(c.ssClientBalanca()->aberto());
  EXPECT_TRUE(c.ComPortBalanca()->connected());
}

TEST_F(ScaleConnection, TcpScaleThatIsDownWarnsWithHostAndPort) {
  quint16 livre;
  {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    livre = s.serverPort();
  }
  fonte_.registros[30].balancaIpPorta = static_cast<qint16>(livre);
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  expectAdvertencia(prompter_, QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está "
                                              "indisponível.").arg(livre));
  c.cmbBalancaClick(linha(30, 2));
  EXPECT_FALSE(c.conectada());
}

TEST_F(ScaleConnection, PositionOutsideTheDeviceListIsAnUnknownDevice) {
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  expectAdvertencia(prompter_, mensagemDispositivoDesconhecido());
  c.cmbBalancaClick(linha(10, 7));
  EXPECT_FALSE(c.conectada());
  expectAdvertencia(prompter_, mensagemDispositivoDesconhecido());
  c.cmbBalancaClick(linha(10, 2));   // position of a TCP client
}

TEST_F(ScaleConnection, UnpluggedPortWarnsOnceAndTheLampGoesOff) {
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  c.cmbBalancaClick(linha(10, 0));
  ASSERT_TRUE(c.conectada());
  expectAdvertencia(prompter_, "Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível.");
  pty3_.closeMaster();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !c.conectada(); }, 2000));
  QTest::qWait(100);
  EXPECT_EQ(prompter_.shown().size(), 1u);
}

TEST_F(ScaleConnection, UnpluggedSerialScaleIsOpenedAgainByItselfWhenItComesBack) {
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.setIntervaloReconexaoSerial(50);
  c.MontarListaBalancas();
  c.cmbBalancaClick(linha(10, 0));
  ASSERT_TRUE(c.conectada());
  QSignalSpy estado(&c, &ConexaoBalanca::estadoMudou);
  QSignalSpy pacotes(&c, &ConexaoBalanca::pacoteBalanca);
  expectAdvertencia(prompter_, "Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível.");
  pty3_.closeMaster();
  // Gone: tried again and again, each attempt told.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.tentativas() >= 2; }, 3000));
  EXPECT_FALSE(c.conectada());
  EXPECT_TRUE(c.reconectando());
  EXPECT_GE(estado.count(), 2);
  // Plugged in again (a new device at the mapped name): opened without anyone asking.
  PtyPair devolta;
  map_.set(3, devolta.slavePath());
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.conectada(); }, 3000));
  EXPECT_FALSE(c.reconectando());
  EXPECT_EQ(c.tentativas(), 0);
  devolta.write("\x02" "012345S\x03");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() > 0; }, 2000));
  EXPECT_EQ(pacotes.at(0).at(0).toString(), "\x02" "012345S\x03");
  EXPECT_EQ(prompter_.shown().size(), 1u) << "the loss is announced once";
}

TEST_F(ScaleConnection, DetectsThePortWhenAsked) {
  PtyPair balanca;
  map_.set(7, balanca.slavePath());
  weighing_test::Streamer scale(balanca, "\x02" "000500S\x03");
  fonte_.registros[10].detectar_porta_serial = 1;
  ConexaoBalanca c(fonte_, &objBalanca_);
  c.MontarListaBalancas();
  c.cmbBalancaClick(linha(10, 0));
  ASSERT_EQ(fonte_.portasGravadas.size(), 1u);
  EXPECT_EQ(fonte_.portasGravadas[0].first, std::optional<qint64>(10));
  EXPECT_EQ(fonte_.portasGravadas[0].second, "COM7");
  EXPECT_EQ(c.ComPortBalanca()->port(), "COM7");
}

TEST_F(ScaleConnection, DestructionClosesTheListPortsWithoutStoringTheirSettings) {
  {
    ConexaoBalanca c(fonte_, &objBalanca_);
    c.MontarListaBalancas();
    c.cmbBalancaClick(linha(10, 0));
    ASSERT_FALSE(PortaSerialExiste("COM3"));
  }
  EXPECT_TRUE(PortaSerialExiste("COM3"));
  EXPECT_FALSE(QFile::exists(PastaTemporaria() + kNomeArquivoPorta));
}
