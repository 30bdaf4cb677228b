// A network scale that restarts: the client tries again with a short wait that doubles up to a
// ceiling, comes back by itself, and stops trying once it is closed.
#include "weighing/cliente_tcp_balanca.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using weighing::ClienteTcpBalanca;

namespace {

class ReconexaoTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    porta = servidor.serverPort();
    cliente.setHost(QStringLiteral("127.0.0.1"));
    cliente.setPort(porta);
    cliente.setEsperasReconexao(20, 80, 2000);
    QObject::connect(&cliente, &ClienteTcpBalanca::estadoMudou, [this] {
      if (cliente.esperaAtualMs() > 0) esperas.push_back(cliente.esperaAtualMs());
    });
  }

  QTcpSocket* aceitar() {
    // The event loop runs meanwhile: the client's attempts are timers.
    if (!QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000)) return nullptr;
    return servidor.nextPendingConnection();
  }

  QTcpServer servidor;
  quint16 porta = 0;
  ClienteTcpBalanca cliente;
  std::vector<int> esperas;
};

}  // namespace

TEST_F(ReconexaoTcp, BalancaQueReiniciaVoltaSozinhaComEsperaQueDobraAteOTeto) {
  cliente.open();
  QTcpSocket* lado = aceitar();
  ASSERT_NE(lado, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cliente.active(); }, 3000));
  EXPECT_FALSE(cliente.reconectando());

  // The scale goes away: its connection closes and nobody listens on its port.
  servidor.close();
  lado->abort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cliente.tentativas() >= 4; }, 5000));
  EXPECT_TRUE(cliente.reconectando());
  EXPECT_FALSE(cliente.active());
  ASSERT_GE(esperas.size(), 4u);
  EXPECT_EQ(std::vector<int>(esperas.begin(), esperas.begin() + 4), (std::vector<int>{20, 40, 80, 80}));

  // The scale is back on the same port: the client connects and its data flows again.
  ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, porta));
  lado = aceitar();
  ASSERT_NE(lado, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cliente.active(); }, 3000));
  EXPECT_FALSE(cliente.reconectando());
  EXPECT_EQ(cliente.tentativas(), 0);
  QSignalSpy dados(&cliente, &ClienteTcpBalanca::dataReceived);
  lado->write("\x02" "012345S");
  lado->flush();
  EXPECT_TRUE(QTest::qWaitFor([&] { return dados.count() > 0; }, 3000));
}

TEST_F(ReconexaoTcp, FecharParaDeTentar) {
  cliente.open();
  QTcpSocket* lado = aceitar();
  ASSERT_NE(lado, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cliente.active(); }, 3000));
  lado->abort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cliente.reconectando(); }, 3000));
  QSignalSpy estados(&cliente, &ClienteTcpBalanca::estadoMudou);
  cliente.close();
  EXPECT_FALSE(cliente.reconectando());
  EXPECT_FALSE(cliente.aberto());
  EXPECT_EQ(cliente.esperaAtualMs(), 0) << "no attempt is due after close";
  EXPECT_EQ(estados.count(), 1) << "the screen hears that the reconnection ended";
}

TEST_F(ReconexaoTcp, BalancaDesligadaAoIniciarContinuaSendoProcurada) {
  servidor.close();
  cliente.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cliente.tentativas() >= 2; }, 5000));
  EXPECT_TRUE(cliente.reconectando());
  ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, porta));
  EXPECT_NE(aceitar(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cliente.active(); }, 3000));
}
