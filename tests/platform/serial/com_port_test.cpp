#include "platform/serial/com_port.h"

#include "support/pty_pair.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using serial::ComPort;
using test_support::PtyPair;

namespace {

QByteArray collect(ComPort& port, int expected, int timeoutMs = 2000) {
  QByteArray got;
  auto c = QObject::connect(&port, &ComPort::dataReceived, [&](const QByteArray& d) { got += d; });
  (void)QTest::qWaitFor([&] { return got.size() >= expected; }, timeoutMs);
  QObject::disconnect(c);
  return got;
}

}  // namespace

TEST(ComPort, NewPortHasTheComponentDefaults) {
  ComPort port;
  const serial::PortSettings d;
  EXPECT_EQ(port.settings(), d);
  EXPECT_EQ(port.port(), "COM1");
  EXPECT_EQ(port.baudRate(), 9600);
  EXPECT_EQ(port.dataBits(), 8);
  EXPECT_EQ(port.parity(), serial::Parity::None);
  EXPECT_EQ(port.stopBits(), serial::StopBits::One);
  EXPECT_EQ(port.flowControl(), serial::FlowControl::None);
  EXPECT_FALSE(port.connected());
}

TEST(ComPort, ExchangesDataWithTheDeviceBothWays) {
  PtyPair pty;
  ComPort port;
  port.setPort(pty.slavePath());
  port.setBaudRate(56000);   // not a standard rate: still accepted
  ASSERT_TRUE(port.open()) << port.errorString().toStdString();
  ASSERT_TRUE(pty.write(QByteArray("\x02 12.345E\x03\xff", 11)));
  EXPECT_EQ(collect(port, 11), QByteArray("\x02 12.345E\x03\xff", 11));
  EXPECT_EQ(port.write("P"), 1);
  EXPECT_EQ(pty.read(1000), "P");
}

TEST(ComPort, WindowsNameResolvesThroughThePortMap) {
  PtyPair pty;
  qputenv("SAIDA_PORTS_COM7", pty.slavePath().toLocal8Bit());
  ComPort port;
  port.setPort(QStringLiteral("com7"));
  EXPECT_EQ(port.devicePath(), pty.slavePath());
  EXPECT_TRUE(port.open());
  qunsetenv("SAIDA_PORTS_COM7");
}

TEST(ComPort, OpensExclusively) {
  PtyPair pty;
  ComPort first, second;
  first.setPort(pty.slavePath());
  second.setPort(pty.slavePath());
  ASSERT_TRUE(first.open());
  EXPECT_FALSE(ComPort::isFree(pty.slavePath()));
  EXPECT_FALSE(second.open());
  EXPECT_FALSE(second.connected());
  first.close();
  EXPECT_TRUE(ComPort::isFree(pty.slavePath()));
  EXPECT_TRUE(second.open());
}

TEST(ComPort, MissingPortDoesNotOpen) {
  EXPECT_FALSE(ComPort::isFree(QStringLiteral("/nonexistent/tty")));
  EXPECT_FALSE(ComPort::isFree(QString()));
  ComPort port;
  port.setPort(QStringLiteral("/nonexistent/tty"));
  EXPECT_FALSE(port.open());
  EXPECT_FALSE(port.errorString().isEmpty());
}

TEST(ComPort, DeviceGoneClosesThePortAndReportsOnce) {
  PtyPair pty;
  ComPort port;
  port.setPort(pty.slavePath());
  ASSERT_TRUE(port.open());
  QSignalSpy lost(&port, &ComPort::portLost);
  pty.closeMaster();
  EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count() > 0; }, 2000));
  QTest::qWait(100);
  EXPECT_EQ(lost.count(), 1);
  EXPECT_FALSE(port.connected());
}

TEST(ComPort, ReadWaitTakesDataWithoutDeliveringIt) {
  PtyPair pty;
  ComPort port;
  port.setPort(pty.slavePath());
  ASSERT_TRUE(port.open());
  QSignalSpy delivered(&port, &ComPort::dataReceived);
  EXPECT_TRUE(port.readWait(1024, 20).isEmpty());
  pty.write("abcdef");
  EXPECT_EQ(port.readWait(4, 500), "abcd");
  EXPECT_EQ(port.readWait(1024, 500), "ef");
  EXPECT_EQ(delivered.count(), 0);
}

TEST(ComPort, ClearBuffersDropsPendingInput) {
  PtyPair pty;
  ComPort port;
  port.setPort(pty.slavePath());
  ASSERT_TRUE(port.open());
  pty.write("stale");
  QTest::qWait(20);
  port.clearBuffers(true, true);
  pty.write("fresh");
  EXPECT_EQ(collect(port, 5), "fresh");
}

TEST(ComPort, SettingsChangedWhileOpenStayInForce) {
  PtyPair pty;
  ComPort port;
  port.setPort(pty.slavePath());
  ASSERT_TRUE(port.open());
  port.setBaudRate(19200);
  port.setParity(serial::Parity::Even);
  EXPECT_TRUE(port.connected());
  EXPECT_EQ(port.baudRate(), 19200);
  EXPECT_EQ(port.parity(), serial::Parity::Even);
}
