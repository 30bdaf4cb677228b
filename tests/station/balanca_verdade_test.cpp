// The weight on screen is the scale's weight now, through the screen, its keys and the network
// scale: a stable zero arms the next box also on a scale that sends only stable frames, silence
// and line noise take the weight away, a box waits for the label of the one before, a window
// open during readings leaves no stale weight, and the automatic-weighing setting is applied.
#include "estacao_fixture.h"
#include "host/error_form.h"
#include "station/tela/captura_peso.h"
#include "station/widgets_estacao.h"
#include "weighing/cliente_tcp_balanca.h"
#include "weighing/conexao_balanca.h"
#include "support/modal_script.h"
#include "support/pty_pair.h"
#include "support/nome_caso.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

using namespace station_test;

namespace {

// A starter whose jobs stay "running" until the test says the label is out.
class IniciadorComImpressora : public IniciadorGravador {
 public:
  bool emAndamento = false;
  void CriarEtq(const labels::TEtiqueta& etiqueta, bool internas) override {
    IniciadorGravador::CriarEtq(etiqueta, internas);
    emAndamento = true;
  }
  bool jobsEmAndamento() override { return emAndamento; }
};

class BalancaVerdade : public EstacaoFixture {
 protected:
  ~BalancaVerdade() override {
    // A starter of the test's own goes before the screen that uses it.
    if (tela) tela->close();
    tela.reset();
    iniciadorDaTela = &iniciador;
  }
  // The model decoder of the Toledo scale in place of the generic routine (the same frames).
  void balancaToledo() {
    for (auto& [id, r] : fonte->registros) r.TipoRotinaBalanca = QStringLiteral("M");
  }
  // Product 2002 on the offal line, after F1; the lot does not validate the limits.
  void produtoNaBalanca(bool automatica) {
    embalagem2002();   // tare 0.850
    sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_LOTE SET VALIDA_PESO = 0"));
    abrir(102);
    iniciarProducao();
    entrarProduto(QStringLiteral("2002"));
    ASSERT_TRUE(tela->produtoCarregado());
    tela->CheckBox2->setChecked(automatica);
  }
  std::vector<double> liquidosGravados() {
    std::vector<double> r;
    for (const labels::TEtiqueta& e : iniciador.etiquetas) r.push_back(static_cast<double>(e.pesoLiquido));
    return r;
  }
  // Frames sent while the screen may be busy: they reach the connection meanwhile.
  void enviarSemEsperar(double kg, bool estavel) {
    ASSERT_TRUE(balanca.enviar(kg, estavel));
    aguardar([] { return false; }, 100);
  }
};

TEST_F(BalancaVerdade, BalancaSoDeQuadrosEstaveisDaUmaCaixaPorCiclo) {
  produtoNaBalanca(true);
  if (HasFatalFailure()) return;
  // A scale set to transmit on stability: 0 stable, 18.7 stable, over and over.
  for (int ciclo = 0; ciclo < 3; ++ciclo) {
    pesar(0, true);
    for (int i = 0; i < 3; ++i) pesar(18.7, true);
  }
  ASSERT_EQ(iniciador.etiquetas.size(), 3u) << "a stable zero did not arm the next box";
  for (double l : liquidosGravados()) EXPECT_NEAR(l, 18.7 - 0.85, 1e-6);
}

TEST_F(BalancaVerdade, BalancaQueCaiNaoDeixaPesoEVoltaSemF1) {
  produtoNaBalanca(false);
  if (HasFatalFailure()) return;
  tela->conexao().ssClientBalanca()->setEsperasReconexao(20, 200, 2000);
  pesoEstavel(18.45);
  ASSERT_TRUE(tela->BitBtn3->isEnabled());
  // The scale goes away: nothing shown before counts, whoever enables the key.
  balanca.cliente->abort();
  balanca.cliente = nullptr;
  ASSERT_TRUE(aguardar([&] { return !tela->StatusBalanca->ligada(); }));
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  EXPECT_FALSE(tela->LedConfirma->ligada());
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("0.000"));
  tela->BitBtn3->setEnabled(true);
  tecla(Qt::Key_F5);
  EXPECT_TRUE(iniciador.etiquetas.empty());
  // It comes back by itself: still no weight until its frames of the new connection.
  ASSERT_TRUE(aguardar([&] { return balanca.cliente != nullptr && tela->StatusBalanca->ligada(); }, 5000));
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("0.000"));
  tecla(Qt::Key_F5);
  EXPECT_TRUE(iniciador.etiquetas.empty());
  // A fresh stable reading of the scale: the box, without F1.
  pesar(18.45, true);
  ASSERT_TRUE(tela->BitBtn3->isEnabled());
  tecla(Qt::Key_F5);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_NEAR(liquidosGravados()[0], 18.45 - 0.85, 1e-6);
}

// Silence, or frames that are no readings: the lamp goes off within about a second, the weights
// go back to zero, the text beside the scale box says so, and F5 records nothing.
struct CasoSemLeitura {
  const char* nome;
  std::function<QByteArray()> quadro;   // empty: the scale says nothing
};
void PrintTo(const CasoSemLeitura& c, std::ostream* os) { *os << c.nome; }

class SemLeitura : public BalancaVerdade, public ::testing::WithParamInterface<CasoSemLeitura> {};

TEST_P(SemLeitura, ApagaALampadaEmUmSegundoENaoGravaCaixa) {
  produtoNaBalanca(false);
  if (HasFatalFailure()) return;
  tela->captura().setLimiteSemLeituraMs(1000);   // the station's default
  pesoEstavel(17.2);
  ASSERT_TRUE(tela->LedConfirma->ligada());
  QElapsedTimer t;
  t.start();
  bool apagou = false;
  while (t.elapsed() < 3000 && !apagou) {
    const QByteArray q = GetParam().quadro();
    if (!q.isEmpty() && balanca.cliente) balanca.cliente->write(q);
    aguardar([] { return false; }, 50);
    apagou = !tela->LedConfirma->ligada();
  }
  ASSERT_TRUE(apagou);
  EXPECT_LT(t.elapsed(), 2000) << "the lamp stayed on for " << t.elapsed() << " ms";
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  EXPECT_EQ(tela->lblPesoLiq->text(), QStringLiteral("0.000"));
  EXPECT_EQ(tela->lblStatusBalanca->text(), station::CapturaPeso::textoSemLeitura());
  tecla(Qt::Key_F5);
  EXPECT_TRUE(iniciador.etiquetas.empty());
  // The scale speaks again: the text goes and the weight counts after its stable frames.
  pesar(0, false);
  EXPECT_TRUE(tela->lblStatusBalanca->text().isEmpty());
  pesoEstavel(17.2);
  EXPECT_TRUE(tela->LedConfirma->ligada());
}

QByteArray ruido(std::initializer_list<char> bytes) {
  QByteArray b;
  for (int i = 0; i < 26; ++i) b.append(*(bytes.begin() + QRandomGenerator::global()->bounded(static_cast<int>(bytes.size()))));
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SemLeitura,
    ::testing::Values(
        CasoSemLeitura{"Silencio", [] { return QByteArray(); }},
        // A scale at another line speed: NUL and high bytes, no complete frame.
        CasoSemLeitura{"VelocidadeErrada", [] { return ruido({'\0', '\x80', '\xF8'}); }},
        // Random bytes in whole frames: the weight field or the stability mark never checks out.
        CasoSemLeitura{"QuadrosComLixo",
                       [] {
                         QByteArray b("\x02\x02" "0");
                         b.append(QRandomGenerator::global()->bounded(2) ? 'X' : 'E');
                         b.append('0');
                         for (int i = 0; i < 6; ++i) b.append(static_cast<char>('A' + QRandomGenerator::global()->bounded(26)));
                         return b.append("\r").leftJustified(26, ' ');
                       }}),
    [](const ::testing::TestParamInfo<CasoSemLeitura>& i) { return std::string(i.param.nome); });

TEST_F(BalancaVerdade, ImpressoraParadaSeguraAProximaPesagem) {
  static IniciadorComImpressora impressora;
  impressora.etiquetas.clear();
  iniciadorDaTela = &impressora;
  produtoNaBalanca(false);
  if (HasFatalFailure()) return;
  pesoEstavel(21.11);
  tecla(Qt::Key_F5);
  ASSERT_EQ(impressora.etiquetas.size(), 1u);
  // Box 1's label is not out: box 2 settles on the scale, but no weight is taken.
  pesar(0, false);
  pesoEstavel(11.11);
  EXPECT_FALSE(tela->LedConfirma->ligada());
  EXPECT_FALSE(tela->BitBtn3->isEnabled());
  ASSERT_TRUE(aguardar([&] { return tela->lblStatusBalanca->text() == station::CapturaPeso::textoAguardandoImpressora(); }));
  tecla(Qt::Key_F5);
  EXPECT_EQ(impressora.etiquetas.size(), 1u);
  // The label is out: the box still on the scale is weighed and printed.
  impressora.emAndamento = false;
  ASSERT_TRUE(aguardar([&] { return tela->lblStatusBalanca->text().isEmpty(); }));
  pesar(11.11, true);
  ASSERT_TRUE(tela->LedConfirma->ligada());
  tecla(Qt::Key_F5);
  ASSERT_EQ(impressora.etiquetas.size(), 2u);
  EXPECT_NEAR(static_cast<double>(impressora.etiquetas[1].pesoLiquido), 11.11 - 0.85, 1e-6);
}

TEST_F(BalancaVerdade, FormularioDeErroDuranteLeiturasNaoDeixaPesoVelho) {
  // A Toledo scale on a serial port (a pseudo-terminal mapped to COM3), read by its model
  // decoder: its errors reach the error form through the handler's guard.
  test_support::PtyPair pty;
  qputenv("SAIDA_PORTS_COM3", pty.slavePath().toLocal8Bit());
  for (auto& [id, r] : fonte->registros) {
    r.TipoRotinaBalanca = QStringLiteral("M");
    r.balancaComunicacao = QStringLiteral("S");
    r.PortaComunicacao = QStringLiteral("COM3");
    r.BitsSegundos = 9600;
    r.BitsDados = 8;
    r.BitsParada = 1;
  }
  fonte->lista = {{QStringLiteral("COM3"), 1, 0}};
  embalagem2002();
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_LOTE SET VALIDA_PESO = 0"));
  abrir(102);
  tela->activateWindow();
  tecla(Qt::Key_F1);
  ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); })) << "the serial scale was not opened";
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  tela->CheckBox2->setChecked(true);
  auto toledo = [](double kg, bool estavel) {
    return QByteArray("\x02") + "0" + (estavel ? "E" : "I") + "0" + QByteArray::number(qRound64(kg * 100)).rightJustified(6, '0') + "\r";
  };
  auto ler = [&](double kg, bool estavel) {
    ASSERT_TRUE(pty.write(toledo(kg, estavel)));
    const QString esperado = QString::number(kg, 'f', 3);
    aguardar([&] { return tela->lblPesoBruto->text() == esperado; }, 2000);
    QCoreApplication::processEvents();
  };
  // The automatic confirmation of box 1 fails on the database: the error form opens from the
  // reading's handler. While it is open the operator lifts box 1 and weighs box 2 (21.11 kg),
  // lifts it again and puts box 3 (11.11 kg) on the scale: the port holds those frames.
  sql(QStringLiteral("ALTER TABLE ZENTA_PCP.PARAMETROS RENAME TO PARAMETROS_FORA"));
  testing_support::ModalScript modais;
  modais.then<host::TF_Erro>([&](host::TF_Erro* f) {
    for (const auto& [kg, estavel] : std::vector<std::pair<double, bool>>{
             {0, true}, {21.11, true}, {21.11, true}, {21.11, true}, {0, true}, {11.11, false}})
      pty.write(toledo(kg, estavel));
    aguardar([] { return false; }, 300);
    sql(QStringLiteral("ALTER TABLE PARAMETROS_FORA RENAME TO ZENTA_PCP.PARAMETROS"));
    f->SpeedButton1->click();
  });
  ler(0, true);
  ler(15.5, true);
  ler(15.5, true);
  ASSERT_TRUE(modais.waitFinished());
  EXPECT_EQ(modais.shown(), 1);
  aguardar([] { return false; }, 300);
  EXPECT_TRUE(iniciador.etiquetas.empty()) << "a weight read while the error form was open became a box";
  // Box 3 settles: it is the box weighed, not the one of the time the form was open (the zero
  // seen meanwhile still armed it).
  ler(11.11, true);
  ler(11.11, true);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_NEAR(liquidosGravados()[0], 11.11 - 0.85, 1e-6);
  qunsetenv("SAIDA_PORTS_COM3");
}

TEST_F(BalancaVerdade, JanelaModalDeQualquerOrigemNaoConfirma) {
  produtoNaBalanca(true);
  if (HasFatalFailure()) return;
  pesar(0, true);
  // Any modal window (here a plain dialog of another part of the screen) open while the box
  // settles: the weight is shown, never confirmed.
  QDialog dialogo(tela.get());
  QTimer::singleShot(0, &dialogo, [&] {
    pesar(19.6, true);
    pesar(19.6, true);
    EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("19.600"));
    EXPECT_FALSE(tela->LedConfirma->ligada());
    dialogo.reject();
  });
  dialogo.exec();
  EXPECT_TRUE(iniciador.etiquetas.empty());
  pesar(19.6, true);
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
}

// "Pesagem Automática" follows the production parameters of the line's origin when a product is
// entered on a fresh station.
class TabelaAutomatica : public BalancaVerdade, public ::testing::WithParamInterface<int> {};

TEST_P(TabelaAutomatica, MarcaPesagemAutomaticaPelaTabela) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET IMPRESSAO_AUTOMATICA_PRODUCAO = %1, IMPRESSAO_AUTOMATICA_MIUDOS = %1,"
                     " IMPRESSAO_AUTOMATICA_TENDAL = %1")
          .arg(GetParam()));
  abrir(102);
  iniciarProducao();
  tela->CheckBox2->setChecked(GetParam() == 0);
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  EXPECT_EQ(tela->CheckBox2->isChecked(), GetParam() == 1);
}

INSTANTIATE_TEST_SUITE_P(Parametro, TabelaAutomatica, ::testing::Values(0, 1));

}  // namespace
