// label-sink: the receiving class in-process and the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "label_sink.h"
#include "platform/print/transport.h"
#include "print_test_prompter.h"
#include "print_test_support.h"

using namespace printtest;
using namespace std::chrono_literals;

namespace {

// Sends data over one loopback connection, which the sink stores as one job. Closing the socket
// marks the end of that job, so the tests wait for jobs only after this returns. Empty data still
// connects and closes, since a send of 0 bytes returns 0. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void sendTcp(quint16 port, const QByteArray& data) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::send(fd, data.constData(), data.size(), 0), data.size());
  ::close(fd);
}

struct SummaryCase {
  const char* name;
  const char* data;
  const char* summary;
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, ShowsFieldTextsOrTheFirstLine) {
  EXPECT_EQ(labelsink::summarize(GetParam().data).toStdString(), GetParam().summary);
}

// ZplFields pins two rules of the summary: the blank field is skipped, and only the first three
// texts with content are shown, so "4" is left out. FirstLine skips the two empty lines before
// "N". Utf8 counts bytes, not characters: "Suíno" is 5 characters but 6 bytes, giving 18 in total.
INSTANTIATE_TEST_SUITE_P(
    Labels, Summary,
    ::testing::Values(
        SummaryCase{"ZplFields", "^XA^FO1,1^FDLombo^FS^FO1,2^FD  ^FS^FO1,3^FD12,5 kg^FS^FD3^FS^FD4^FS^XZ", "70 bytes, ^FD: Lombo | 12,5 kg | 3"},
        SummaryCase{"FirstLine", "\r\n\r\nN\r\nA50,0,0,1,1,1,N,\"Caixa\"\r\nP1\r\n", "36 bytes, first line: \"N\""},
        SummaryCase{"Utf8", "^XA^FDSu\xc3\xadno^FS^XZ", "18 bytes, ^FD: Suíno"}, SummaryCase{"Empty", "", "0 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabelSink, EveryJobIsStoredInAFileOfItsOwn) {
  QTemporaryDir dir;
  labelsink::LabelSink::Options options;
  options.dir = dir.filePath(QStringLiteral("jobs"));
  options.tcp = true;
  labelsink::LabelSink sink(options);
  sink.start();
  // The connections are made one after another, so job number i + 1 must hold the text sent in
  // pass i + 1.
  for (int i = 1; i <= 3; ++i) sendTcp(sink.tcpPort(), QStringLiteral("^XA^FDcaixa %1^FS^XZ").arg(i).toUtf8());
  ASSERT_TRUE(sink.waitForJobs(3, 10s));
  const auto jobs = sink.jobs();
  QStringList files = QDir(options.dir).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(jobs[i].number, i + 1);
    EXPECT_EQ(readFile(jobs[i].path), QStringLiteral("^XA^FDcaixa %1^FS^XZ").arg(i + 1).toUtf8());
  }
}

TEST(LabelSink, ASecondSinkNeverOverwritesTheFirstOnesJobs) {
  QTemporaryDir dir;
  labelsink::LabelSink::Options options;
  options.dir = dir.path();
  options.tcp = true;
  for (int run = 0; run < 2; ++run) {
    // Each sink is destroyed at the end of its pass. The second one starts its count afresh in a
    // directory that already holds a job, and must pick a file name not yet taken.
    labelsink::LabelSink sink(options);
    sink.start();
    sendTcp(sink.tcpPort(), QByteArray("run ") + QByteArray::number(run));
    ASSERT_TRUE(sink.waitForJobs(1, 10s));
  }
  QStringList contents;
  for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) contents << QString::fromLatin1(readFile(dir.filePath(f)));
  // Sorted because the test fixes only the contents, not which file name each run receives.
  contents.sort();
  EXPECT_EQ(contents, QStringList({"run 0", "run 1"}));
}

TEST(LabelSink, ConnectionWithoutDataIsNoJob) {
  QTemporaryDir dir;
  labelsink::LabelSink::Options options;
  options.dir = dir.path();
  options.tcp = true;
  labelsink::LabelSink sink(options);
  sink.start();
  // The empty connection goes first: if it counted as a job, it would be at the front in place of
  // "x".
  sendTcp(sink.tcpPort(), {});
  sendTcp(sink.tcpPort(), "x");
  ASSERT_TRUE(sink.waitForJobs(1, 10s));
  EXPECT_EQ(sink.jobs().front().data, QByteArray("x"));
}

// ---------------------------------------------------------------------------------------------

class LabelSinkProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo(labelSinkProgram()).isExecutable()) GTEST_SKIP() << "label-sink not built at " << labelSinkProgram().toStdString();
  }
  // A failed ASSERT can leave the program running. It is killed and waited for here, before the
  // members are destroyed and the temporary directory is removed.
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  void start(const QStringList& arguments) {
    process.start(labelSinkProgram(), arguments);
    ASSERT_TRUE(process.waitForStarted());
  }
  // Waits for the "listening" line so that the port is open.
  void waitListening() {
    QByteArray err;
    // Gives up after about 10 s (100 passes of 100 ms). The wait watches standard output,
    // QProcess's default channel, while the message comes on standard error; that is gathered in
    // err because it may arrive in pieces.
    for (int i = 0; i < 100 && !err.contains("listening"); ++i) {
      process.waitForReadyRead(100);
      err += process.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("listening")) << err.toStdString();
  }

  QTemporaryDir dir;
  QProcess process;
};

TEST_F(LabelSinkProgram, ExitsAfterTheExpectedJobsWithOneLinePerLabel) {
  // The port is chosen beforehand because both the program's arguments and the printer address
  // need it.
  const quint16 port = freePort();
  start({"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--dir", dir.filePath("jobs"), "--expect", "2", "--timeout", "20"});
  waitListening();
  PrintTestPrompter prompter;
  const QString file = dir.filePath(QStringLiteral("label.prn"));
  writeFile(file, "^XA\r\n^FDLombo^FS\r\n^FD12,5 kg^FS\r\n^XZ\r\n");
  const QString printer = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
  // False means the label was sent without failure.
  EXPECT_FALSE(print::EnviaArquivoPorta(file, printer));
  EXPECT_FALSE(print::EnviaArquivoPorta(file, printer));
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
  // The file has 38 bytes. The transport joins its four lines and ends them with a single CR LF: 3
  // + 11 + 13 + 3 + 2 = 32. The sender's port varies, so only the start of the line is compared.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("job 1: 32 bytes, ^FD: Lombo | 12,5 kg from tcp 127.0.0.1:"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("job 2: "))) << lines[1].toStdString();
  EXPECT_EQ(QDir(dir.filePath("jobs")).entryList({QStringLiteral("*.prn")}, QDir::Files).size(), 2);
  // Beside each label its picture.
  EXPECT_EQ(QDir(dir.filePath("jobs")).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 2);
}

TEST_F(LabelSinkProgram, FailsWhenTheJobsDoNotArriveInTime) {
  // Nothing is sent to either source, so the half-second limit must end the program with code 1,
  // distinct from 2 for bad arguments.
  start({"--tcp", QStringLiteral("127.0.0.1:%1").arg(freePort()), "--fifo", dir.filePath("lp0"), "--dir", dir.filePath("jobs"),
         "--expect", "1", "--timeout", "0.5"});
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains("time-out")) ;
}

TEST_F(LabelSinkProgram, ReadsADeviceFifo) {
  const QString fifo = dir.filePath("lp0");
  start({"--fifo", fifo, "--dir", dir.filePath("jobs"), "--expect", "1", "--timeout", "20"});
  QByteArray err;
  // The FIFO has a readiness message of its own, so waitListening does not serve here. The label
  // is sent only once the program reports that it is reading.
  for (int i = 0; i < 100 && !err.contains("reading FIFO"); ++i) {
    process.waitForReadyRead(100);
    err += process.readAllStandardError();
  }
  PrintTestPrompter prompter;
  // This call reports failure by throwing TransportError, so there is no result to check.
  print::EnviaTextoPorta(QStringLiteral("^XA^FDSuíno^FS^XZ"), fifo);
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(QStringLiteral("^FD: Suíno from fifo")));
}

TEST_F(LabelSinkProgram, BadArgumentsAreRefused) {
  // In order: no directory, no source to read from, an address without a port, and port 0 together
  // with a time-out but no --expect.
  for (const QStringList& args : {QStringList{"--tcp", "127.0.0.1:9100"}, QStringList{"--dir", dir.path()},
                                  QStringList{"--dir", dir.path(), "--tcp", "semporta"},
                                  QStringList{"--dir", dir.path(), "--tcp", "127.0.0.1:0", "--timeout", "3"}}) {
    start(args);
    // The same QProcess serves every case, so each run must have ended before the next start.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2) << args.join(' ').toStdString();
  }
}

}  // namespace
