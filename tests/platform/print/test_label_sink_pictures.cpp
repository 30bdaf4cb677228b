// label-sink's pictures: a PNG beside each ZPL label it stores, drawn with the graphics uploaded
// in earlier jobs, read back with a bar-code decoder; none for data that is not ZPL, and none
// when the pictures are turned off (also in the program, with --no-pictures).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "label_sink.h"
#include "print_test_support.h"
#include "support/leitor_codigos.h"

using namespace std::chrono_literals;
using test_support::lerCodigos;
using test_support::textosDoFormato;

namespace {

void envia(quint16 porta, const QByteArray& dados) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), porta);
  ASSERT_TRUE(s.waitForConnected(5000));
  s.write(dados);
  ASSERT_TRUE(s.waitForBytesWritten(5000));
  s.disconnectFromHost();
  if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(5000);
}

QStringList pngs(const QString& pasta) { return QDir(pasta).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name); }

TEST(LabelSinkPictures, UmaImagemAoLadoDeCadaEtiquetaZplComOsGraficosCarregadosAntes) {
  QTemporaryDir dir;
  labelsink::LabelSink::Options o;
  o.dir = dir.path();
  o.tcp = true;
  o.pictures = true;
  labelsink::LabelSink sink(o);
  sink.start();
  // A graphics upload (no label), then a job of two labels that recall the graphic, then data
  // that is not ZPL.
  envia(sink.tcpPort(), "~DGR:LOGO.GRF,2,1,81FF");
  ASSERT_TRUE(sink.waitForJobs(1, 10s));
  envia(sink.tcpPort(), "^XA^PW400^LL300^FO10,10^XGR:LOGO.GRF,4,4^FS^FO10,60^BY2^BCN,80,Y,N,N^FD000000001007^FS^XZ"
                        "^XA^PW400^LL200^FO10,10^BY2^BCN,80,Y,N,N^FD000000001008^FS^XZ");
  ASSERT_TRUE(sink.waitForJobs(2, 10s));
  envia(sink.tcpPort(), "N\r\nA50,0,0,1,1,1,N,\"Caixa\"\r\nP1\r\n");
  ASSERT_TRUE(sink.waitForJobs(3, 10s));
  const auto jobs = sink.jobs();

  EXPECT_TRUE(jobs[0].pictures.isEmpty());
  EXPECT_TRUE(jobs[0].pictureNotes.isEmpty()) << jobs[0].pictureNotes.join(QLatin1Char('\n')).toStdString();

  ASSERT_EQ(jobs[1].pictures.size(), 2);
  const QString base = jobs[1].path.chopped(4);
  EXPECT_EQ(jobs[1].pictures, (QStringList{base + QStringLiteral(".png"), base + QStringLiteral("-2.png")}));
  const QImage primeira(jobs[1].pictures[0]);
  const QImage segunda(jobs[1].pictures[1]);
  ASSERT_EQ(primeira.size(), QSize(400, 300));
  EXPECT_EQ(textosDoFormato(lerCodigos(primeira), QStringLiteral("Code128")), std::vector<QString>{QStringLiteral("000000001007")});
  EXPECT_EQ(textosDoFormato(lerCodigos(segunda), QStringLiteral("Code128")), std::vector<QString>{QStringLiteral("000000001008")});
  // The logo of the first job: its first row 10000001 magnified 4 times.
  EXPECT_LT(qGray(primeira.pixel(11, 11)), 128);
  EXPECT_GT(qGray(primeira.pixel(15, 11)), 128);
  EXPECT_LT(qGray(primeira.pixel(39, 11)), 128);
  EXPECT_TRUE(labelsink::summaryLine(jobs[1]).endsWith(QFileInfo(jobs[1].pictures[1]).fileName()));

  EXPECT_TRUE(jobs[2].pictures.isEmpty());
  EXPECT_EQ(pngs(dir.path()).size(), 2);

  // Turned off: the job is stored without a picture.
  sink.setPictures(false);
  envia(sink.tcpPort(), "^XA^FO10,10^GB50,50,5^FS^XZ");
  ASSERT_TRUE(sink.waitForJobs(4, 10s));
  EXPECT_TRUE(sink.jobs()[3].pictures.isEmpty());
  EXPECT_EQ(pngs(dir.path()).size(), 2);
}

TEST(LabelSinkPictures, EtiquetaMalFormadaEArmazenadaSemImagemComOMotivo) {
  QTemporaryDir dir;
  labelsink::LabelSink::Options o;
  o.dir = dir.path();
  o.tcp = true;
  o.pictures = true;
  labelsink::LabelSink sink(o);
  sink.start();
  envia(sink.tcpPort(), "^XA^FO10,10^GB50,50,5^FS");
  ASSERT_TRUE(sink.waitForJobs(1, 10s));
  const auto job = sink.jobs().front();
  EXPECT_EQ(printtest::readFile(job.path), QByteArray("^XA^FO10,10^GB50,50,5^FS"));
  EXPECT_TRUE(job.pictures.isEmpty());
  ASSERT_EQ(job.pictureNotes.size(), 1);
  EXPECT_EQ(job.pictureNotes[0], QStringLiteral("no picture: ^XA (line 1, column 1): the format has no ^XZ"));
}

TEST(LabelSinkPictures, OProgramaSemImagensComNoPictures) {
  const QString programa = printtest::labelSinkProgram();
  if (!QFileInfo(programa).isExecutable()) GTEST_SKIP() << "label-sink not built at " << programa.toStdString();
  for (const bool semImagens : {false, true}) {
    QTemporaryDir dir;
    const quint16 porta = printtest::freePort();
    QStringList args{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(porta), QStringLiteral("--dir"), dir.path(),
                     QStringLiteral("--expect"), QStringLiteral("1"), QStringLiteral("--timeout"), QStringLiteral("20")};
    if (semImagens) args << QStringLiteral("--no-pictures");
    QProcess p;
    p.start(programa, args);
    ASSERT_TRUE(p.waitForStarted());
    QByteArray err;
    for (int i = 0; i < 100 && !err.contains("listening"); ++i) {
      p.waitForReadyRead(100);
      err += p.readAllStandardError();
    }
    envia(porta, "^XA^PW300^LL200^FO10,10^BY2^BCN,80,Y,N,N^FD000000001007^FS^B7N^FDx^FS^XZ");
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0);
    err += p.readAllStandardError();
    EXPECT_EQ(pngs(dir.path()).size(), semImagens ? 0 : 1);
    // What the picture does not show goes to standard error.
    EXPECT_EQ(err.contains("label-sink: job 1: ^B7 (line 1, column"), !semImagens) << err.toStdString();
  }
}

}  // namespace
