// The scale simulator against the station's own ports and decoders: what the simulator sends
// must read back as the weights of its script.
#include "weighing/balanca.h"
#include "weighing/decodificador_digitron.h"
#include "weighing/decodificador_libratek.h"
#include "weighing/decodificador_lider.h"
#include "weighing/decodificador_toledo.h"
#include "weighing/dispositivos.h"
#include "weighing/leitura_arquivo.h"
#include "weighing/rotina_balanca.h"
#include "weighing/texto_numerico.h"

#include "fake_fonte.h"
#include "port_map.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace weighing;

namespace {

QString simulatorPath() {
  const QString binary = qEnvironmentVariable("SAIDA_BINARY_DIR",
                                              QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
  return binary + QStringLiteral("/tools/scale-sim/scale-sim");
}

// A running simulator; its first output line names where it serves.
class Sim {
 public:
  explicit Sim(const QStringList& args) {
    process_.setProgram(simulatorPath());
    process_.setArguments(args);
    process_.start();
  }
  ~Sim() {
    process_.kill();
    process_.waitForFinished(2000);
  }
  bool started() { return process_.waitForStarted(5000); }
  // The text after "<kind> " on the announcement line.
  QString announced(const QString& kind) {
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(5000)) return {};
    const QString line = QString::fromLocal8Bit(process_.readLine()).trimmed();
    return line.startsWith(kind + ' ') ? line.mid(kind.size() + 1) : QString();
  }
  void write(const QByteArray& text) { process_.write(text); }
  QByteArray errors() { return process_.readAllStandardError(); }

 private:
  QProcess process_;
};

class ScaleSim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo(simulatorPath()).isExecutable())
        << "build the scale-sim target first: " << simulatorPath().toStdString();
  }

  // Opens the simulator's pseudo-terminal as COM9 the way the station opens its scale.
  bool openPort(const QString& path, const TParametrizacaoPeriferico& p) {
    map_.set(9, path);
    TParametrizacaoPeriferico r = p;
    r.Parametrizado = true;
    r.PortaComunicacao = "COM9";
    pacote_.setComPort(&porta_);
    pacote_.setIncludeStrings(true);
    pacote_.setStartString(caractere(r.CaracterInicio));
    pacote_.setStopString(caractere(r.CaracterFim));
    return AbrirPortaBalanca(&porta_, r);
  }

  // Runs the event loop until `done` says so (or the time is up), feeding it every packet.
  bool packetsUntil(const std::function<bool(const QString&)>& done, int timeoutMs = 5000) {
    bool finished = false;
    auto c = QObject::connect(&pacote_, &serial::ComDataPacket::packet,
                              [&](const QString& t) { finished = finished || done(t); });
    const bool ok = QTest::qWaitFor([&] { return finished; }, timeoutMs);
    QObject::disconnect(c);
    return ok;
  }

  weighing_test::PortMap map_;
  test_support::ScriptedPrompter prompter_;
  serial::ComPort porta_;
  serial::ComDataPacket pacote_;
};

TParametrizacaoPeriferico genericRecord() {
  TParametrizacaoPeriferico p;
  weighing_test::quadroGenerico(p);
  p.CaracterEstab = "E";
  p.UtilizaEstabilizacaoBalanca = 1;
  return p;
}

}  // namespace

TEST_F(ScaleSim, GenericScriptOnAPseudoTerminal) {
  Sim sim({"--model", "generic", "--period-ms", "20", "--script",
           "0 for 1s, 12.345 unstable for 1s, 12.345 stable for 10s"});
  ASSERT_TRUE(sim.started());
  const QString path = sim.announced("PTY");
  ASSERT_FALSE(path.isEmpty()) << sim.errors().toStdString();
  const TParametrizacaoPeriferico p = genericRecord();
  ASSERT_TRUE(openPort(path, p));
  TBalanca balanca;
  ConfigurarRotinaBalanca(balanca, p);
  QStringList seen;
  ASSERT_TRUE(packetsUntil([&](const QString& frame) {
    balanca.processarString(frame);
    const QString s = QString::number(balanca.Peso(), 'f', 3) + (balanca.PesoEstavel() ? " stable" : " unstable");
    if (seen.isEmpty() || seen.last() != s) seen << s;
    return s == "12.345 stable";
  }));
  // The zero phase may be over before the port opens on a busy machine; the rest comes in order.
  if (seen.size() == 3) {
    EXPECT_EQ(seen.first(), "0.000 stable");
  }
  EXPECT_EQ(seen.mid(seen.size() - 2), (QStringList{"12.345 unstable", "12.345 stable"}));
}

TEST_F(ScaleSim, ToledoOverTcpAssemblesAndDecodes) {
  Sim sim({"--model", "toledo", "--tcp", "127.0.0.1:0", "--period-ms", "20", "--script",
           "0 for 1500ms, 12.34 unstable for 1500ms, 12.34 stable for 10s"});
  ASSERT_TRUE(sim.started());
  const QString address = sim.announced("TCP");
  ASSERT_FALSE(address.isEmpty()) << sim.errors().toStdString();
  TParametrizacaoPeriferico p;
  p.balancaIP = address.section(':', 0, 0);
  p.balancaIpPorta = static_cast<qint16>(address.section(':', 1).toUShort());
  ClienteTcpBalanca cliente;
  AbrirPortaBalanca(&cliente, p);
  ASSERT_TRUE(VerificarConexaoBalancaIP(&cliente));

  TBalanca montagem;
  montagem.setCaracterInicioString(2);
  ConfiguracaoModelo c;
  c.comPerifericoSerial = true;
  c.caracterInicio = 2;
  c.caracterFim = 13;
  c.caracterOsc = "I";
  c.caracterEstab = "E";
  c.numeroDecimais = 2;
  DecodificadorToledo toledo(c);
  bool oscilou = false, estavel = false;
  auto conn = QObject::connect(&cliente, &ClienteTcpBalanca::dataReceived, [&](const QByteArray& d) {
    for (QString quadro = montagem.geraStringLeitura(QString::fromLatin1(d)); !quadro.isEmpty();
         quadro = montagem.geraStringLeitura(u"")) {
      for (const Leitura& l : toledo.decodificar(quadro)) {
        if (l.tipo == Leitura::Tipo::Oscilante && l.converte && std::abs(l.peso - 12.34) < 1e-9) oscilou = true;
        if (l.tipo == Leitura::Tipo::Estavel && l.candidata && std::abs(l.peso - 12.34) < 1e-9) estavel = oscilou;
      }
    }
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return estavel; }, 5000));
  QObject::disconnect(conn);
}

namespace {

struct ModelCase {
  const char* model;
  qint32 fim;
  int decimais;
  std::function<Leituras(const ConfiguracaoModelo&, const QString&)> decodificar;
};

Leituras lider(const ConfiguracaoModelo& c, const QString& t) { return DecodificadorLider(c).decodificar(t); }
Leituras libratek(const ConfiguracaoModelo& c, const QString& t) { return DecodificadorLibraTek(c).decodificar(t); }
Leituras digitron(const ConfiguracaoModelo& c, const QString& t) {
  ConfiguracaoModelo d = c;
  d.posicoesInicioEstab = 2;
  d.posicoesInicioPeso = 3;
  d.tamanhoString = 7;
  return DecodificadorDigitron(d).decodificar(t);
}

}  // namespace

TEST_F(ScaleSim, EveryModelsStableFrameReadsBack) {
  for (const ModelCase& m : {ModelCase{"lider", 3, 3, lider}, ModelCase{"libratek", 3, 3, libratek},
                             ModelCase{"digitron", 3, 2, digitron}}) {
    SCOPED_TRACE(m.model);
    Sim sim({"--model", m.model, "--period-ms", "20", "--script", "-3.5 for 200ms, 3.5 stable"});
    ASSERT_TRUE(sim.started());
    const QString path = sim.announced("PTY");
    ASSERT_FALSE(path.isEmpty());
    TParametrizacaoPeriferico p;
    p.CaracterInicio = 2;
    p.CaracterFim = m.fim;
    ASSERT_TRUE(openPort(path, p));
    ConfiguracaoModelo c;
    c.comPerifericoSerial = true;
    c.caracterInicio = 2;
    c.caracterFim = m.fim;
    c.caracterOsc = "I";
    c.caracterEstab = "E";
    c.numeroDecimais = m.decimais;
    EXPECT_TRUE(packetsUntil([&](const QString& t) {
      for (const Leitura& l : m.decodificar(c, t))
        if (l.tipo == Leitura::Tipo::Estavel && l.candidata && std::abs(l.peso - 3.5) < 1e-9) return true;
      return false;
    }));
    FecharDispositivo(&porta_);
  }
}

TEST_F(ScaleSim, OnDemandAnswersTheReadCommandOnly) {
  Sim sim({"--model", "generic", "--on-demand", "5", "--period-ms", "20", "--script", "4.2"});
  ASSERT_TRUE(sim.started());
  const QString path = sim.announced("PTY");
  ASSERT_TRUE(openPort(path, genericRecord()));
  int pacotes = 0;
  auto c = QObject::connect(&pacote_, &serial::ComDataPacket::packet, [&](const QString&) { ++pacotes; });
  QTest::qWait(200);
  EXPECT_EQ(pacotes, 0);
  porta_.write(QByteArray(1, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return pacotes == 1; }, 3000));
  QTest::qWait(200);
  EXPECT_EQ(pacotes, 1);
  QObject::disconnect(c);
}

TEST_F(ScaleSim, InteractiveWeightsFromStandardInput) {
  Sim sim({"--model", "generic", "--period-ms", "20"});
  ASSERT_TRUE(sim.started());
  const QString path = sim.announced("PTY");
  const TParametrizacaoPeriferico p = genericRecord();
  ASSERT_TRUE(openPort(path, p));
  sim.write("7.25 unstable\n");
  TBalanca balanca;
  ConfigurarRotinaBalanca(balanca, p);
  EXPECT_TRUE(packetsUntil([&](const QString& f) {
    balanca.processarString(f);
    return balanca.Peso() == 7.25 && !balanca.PesoEstavel();
  }));
  sim.write("not a weight\n");
  sim.write("8\n");
  EXPECT_TRUE(packetsUntil([&](const QString& f) {
    balanca.processarString(f);
    return balanca.Peso() == 8.0 && balanca.PesoEstavel();
  }));
  QTest::qWait(50);
  EXPECT_TRUE(sim.errors().contains("not a weight"));
}

TEST_F(ScaleSim, WritesTheWeightFileOfFileMode) {
  QTemporaryDir dir;
  const QString file = dir.filePath("peso.txt");
  for (const char* model : {"lider", "digitron", "toledo"}) {
    SCOPED_TRACE(model);
    QFile::remove(file);
    Sim sim({"--model", model, "--file", file, "--period-ms", "20", "--script", "12.5"});
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(sim.announced("FILE"), file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 3000));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString linha = QString::fromLatin1(f.readLine());
    while (linha.endsWith('\n') || linha.endsWith('\r')) linha.chop(1);
    const LeituraArquivo l = decodificarLinhaArquivo(QString::fromLatin1(model).toUpper(), linha, u"D");
    EXPECT_EQ(l.situacao, LeituraArquivo::Situacao::Peso) << linha.toStdString();
    EXPECT_DOUBLE_EQ(l.peso, 12.5);
  }
}

TEST_F(ScaleSim, RefusesBadScriptsWithAMessage) {
  QProcess p;
  p.start(simulatorPath(), {"--script", "0, 12.345 for 1s"});
  ASSERT_TRUE(p.waitForFinished(5000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().contains("only the last step may go without a duration"));
}
