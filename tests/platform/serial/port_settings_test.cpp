#include "platform/serial/port_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/nome_caso.h"

using namespace serial;

namespace {

class PortSettingsTest : public ::testing::TestWithParam<PortSettings> {
 protected:
  QTemporaryDir dir_;
  QString path() const { return dir_.filePath(QStringLiteral("PORT.INI")); }
};

PortSettings make(QString port, qint32 baud, int bits, StopBits s, Parity p, FlowControl f) {
  return PortSettings{std::move(port), baud, bits, s, p, f};
}

}  // namespace

TEST_P(PortSettingsTest, ReadBackUnchanged) {
  ASSERT_TRUE(storeSettings(GetParam(), path()));
  PortSettings loaded;
  loaded.port = QStringLiteral("other");
  loaded.baudRate = 1;
  ASSERT_TRUE(loadSettings(loaded, path()));
  EXPECT_EQ(loaded, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PortSettingsTest,
    ::testing::Values(PortSettings{}, make("COM7", 19200, 7, StopBits::Two, Parity::Even, FlowControl::Hardware),
                      make("/dev/pts/9", 256000, 5, StopBits::OneAndHalf, Parity::Mark, FlowControl::Software),
                      make("COM2", 110, 6, StopBits::One, Parity::Space, FlowControl::None),
                      make("COM3", 4800, 8, StopBits::One, Parity::Odd, FlowControl::None)),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.port + QLatin1Char(' ') + QString::number(i.param.baudRate), i.index); });

TEST(PortSettingsFile, MissingFileChangesNothing) {
  QTemporaryDir dir;
  PortSettings s = make("COM4", 2400, 7, StopBits::Two, Parity::Odd, FlowControl::Hardware);
  const PortSettings before = s;
  EXPECT_FALSE(loadSettings(s, dir.filePath(QStringLiteral("none.ini"))));
  EXPECT_EQ(s, before);
}

TEST(PortSettingsFile, UnreadableValuesKeepTheCurrentSettings) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("PORT.INI"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[ComPort]\nBaudRate=fast\nDataBits=9\nStopBits=3\nParity=weird\nFlowControl=\n");
  f.close();
  PortSettings s = make("COM4", 2400, 7, StopBits::Two, Parity::Odd, FlowControl::Hardware);
  const PortSettings before = s;
  EXPECT_TRUE(loadSettings(s, path));
  EXPECT_EQ(s, before);
}
