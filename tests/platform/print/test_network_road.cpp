// The network road: "tcp://host:port" port texts, raw bytes to a label printer.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "label_sink.h"
#include "platform/print/transport.h"
#include "print_test_prompter.h"
#include "print_test_support.h"

using namespace printtest;
using print::EnviaArquivoPorta;
using print::EnviaTextoPorta;

namespace {

const QString kSendFailed = QStringLiteral("Problemas ao enviar dados para a impressora !");

class NetworkRoad : public ::testing::Test {
 protected:
  labelsink::LabelSink& startSink(labelsink::LabelSink::Mode mode = labelsink::LabelSink::Mode::Normal, qint64 dropAfter = 0) {
    labelsink::LabelSink::Options options;
    options.dir = dir.filePath(QStringLiteral("jobs"));
    options.tcp = true;
    options.mode = mode;
    options.dropAfter = dropAfter;
    sink = std::make_unique<labelsink::LabelSink>(options);
    sink->start();
    return *sink;
  }
  QString port() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(sink->tcpPort()); }
  QString printFile(const QByteArray& content) {
    const QString p = dir.filePath(QStringLiteral("label.prn"));
    writeFile(p, content);
    return p;
  }
  // One print line larger than what the socket buffers of both ends can hold.
  QString hugePrintFile() { return printFile("^XA^FD" + QByteArray(48 << 20, 'Z') + "^FS^XZ\r\n"); }

  QTemporaryDir dir;
  PrintTestPrompter prompter;
  std::unique_ptr<labelsink::LabelSink> sink;
};

TEST_F(NetworkRoad, PrintFileArrivesAsOneJob) {
  startSink();
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA\r\n^FDLingui\xe7" "a^FS\r\n^XZ\r\n"), port()));
  ASSERT_TRUE(sink->waitForJobs(1, std::chrono::seconds(10)));
  EXPECT_EQ(sink->jobs().front().data, QByteArray("^XA^FDLingui\xe7" "a^FS^XZ\r\n"));
}

TEST_F(NetworkRoad, SchemeInAnyCaseAndOneConnectionPerLabel) {
  startSink();
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA^FDum^FS^XZ\n"), port()));
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA^FDdois^FS^XZ\n"), port().replace(QStringLiteral("tcp"), QStringLiteral("TCP"))));
  ASSERT_TRUE(sink->waitForJobs(2, std::chrono::seconds(10)));
  const auto jobs = sink->jobs();
  EXPECT_EQ(jobs[0].data, QByteArray("^XA^FDum^FS^XZ\r\n"));
  EXPECT_EQ(jobs[1].data, QByteArray("^XA^FDdois^FS^XZ\r\n"));
  EXPECT_NE(jobs[0].path, jobs[1].path);
}

// Label jobs run on threads of their own: labels sent at the same time all arrive whole.
TEST_F(NetworkRoad, LabelsFromSeveralThreadsArriveWhole) {
  startSink();
  const QString printer = port();
  std::vector<std::thread> jobs;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    jobs.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        try {
          EnviaTextoPorta(QStringLiteral("^XA^FDthread %1 label %2^FS^XZ").arg(t).arg(i) + QString(20000, QLatin1Char(' ')), printer);
        } catch (const print::TransportError&) {
          ++failures;
        }
      }
    });
  }
  for (auto& j : jobs) j.join();
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(sink->waitForJobs(20, std::chrono::seconds(20)));
  QStringList received;
  for (const auto& job : sink->jobs()) {
    EXPECT_EQ(job.data.size(), 28 + 20000 + 2) << job.path.toStdString();
    received << QString::fromUtf8(job.data.left(28));
  }
  received.sort();
  QStringList expected;
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 5; ++i) expected << QStringLiteral("^XA^FDthread %1 label %2^FS^XZ").arg(t).arg(i);
  expected.sort();
  EXPECT_EQ(received, expected);
}

TEST_F(NetworkRoad, TemplateTextArrivesInUtf8) {
  startSink();
  EnviaTextoPorta(QStringLiteral("^XA^FDSuíno^FS^XZ"), port());
  ASSERT_TRUE(sink->waitForJobs(1, std::chrono::seconds(10)));
  EXPECT_EQ(sink->jobs().front().data, QStringLiteral("^XA^FDSuíno^FS^XZ\r\n").toUtf8());
}

TEST_F(NetworkRoad, PrinterDownIsReported) {
  ShortTimeouts timeouts;
  const QString down = QStringLiteral("tcp://127.0.0.1:%1").arg(freePort());
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(down), 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA^XZ\n"), down));
  EXPECT_THROW(EnviaTextoPorta(QStringLiteral("^XA^XZ"), down), print::TransportError);
}

// A printer that does not answer the connection: the connect timeout ends the wait.
TEST_F(NetworkRoad, UnansweredConnectionTimesOut) {
  ShortTimeouts timeouts;
  // A listener whose accept queue is full drops further connection requests unanswered.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(c);
  }
  ::usleep(100 * 1000);
  const QString silent = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(a.sin_port));
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(silent), 20);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA^XZ\n"), silent));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the connect must give up";
  for (int c : fillers) ::close(c);
  ::close(listener);
}

TEST_F(NetworkRoad, StalledPrinterTimesOut) {
  ShortTimeouts timeouts;
  startSink(labelsink::LabelSink::Mode::Stall);
  prompter.expectStandard(kSendFailed, 20);
  EXPECT_TRUE(EnviaArquivoPorta(hugePrintFile(), port()));
  EXPECT_EQ(sink->jobCount(), 0);
}

TEST_F(NetworkRoad, ConnectionDroppedMidWriteIsReported) {
  ShortTimeouts timeouts;
  startSink(labelsink::LabelSink::Mode::Drop, 64 * 1024);
  prompter.expectStandard(kSendFailed, 20);
  EXPECT_TRUE(EnviaArquivoPorta(hugePrintFile(), port()));
  EXPECT_EQ(sink->refusedCount(), 1);
}

// A printer that hangs up as soon as it answers: even a small label, which fits in the socket
// buffers, is known not to have arrived.
TEST_F(NetworkRoad, PrinterHangingUpAtOnceIsReported) {
  ShortTimeouts timeouts;
  startSink(labelsink::LabelSink::Mode::Drop, 0);
  // The reset may come before the connection is set up or while the label goes out.
  const QStringList either = {QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(port()), kSendFailed};
  for (int i = 0; i < 3; ++i) {
    QStringList shown;
    const print::MessageRelay relay = [&](const QString& text, int size) {
      shown << text;
      EXPECT_EQ(size, 20);
    };
    EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA\r\n^FDCaixa^FS\r\n^XZ\r\n"), port(), relay));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(either.contains(shown[0])) << shown[0].toStdString();
  }
}

TEST_F(NetworkRoad, DroppedTextRaises) {
  ShortTimeouts timeouts;
  startSink(labelsink::LabelSink::Mode::Drop, 64 * 1024);
  EXPECT_THROW(EnviaTextoPorta(QString(48 << 20, QLatin1Char('Z')), port()), print::TransportError);
}

TEST_F(NetworkRoad, BadAddressesAreRefusedClearly) {
  for (const char* bad : {"tcp://127.0.0.1", "tcp://:9100", "tcp://127.0.0.1:70000", "tcp://127.0.0.1:9100/fila", "tcp://"}) {
    const QString text = QString::fromLatin1(bad);
    prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(text), 20);
    EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA^XZ\n"), text)) << bad;
    try {
      EnviaTextoPorta(QStringLiteral("^XA^XZ"), text);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const print::TransportError& e) {
      EXPECT_TRUE(e.detail().contains(QStringLiteral("tcp://host:port"))) << e.detail().toStdString();
    }
  }
}

}  // namespace
