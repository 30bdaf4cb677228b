#include "platform/serial/com_data_packet.h"

#include "platform/serial/com_port.h"
#include "support/pty_pair.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using serial::ComDataPacket;

namespace {

struct SplitCase {
  const char* name;
  QString start;
  QString stop;
  bool include;
  int size;
  QStringList chunks;
  QStringList packets;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

QStringList split(const SplitCase& c, int maxBuffer = 1024) {
  ComDataPacket p;
  p.setStartString(c.start);
  p.setStopString(c.stop);
  p.setIncludeStrings(c.include);
  p.setSize(c.size);
  p.setMaxBufferSize(maxBuffer);
  QStringList out;
  QObject::connect(&p, &ComDataPacket::packet, [&](const QString& t) { out << t; });
  for (const QString& chunk : c.chunks) p.handleText(chunk);
  return out;
}

const QString STX = QStringLiteral("\x02");
const QString ETX = QStringLiteral("\x03");

class PacketSplitting : public ::testing::TestWithParam<SplitCase> {};

}  // namespace

TEST_P(PacketSplitting, Cuts) { EXPECT_EQ(split(GetParam()), GetParam().packets); }

INSTANTIATE_TEST_SUITE_P(
    Table, PacketSplitting,
    ::testing::Values(
        SplitCase{"one_packet_kept_whole", STX, ETX, true, 0, {STX + "abc" + ETX}, {STX + "abc" + ETX}},
        SplitCase{"strings_removed", STX, ETX, false, 0, {STX + "abc" + ETX}, {"abc"}},
        SplitCase{"noise_before_start_dropped", STX, ETX, true, 0, {"xx" + ETX + "y" + STX + "a" + ETX}, {STX + "a" + ETX}},
        SplitCase{"split_across_reads", STX, ETX, true, 0, {STX + "a", "b" + ETX + STX + "c", ETX}, {STX + "ab" + ETX, STX + "c" + ETX}},
        SplitCase{"two_in_one_read", STX, ETX, true, 0, {STX + "1" + ETX + STX + "2" + ETX}, {STX + "1" + ETX, STX + "2" + ETX}},
        // A frame cut short (the reader stopped in the middle) and a valid one after it: the new
        // start begins a new packet, in the same read or a later one.
        SplitCase{"cut_frame_then_valid_one", STX, "\r\n", true, 0, {STX + "78912" + STX + "7891234567895\r\n"},
                  {STX + "7891234567895\r\n"}},
        SplitCase{"cut_frame_then_valid_one_later", STX, "\r\n", false, 0, {STX + "789", "12", STX + "12345\r", "\n"}, {"12345"}},
        SplitCase{"multi_char_strings_split", "<<", ">>", true, 0, {"x<", "<ab>", ">"}, {"<<ab>>"}},
        SplitCase{"stop_only", "", "\r\n", true, 0, {"a\r\nb", "\r\n"}, {"a\r\n", "b\r\n"}},
        SplitCase{"size_after_start", "S", "", true, 3, {"xxSabcSde"}, {"Sabc"}},
        SplitCase{"size_without_start", "", "", false, 2, {"abcde"}, {"ab", "cd"}},
        SplitCase{"no_stop_no_size_ends_with_the_read", STX, "", true, 0, {"zz" + STX + "12", "34", STX + "5"}, {STX + "12", STX + "5"}},
        SplitCase{"start_missing_never_packets", STX, ETX, true, 0, {"12.345E" + ETX, "noise"}, {}},
        SplitCase{"empty_packet_between_strings", STX, ETX, false, 0, {STX + ETX}, {""}},
        SplitCase{"latin1_bytes_kept", STX, ETX, true, 0, {STX + QString(QChar(0xff)) + QChar(0) + ETX},
                  {STX + QString(QChar(0xff)) + QChar(0) + ETX}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PacketSplitter, PartialPacketBeyondTheLimitIsDroppedAndTheNextOneStillCuts) {
  SplitCase c{"overflow", STX, ETX, true, 0, {STX + QString(40, 'x'), "more" + STX + "ok" + ETX}, {}};
  EXPECT_EQ(split(c, 16), QStringList{STX + "ok" + ETX});
}

TEST(PacketSplitter, HandlerThatResetsTheSplitterStopsTheRestOfTheRead) {
  ComDataPacket p;
  p.setStartString(STX);
  p.setStopString(ETX);
  QStringList out;
  QObject::connect(&p, &ComDataPacket::packet, [&](const QString& t) {
    out << t;
    p.resetBuffer();
  });
  p.handleText(STX + "1" + ETX + STX + "2" + ETX);
  EXPECT_EQ(out, QStringList{"1"});
  EXPECT_TRUE(p.bufferedText().isEmpty());
}

TEST(PacketSplitter, ChangingTheStringsDropsThePartialPacket) {
  ComDataPacket p;
  p.setStartString(STX);
  p.setStopString(ETX);
  p.handleText(STX + "12");
  p.setStopString("\r");
  EXPECT_TRUE(p.bufferedText().isEmpty());
}

TEST(PacketSplitter, CutsWhatTheSerialPortReceives) {
  test_support::PtyPair pty;
  serial::ComPort port;
  port.setPort(pty.slavePath());
  ASSERT_TRUE(port.open());
  ComDataPacket p;
  p.setComPort(&port);
  p.setStartString(STX);
  p.setStopString(ETX);
  p.setIncludeStrings(true);
  QSignalSpy spy(&p, &ComDataPacket::packet);
  pty.write("noise\x02 1.500E\x03\x02 1.5");
  pty.write("01I\x03");
  ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, 2000));
  EXPECT_EQ(spy.at(0).at(0).toString(), "\x02 1.500E\x03");
  EXPECT_EQ(spy.at(1).at(0).toString(), "\x02 1.501I\x03");

  p.setComPort(nullptr);
  pty.write("\x02 9.000E\x03");
  QTest::qWait(100);
  EXPECT_EQ(spy.count(), 2);
}

TEST(PacketSplitter, PortDestroyedWhileAttached) {
  ComDataPacket p;
  {
    serial::ComPort port;
    p.setComPort(&port);
  }
  EXPECT_EQ(p.comPort(), nullptr);
  p.setComPort(nullptr);
}
