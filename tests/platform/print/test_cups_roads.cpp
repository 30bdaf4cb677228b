// The printer roads through CUPS: printer text device ("TSPRN"/"PRN"), RAW documents
// ("GENERIC") and spooler jobs, against a real scheduler with file-backed queues.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <map>

#include <cups/cups.h>

#include "cups_server.h"
#include "label_sink.h"
#include "platform/print/cups_printer.h"
#include "platform/print/transport.h"
#include "print_test_prompter.h"
#include "print_test_support.h"

using namespace printtest;
using namespace std::chrono_literals;
using print::EnviaArquivoPorta;
using print::EnviaArquivoSpooler;
using print::EnviaTextoImpressoraRaw;
using print::EnviaTextoPorta;

namespace {

const QString kLabel = QStringLiteral("Zebra_ZT230");           // the default destination
const QString kGeneric = QStringLiteral("Generic_Text_Only");
const QString kLaser = QStringLiteral("Office_Laser");
const QString kBackup = QStringLiteral("Zebra_Generic_Backup");  // also contains "GENERIC", later in the list

const QString kPrinterNotFound = QStringLiteral(
    "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use impressão diretamente "
    "para porta da Impressora selecionando por exemplo a porta \"LPT1\"!");

// The print file of the examples: three lines with accents in the ANSI code page.
const QByteArray kPrintFile("^XA\r\n^FO50,50^FDLingui\xe7" "a^FS\r\n^XZ\r\n");
const QByteArray kJoinedAnsi("^XA^FO50,50^FDLingui\xe7" "a^FS^XZ");
const QByteArray kJoinedUtf8 = QStringLiteral("^XA^FO50,50^FDLinguiça^FS^XZ").toUtf8();

class CupsRoads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (CupsServer::schedulerProgram().isEmpty()) return;
    server = new CupsServer;
    const QString error = server->start();
    if (!error.isEmpty()) {
      startError = new QString(error);
      return;
    }
    for (const QString& q : {kLabel, kGeneric, kLaser, kBackup}) {
      const QString e = server->addQueue(q, q == kLabel);
      if (!e.isEmpty()) {
        startError = new QString(e);
        return;
      }
    }
  }
  static void TearDownTestSuite() {
    delete server;  // stops the scheduler
    server = nullptr;
    delete startError;
    startError = nullptr;
  }

  void SetUp() override {
    if (CupsServer::schedulerProgram().isEmpty()) GTEST_SKIP() << "cupsd is not installed: the spooler roads are not tested";
    ASSERT_EQ(startError, nullptr) << startError->toStdString();
    print::setCurrentPrinter(QString());
    // The scheduler serves the whole suite: count only the jobs of this test.
    for (const QString& q : {kLabel, kGeneric, kLaser, kBackup}) {
      for (int i = 0; i < 200 && server->activeJobs(q) > 0; ++i) QThread::msleep(50);
      baseline[q] = server->jobs(q).size();
    }
  }

  QString printFile(const QByteArray& content = kPrintFile) {
    const QString p = dir.filePath(QStringLiteral("label.prn"));
    writeFile(p, content);
    return p;
  }
  // The jobs this test sent to a queue, once `count` of them arrived (fewer on time-out).
  std::vector<QByteArray> jobsOf(const QString& queue, int count) {
    auto all = server->waitForJobs(queue, static_cast<int>(baseline[queue]) + count);
    return {all.begin() + static_cast<std::ptrdiff_t>(baseline[queue]), all.end()};
  }
  // Jobs are processed as they come: a queue that got nothing after a later job landed on
  // another queue got nothing at all.
  void expectNoJobs(const QString& queue) { EXPECT_EQ(server->jobs(queue).size(), baseline[queue]) << queue.toStdString(); }

  static CupsServer* server;
  static QString* startError;
  QTemporaryDir dir;
  PrintTestPrompter prompter;
  std::map<QString, std::size_t> baseline;
};

CupsServer* CupsRoads::server = nullptr;
QString* CupsRoads::startError = nullptr;

TEST_F(CupsRoads, ThePrinterListIsTheServers) {
  EXPECT_EQ(print::printerNames(), QStringList({kGeneric, kLaser, kBackup, kLabel}));
  EXPECT_EQ(print::currentPrinter(), kLabel);
}

// The spooler road sends the print file unchanged: its three lines are kept.
TEST_F(CupsRoads, SpoolerJobKeepsTheLinesOfThePrintFile) {
  EXPECT_EQ(EnviaArquivoSpooler(printFile(), kLaser), 0);
  const auto jobs = jobsOf(kLaser, 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log().toStdString();
  EXPECT_EQ(jobs[0], kPrintFile);
}

TEST_F(CupsRoads, SpoolerWithoutPrinterNameUsesTheCurrentPrinter) {
  EXPECT_EQ(EnviaArquivoSpooler(printFile()), 0);
  const auto jobs = jobsOf(kLabel, 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log().toStdString();
  EXPECT_EQ(jobs[0], kPrintFile);
}

TEST_F(CupsRoads, SpoolerToAMissingPrinterIsReported) {
  prompter.expectStandard(kPrinterNotFound, 9);
  EXPECT_EQ(EnviaArquivoSpooler(printFile(), QStringLiteral("Nao_Existe")), IPP_STATUS_ERROR_NOT_FOUND);
}

TEST_F(CupsRoads, SpoolerToAPrinterRefusingJobsIsReported) {
  ASSERT_EQ(server->runTool(QStringLiteral("cupsreject"), {kLaser}), QString());
  prompter.expectStandard(
      QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => %1")
          .arg(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS),
      9);
  EXPECT_EQ(EnviaArquivoSpooler(printFile(), kLaser), IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
  ASSERT_EQ(server->runTool(QStringLiteral("cupsaccept"), {kLaser}), QString());
}

// A print file that cannot be read: reported with the system's code, and the job that was
// already created does not stay behind in the queue.
TEST_F(CupsRoads, SpoolerWithAnUnreadableFileLeavesNoJob) {
  const QString missing = dir.filePath(QStringLiteral("missing.prn"));
  prompter.expectStandard(
      QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo Técnico do Erro => %1").arg(ENOENT), 9);
  EXPECT_EQ(EnviaArquivoSpooler(missing, kLaser), ENOENT);
  EXPECT_EQ(server->activeJobs(kLaser), 0);
}

// "generic" in any case takes the RAW road: the first printer whose name contains it receives
// the joined text in UTF-8 and stays the current printer for what follows.
TEST_F(CupsRoads, GenericInAnyCaseTakesTheRawRoadAndBecomesCurrent) {
  EXPECT_FALSE(EnviaArquivoPorta(printFile(), QStringLiteral("generic")));
  auto generic = jobsOf(kGeneric, 1);
  ASSERT_EQ(generic.size(), 1u) << server->log().toStdString();
  EXPECT_EQ(generic[0], kJoinedUtf8);
  EXPECT_EQ(print::currentPrinter(), kGeneric);

  // The printer text device now prints on the generic printer, not on the default one.
  EXPECT_FALSE(EnviaArquivoPorta(printFile(), QStringLiteral("TSPRN")));
  generic = jobsOf(kGeneric, 2);
  ASSERT_EQ(generic.size(), 2u);
  EXPECT_EQ(generic[1], kJoinedAnsi + "\r\n");
  expectNoJobs(kLabel);
  expectNoJobs(kBackup);
}

// "TSPRN" and "PRN" print files through the printer text device: the current printer.
TEST_F(CupsRoads, TsprnAndPrnPrintFilesOnTheCurrentPrinter) {
  EXPECT_FALSE(EnviaArquivoPorta(printFile(), QStringLiteral("TSPRN")));
  EXPECT_FALSE(EnviaArquivoPorta(printFile(), QStringLiteral("PRN")));
  const auto jobs = jobsOf(kLabel, 2);
  ASSERT_EQ(jobs.size(), 2u) << server->log().toStdString();
  EXPECT_EQ(jobs[0], kJoinedAnsi + "\r\n");
  EXPECT_EQ(jobs[1], kJoinedAnsi + "\r\n");
}

// With "PRN" a template text goes to the device PRN (LPT1), while "TSPRN" is the printer.
TEST_F(CupsRoads, TemplateTextWithPrnGoesToTheDeviceAndWithTsprnToThePrinter) {
  const QString lpt1 = dir.filePath(QStringLiteral("lp0"));
  writeFile(lpt1, {});
  ScopedEnv map("SAIDA_PORTS_LPT1", lpt1.toLocal8Bit());
  EnviaTextoPorta(QStringLiteral("^XA^FDSuíno^FS^XZ"), QStringLiteral("PRN"));
  EXPECT_EQ(readFile(lpt1), QStringLiteral("^XA^FDSuíno^FS^XZ\r\n").toUtf8());
  EnviaTextoPorta(QStringLiteral("^XA^FDSuíno^FS^XZ"), QStringLiteral("TSPRN"));
  const auto jobs = jobsOf(kLabel, 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log().toStdString();
  EXPECT_EQ(jobs[0], QStringLiteral("^XA^FDSuíno^FS^XZ\r\n").toUtf8());
}

TEST_F(CupsRoads, TemplateTextWithGenericGoesRawToTheGenericPrinter) {
  EnviaTextoPorta(QStringLiteral("^XA^FDSuíno^FS^XZ"), QStringLiteral("GeNeRiC"));
  const auto jobs = jobsOf(kGeneric, 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log().toStdString();
  EXPECT_EQ(jobs[0], QStringLiteral("^XA^FDSuíno^FS^XZ").toUtf8());
  EXPECT_EQ(print::currentPrinter(), kGeneric);
}

// No printer name contains the part: the current printer stays and receives the document.
TEST_F(CupsRoads, RawDocumentWithoutMatchGoesToTheCurrentPrinter) {
  EXPECT_TRUE(EnviaTextoImpressoraRaw(QStringLiteral("Datamax"), QStringLiteral("^XA^XZ")));
  const auto jobs = jobsOf(kLabel, 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log().toStdString();
  EXPECT_EQ(jobs[0], QByteArray("^XA^XZ"));
  EXPECT_EQ(print::currentPrinter(), kLabel);
}

// A current printer that disappeared: the text device cannot be opened.
TEST_F(CupsRoads, CurrentPrinterRemovedIsAFailure) {
  print::setCurrentPrinter(QStringLiteral("Removed_Printer"));
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta TSPRN da impressora !"), 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile(), QStringLiteral("TSPRN")));
  EXPECT_THROW(EnviaTextoPorta(QStringLiteral("^XA^XZ"), QStringLiteral("TSPRN")), print::TransportError);
  EXPECT_FALSE(EnviaTextoImpressoraRaw(QStringLiteral("Datamax"), QStringLiteral("^XA^XZ")));
}

// ---------------------------------------------------------------------------------------------
// Without a reachable scheduler every CUPS road fails, within the timeouts, and says so.

class CupsUnreachable : public ::testing::Test {
 protected:
  void point(const QString& address) {
    env = std::make_unique<ScopedEnv>("CUPS_SERVER", address.toLatin1());
    cupsSetServer(nullptr);
    print::setCurrentPrinter(QString());
  }
  void TearDown() override {
    env.reset();
    cupsSetServer(nullptr);
  }
  QString printFile() {
    const QString p = dir.filePath(QStringLiteral("label.prn"));
    writeFile(p, kPrintFile);
    return p;
  }

  ShortTimeouts timeouts;
  std::unique_ptr<ScopedEnv> env;
  QTemporaryDir dir;
  PrintTestPrompter prompter;
};

TEST_F(CupsUnreachable, SchedulerDownFailsEveryRoad) {
  point(QStringLiteral("127.0.0.1:%1").arg(freePort()));
  EXPECT_FALSE(EnviaTextoImpressoraRaw(QStringLiteral("Generic"), QStringLiteral("^XA^XZ")));
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta GENERIC da impressora !"), 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile(), QStringLiteral("GENERIC")));
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta TSPRN da impressora !"), 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile(), QStringLiteral("TSPRN")));
  prompter.expectStandard(kPrinterNotFound, 9);
  EXPECT_NE(EnviaArquivoSpooler(printFile()), 0);
  EXPECT_THROW(EnviaTextoPorta(QStringLiteral("^XA^XZ"), QStringLiteral("generic")), print::TransportError);
}

// A scheduler that accepts the connection and never answers: the request gives up.
TEST_F(CupsUnreachable, SilentSchedulerTimesOut) {
  labelsink::LabelSink::Options options;
  options.dir = dir.filePath(QStringLiteral("jobs"));
  options.tcp = true;
  options.mode = labelsink::LabelSink::Mode::Stall;
  labelsink::LabelSink silent(options);
  silent.start();
  point(QStringLiteral("127.0.0.1:%1").arg(silent.tcpPort()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(EnviaTextoImpressoraRaw(QStringLiteral("Generic"), QStringLiteral("^XA^XZ")));
  prompter.expectStandard(kPrinterNotFound, 9);
  EXPECT_NE(EnviaArquivoSpooler(printFile()), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "requests must give up";
}

}  // namespace
