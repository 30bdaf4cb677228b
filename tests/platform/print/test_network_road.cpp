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
#include "platform/print/device.h"
#include "platform/print/transport.h"
#include "platform/print/zpl_status.h"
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
// buffers, is never counted as printed.
TEST_F(NetworkRoad, PrinterHangingUpAtOnceIsReported) {
  ShortTimeouts timeouts;
  startSink(labelsink::LabelSink::Mode::Drop, 0);
  // The reset may come before the connection is set up, while the label goes out, or only after
  // the label was handed over and the printer's status asked (then nobody can tell whether the
  // label arrived: not confirmed).
  const QStringList either = {QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(port()), kSendFailed,
                              QStringLiteral("Problemas ao fechar a conexão com a impressora !")};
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

// A printer that acknowledged every byte of the label and then reset the connection before the
// status request went out: the label may be on the box, so the failure is of the closing step
// (not confirmed), never "not sent". The request waits here until the reset has arrived.
TEST_F(NetworkRoad, AResetAfterEveryByteWasAcknowledgedLeavesTheLabelUnconfirmed) {
  ShortTimeouts timeouts;
  const QByteArray rotulo("^XA^FO10,10^FDCaixa 000001234007^FS^XZ\r\n");
  startSink(labelsink::LabelSink::Mode::Drop, rotulo.size());
  for (const bool comStatus : {true, false}) {
    const int antes = sink->refusedCount();
    std::unique_ptr<print::Device> device = print::portDevice(port());
    device->open();
    device->write(rotulo);
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sink->refusedCount() == antes && std::chrono::steady_clock::now() < prazo)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(sink->refusedCount(), antes + 1) << "the printer did not reset the connection";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the reset reaches the sender
    try {
      if (comStatus)
        device->query(print::HostStatusRequest, print::hostStatusComplete);
      else
        device->close();
      ADD_FAILURE() << "a reset connection reported no failure";
    } catch (const print::DeviceError& e) {
      EXPECT_EQ(e.step(), print::DeviceStep::Close) << comStatus << " " << e.detail().toStdString();
    }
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

// ---- Confirmation by the printer's host status (~HS)

// What the transport reports for a small ZPL label, by what the printer does.
struct CasoConfirmacao {
  const char* nome;
  labelsink::LabelSink::Mode modo;
  qint64 dropAfter;        // Drop: -1 = right after the label (the status request is not answered)
  bool semPapel, cabecaAberta, pausa;
  print::Delivery esperado;
  const char* mensagem;    // the operator's message, empty when none
};

class Confirmacao : public NetworkRoad, public ::testing::WithParamInterface<CasoConfirmacao> {};

TEST_P(Confirmacao, TheLabelCountsAsSentOnlyWhenThePrinterConfirmsIt) {
  const CasoConfirmacao& c = GetParam();
  ShortTimeouts timeouts;
  const QByteArray rotulo("^XA^FO10,10^FDCaixa 000001234007^FS^XZ");
  const QString arquivo = printFile(rotulo + "\r\n");
  const qint64 enviados = rotulo.size() + 2 + print::HostStatusRequest.size();
  startSink(c.modo, c.dropAfter < 0 ? enviados : c.dropAfter);
  sink->setFaults(c.semPapel, c.cabecaAberta, c.pausa);

  QStringList mostradas;
  print::DeliveryReport relatorio;
  const bool falhou = EnviaArquivoPorta(arquivo, port(), [&](const QString& t, int) { mostradas << t; }, &relatorio);
  EXPECT_EQ(relatorio.delivery, c.esperado) << relatorio.detail.toStdString();
  EXPECT_EQ(falhou, c.esperado != print::Delivery::Sent);
  EXPECT_EQ(mostradas, QString::fromUtf8(c.mensagem).isEmpty() ? QStringList{} : QStringList{QString::fromUtf8(c.mensagem)});

  // The template road reports the same outcome through its error.
  startSink(c.modo, c.dropAfter < 0 ? enviados : c.dropAfter);
  sink->setFaults(c.semPapel, c.cabecaAberta, c.pausa);
  try {
    EnviaTextoPorta(QString::fromLatin1(rotulo), port());
    EXPECT_EQ(c.esperado, print::Delivery::Sent);
  } catch (const print::TransportError& e) {
    EXPECT_EQ(e.delivery(), c.esperado) << e.detail().toStdString();
    if (c.esperado != print::Delivery::NotSent) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Confirmacao,
    ::testing::Values(
        CasoConfirmacao{"Pronta", labelsink::LabelSink::Mode::Normal, 0, false, false, false, print::Delivery::Sent, ""},
        CasoConfirmacao{"SemPapel", labelsink::LabelSink::Mode::Normal, 0, true, false, false, print::Delivery::PrinterFault,
                        "A impressora informou: sem papel !"},
        CasoConfirmacao{"CabecaAberta", labelsink::LabelSink::Mode::Normal, 0, false, true, false, print::Delivery::PrinterFault,
                        "A impressora informou: cabeça de impressão aberta !"},
        CasoConfirmacao{"EmPausa", labelsink::LabelSink::Mode::Normal, 0, false, false, true, print::Delivery::PrinterFault,
                        "A impressora informou: em pausa !"},
        CasoConfirmacao{"SemPapelEmPausa", labelsink::LabelSink::Mode::Normal, 0, true, false, true, print::Delivery::PrinterFault,
                        "A impressora informou: sem papel, em pausa !"},
        // Accepts the connection and never reads: the label sits in its socket buffer.
        CasoConfirmacao{"NuncaLe", labelsink::LabelSink::Mode::Stall, 0, false, false, false, print::Delivery::Unknown,
                        "Problemas ao fechar a conexão com a impressora !"},
        // Took the whole label, then dropped the connection instead of answering.
        CasoConfirmacao{"CaiAoFechar", labelsink::LabelSink::Mode::Drop, -1, false, false, false, print::Delivery::Unknown,
                        "Problemas ao fechar a conexão com a impressora !"}),
    [](const ::testing::TestParamInfo<CasoConfirmacao>& i) { return std::string(i.param.nome); });

TEST_F(NetworkRoad, TheStatusRequestIsNotPartOfTheLabelAndOnlyFollowsZpl) {
  startSink();
  print::DeliveryReport relatorio;
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA^FDum^FS^XZ\r\n"), port(), {}, &relatorio));
  EXPECT_EQ(relatorio.delivery, print::Delivery::Sent);
  // Not ZPL (another printer language): nothing is asked.
  EXPECT_FALSE(EnviaArquivoPorta(printFile("N\r\nA50,0,0,1,1,1,N,\"Caixa\"\r\nP1\r\n"), port()));
  ASSERT_TRUE(sink->waitForJobs(2, std::chrono::seconds(10)));
  EXPECT_EQ(sink->jobs()[0].data, QByteArray("^XA^FDum^FS^XZ\r\n"));
  EXPECT_EQ(sink->statusRequests(), 1);
}

TEST_F(NetworkRoad, TheHostStatusRequestCanBeSwitchedOff) {
  ScopedEnv off{"SAIDA_PRINTING_ZPL_HOST_STATUS", "0"};
  startSink(labelsink::LabelSink::Mode::Normal);
  sink->setFaults(true, false, false);
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA^FDum^FS^XZ\r\n"), port()));
  EXPECT_EQ(sink->statusRequests(), 0);
}

// The answers label-sink gives, read back; malformed answers are no status.
TEST(HostStatus, ReadsTheFaultsOfTheThreeLines) {
  for (int bits = 0; bits < 8; ++bits) {
    const bool papel = bits & 1, cabeca = bits & 2, pausa = bits & 4;
    const auto s = print::parseHostStatus(labelsink::LabelSink::hostStatusAnswer(papel, cabeca, pausa));
    ASSERT_TRUE(s) << bits;
    EXPECT_EQ(s->paperOut, papel);
    EXPECT_EQ(s->headOpen, cabeca);
    EXPECT_EQ(s->paused, pausa);
    EXPECT_EQ(s->faults().isEmpty(), bits == 0);
  }
  const QByteArray boa = labelsink::LabelSink::hostStatusAnswer(false, false, false);
  EXPECT_TRUE(print::hostStatusComplete(boa));
  EXPECT_FALSE(print::hostStatusComplete(boa.left(boa.size() - 4)));
  EXPECT_FALSE(print::parseHostStatus(QByteArray("\x02" "030,X,0\x03\r\n\x02" "1\x03\r\n\x02" "2\x03\r\n")));
  EXPECT_FALSE(print::parseHostStatus(QByteArray("nada")));
}
