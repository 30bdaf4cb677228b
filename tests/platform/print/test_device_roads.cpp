// The device road of the printer transport: device names, paths and FIFOs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "label_sink.h"
#include "platform/print/transport.h"
#include "print_test_prompter.h"
#include "print_test_support.h"

using namespace printtest;
using print::EnviaArquivoPorta;
using print::EnviaTextoPorta;

namespace {

const QString kOpenLpt2 = QStringLiteral("Problemas ao abrir a porta LPT2 da impressora !");
const QString kSendFailed = QStringLiteral("Problemas ao enviar dados para a impressora !");

class DeviceRoad : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  QString printFile(const QByteArray& content) {
    const QString p = path(QStringLiteral("label.prn"));
    writeFile(p, content);
    return p;
  }
  // One print line of 1 MiB: large enough to fill any pipe or socket buffer.
  QString bigPrintFile(qsizetype bytes) {
    QByteArray line(bytes, 'Z');
    return printFile("^XA^FD" + line + "^FS^XZ\r\n");
  }

  QTemporaryDir dir;
  PrintTestPrompter prompter;
};

struct LineEndCase {
  const char* name;
  QByteArray file;
};

class ThreeLineFile : public DeviceRoad, public ::testing::WithParamInterface<LineEndCase> {};

// Whatever the line ends of the print file, the device receives its lines joined, in the ANSI
// code page, followed by one CR LF.
TEST_P(ThreeLineFile, ArrivesAsOneLineWithCrLf) {
  const QString device = path(QStringLiteral("device.out"));
  EXPECT_FALSE(EnviaArquivoPorta(printFile(GetParam().file), device));
  EXPECT_EQ(readFile(device), QByteArray("^XA^FO50,50^FDLingui\xe7" "a Su\xedna 12,5 kg^FS^XZ\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, ThreeLineFile,
    ::testing::Values(LineEndCase{"CrLf", "^XA\r\n^FO50,50^FDLingui\xe7" "a Su\xedna 12,5 kg^FS\r\n^XZ\r\n"},
                      LineEndCase{"Lf", "^XA\n^FO50,50^FDLingui\xe7" "a Su\xedna 12,5 kg^FS\n^XZ\n"},
                      LineEndCase{"Cr", "^XA\r^FO50,50^FDLingui\xe7" "a Su\xedna 12,5 kg^FS\r^XZ\r"},
                      LineEndCase{"NoFinalLineEnd", "^XA\r\n^FO50,50^FDLingui\xe7" "a Su\xedna 12,5 kg^FS\r\n^XZ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceRoad, AnExistingFileIsReplaced) {
  const QString device = path(QStringLiteral("device.out"));
  writeFile(device, QByteArray(500, 'x'));
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), device));
  EXPECT_EQ(readFile(device), QByteArray("^XA^XZ\r\n"));
}

// LPTn and COMn (in any case, as Windows names them) go to the device of the port map.
TEST_F(DeviceRoad, WindowsPortNamesUseThePortMap) {
  const QString lpt1 = path(QStringLiteral("lp0"));
  const QString com2 = path(QStringLiteral("ttyUSB1"));
  writeFile(lpt1, {});
  writeFile(com2, {});
  ScopedEnv mapLpt1("SAIDA_PORTS_LPT1", lpt1.toLocal8Bit());
  ScopedEnv mapCom2("SAIDA_PORTS_COM2", com2.toLocal8Bit());
  for (const char* port : {"LPT1", "lpt1", "LPT1:"}) {
    writeFile(lpt1, {});
    EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), QString::fromLatin1(port))) << port;
    EXPECT_EQ(readFile(lpt1), QByteArray("^XA^XZ\r\n")) << port;
  }
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), QStringLiteral("COM2")));
  EXPECT_EQ(readFile(com2), QByteArray("^XA^XZ\r\n"));
}

// A port whose device is missing fails: it is never created as a file.
TEST_F(DeviceRoad, MissingDeviceFailsAndIsNotCreated) {
  const QString lpt2 = path(QStringLiteral("lp1"));
  ScopedEnv map("SAIDA_PORTS_LPT2", lpt2.toLocal8Bit());
  prompter.expectStandard(kOpenLpt2, 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), QStringLiteral("LPT2")));
  EXPECT_FALSE(QFileInfo::exists(lpt2));
}

// Only "TSPRN" itself is the printer text device; "tsprn" is a file of that name.
TEST_F(DeviceRoad, TsprnInLowerCaseIsAFileInTheCurrentFolder) {
  ScopedCurrentDir cwd(dir.path());
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), QStringLiteral("tsprn")));
  EXPECT_EQ(readFile(path(QStringLiteral("tsprn"))), QByteArray("^XA^XZ\r\n"));
}

TEST_F(DeviceRoad, MissingPrintFileFailsWithoutMessage) {
  const QString device = path(QStringLiteral("device.out"));
  EXPECT_TRUE(EnviaArquivoPorta(path(QStringLiteral("missing.prn")), device));
  EXPECT_TRUE(EnviaArquivoPorta(QString(), device));
  EXPECT_FALSE(QFileInfo::exists(device));
}

TEST_F(DeviceRoad, EmptyPrintFileSendsNothing) {
  const QString device = path(QStringLiteral("device.out"));
  EXPECT_FALSE(EnviaArquivoPorta(printFile({}), device));
  EXPECT_FALSE(EnviaArquivoPorta(printFile("\r\n\r\n"), device));
  EXPECT_FALSE(QFileInfo::exists(device));
}

TEST_F(DeviceRoad, PrintFileThatCannotBeOpenedIsReported) {
  const QString folder = path(QStringLiteral("folder.prn"));
  QDir().mkpath(folder);
  prompter.expectStandard(QStringLiteral("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(folder), 20);
  EXPECT_TRUE(EnviaArquivoPorta(folder, path(QStringLiteral("device.out"))));
}

TEST_F(DeviceRoad, PortThatCannotBeOpenedIsReported) {
  const QString port = path(QStringLiteral("no-such-folder/device.out"));
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(port), 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), port));
}

TEST_F(DeviceRoad, SharedWindowsPrinterPathIsRefusedClearly) {
  const QString port = QStringLiteral("\\\\EXPEDICAO\\ZEBRA");
  ScopedCurrentDir cwd(dir.path());
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(port), 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), port));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("ZEBRA")).isEmpty());
}

// A device nobody reads (a printer that is off): the port cannot be opened.
TEST_F(DeviceRoad, DeviceWithoutReaderIsAPrinterDown) {
  const QString fifo = path(QStringLiteral("lp0"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  prompter.expectStandard(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(fifo), 20);
  EXPECT_TRUE(EnviaArquivoPorta(printFile("^XA\n^XZ\n"), fifo));
}

// A device that stops taking data: the write gives up after the write timeout.
TEST_F(DeviceRoad, StalledDeviceTimesOut) {
  ShortTimeouts timeouts;
  const QString fifo = path(QStringLiteral("lp0"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  prompter.expectStandard(kSendFailed, 20);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(EnviaArquivoPorta(bigPrintFile(1 << 20), fifo));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the write must give up";
  ::close(reader);
}

// The device goes away in the middle of a label: failure, and the process survives (no SIGPIPE).
TEST_F(DeviceRoad, DeviceGoneMidWriteIsAFailure) {
  ShortTimeouts timeouts;
  labelsink::LabelSink::Options options;
  options.dir = path(QStringLiteral("jobs"));
  options.fifoPath = path(QStringLiteral("lp0"));
  options.mode = labelsink::LabelSink::Mode::Drop;
  options.dropAfter = 4096;
  labelsink::LabelSink sink(options);
  sink.start();
  prompter.expectStandard(kSendFailed, 20);
  EXPECT_TRUE(EnviaArquivoPorta(bigPrintFile(1 << 20), options.fifoPath));
  EXPECT_EQ(sink.jobCount(), 0);
}

TEST_F(DeviceRoad, LabelReachesADeviceReader) {
  labelsink::LabelSink::Options options;
  options.dir = path(QStringLiteral("jobs"));
  options.fifoPath = path(QStringLiteral("lp0"));
  labelsink::LabelSink sink(options);
  sink.start();
  EXPECT_FALSE(EnviaArquivoPorta(printFile("^XA\r\n^FDCaixa 1^FS\r\n^XZ\r\n"), options.fifoPath));
  ASSERT_TRUE(sink.waitForJobs(1, std::chrono::seconds(10)));
  EXPECT_EQ(sink.jobs().front().data, QByteArray("^XA^FDCaixa 1^FS^XZ\r\n"));
}

// ---------------------------------------------------------------------------------------------
// Template texts: UTF-8 followed by a line end, errors raised.

class TextToDevice : public DeviceRoad {};

TEST_F(TextToDevice, TextIsWrittenInUtf8WithALineEnd) {
  const QString device = path(QStringLiteral("device.out"));
  EnviaTextoPorta(QStringLiteral("^XA^FDLinguiça Suína^FS^XZ"), device, true);
  EXPECT_EQ(readFile(device), QStringLiteral("^XA^FDLinguiça Suína^FS^XZ\r\n").toUtf8());
}

TEST_F(TextToDevice, BlankTextIsNotSent) {
  const QString device = path(QStringLiteral("device.out"));
  EnviaTextoPorta(QStringLiteral("  \r\n\t"), device);
  EnviaTextoPorta(QString(), QStringLiteral("LPT9"));
  EXPECT_FALSE(QFileInfo::exists(device));
}

// "PRN" is a device name for texts (the DOS alias of LPT1), not the printer text device.
TEST_F(TextToDevice, PrnIsTheDeviceOfLpt1) {
  const QString lpt1 = path(QStringLiteral("lp0"));
  writeFile(lpt1, {});
  ScopedEnv map("SAIDA_PORTS_LPT1", lpt1.toLocal8Bit());
  EnviaTextoPorta(QStringLiteral("^XA^XZ"), QStringLiteral("PRN"));
  EXPECT_EQ(readFile(lpt1), QByteArray("^XA^XZ\r\n"));
}

TEST_F(TextToDevice, FailureRaisesTheOperatorText) {
  ShortTimeouts timeouts;
  ScopedEnv map("SAIDA_PORTS_LPT2", path(QStringLiteral("lp1")).toLocal8Bit());
  try {
    EnviaTextoPorta(QStringLiteral("^XA^XZ"), QStringLiteral("LPT2"));
    FAIL() << "no error raised";
  } catch (const print::TransportError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Problemas ao abrir conexão com a porta LPT2 da impressora !"));
    EXPECT_TRUE(e.detail().contains(QStringLiteral("lp1"))) << e.detail().toStdString();
  }
}

TEST_F(TextToDevice, StalledDeviceRaisesAfterTheTimeout) {
  ShortTimeouts timeouts;
  const QString fifo = path(QStringLiteral("lp0"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_THROW(EnviaTextoPorta(QString(1 << 20, QLatin1Char('Z')), fifo), print::TransportError);
  ::close(reader);
}

}  // namespace
