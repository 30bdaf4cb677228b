// On-demand capture (the "Prix" protocol) on a serial scale played through a pseudo-terminal:
// the print button asks the scale for a weight with one character; the answer records the box.
#include "estacao_fixture.h"
#include "support/pty_pair.h"
#include "station/tela/captura_peso.h"
#include "station/tela/pesagem_impressao.h"
#include "station/widgets_estacao.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace station_test;

namespace {

class SobDemanda : public EstacaoFixture {
 protected:
  void SetUp() override {
    embalagem2002();
    weighing::TParametrizacaoPeriferico p = registroBalancaDemo(0);
    p.balancaComunicacao = QStringLiteral("S");
    p.PortaComunicacao = pty.slavePath();
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.protocoloBalancaPrix = 1;
    p.protocoloCapturaPeso = 1;
    p.ComandoLeituraPrix = 5;
    fonte->registros[1] = p;
    fonte->registros[0] = p;
    fonte->lista = {{pty.slavePath(), 1, 0}};
  }
  test_support::PtyPair pty;
};

}  // namespace


TEST_F(SobDemanda, OBotaoPedeOPesoEARespostaRegistraACaixa) {
  abrir(102);
  tela->activateWindow();
  tecla(Qt::Key_F1);
  ASSERT_TRUE(aguardar([this] { return tela->StatusBalanca->ligada(); }, 3000)) << "serial scale not open";
  EXPECT_FALSE(tela->CheckBox2->isChecked());
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("Aguardando pesagem..."));
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
  EXPECT_TRUE(tela->LedConfirma->ligada());
  // The button only asks: one ENQ goes to the scale, nothing is recorded.
  tecla(Qt::Key_F5);
  EXPECT_EQ(pty.read(2000), QByteArray("\x05"));
  EXPECT_TRUE(iniciador.etiquetas.empty());
  // The scale answers with the weight: the box is recorded with it.
  ASSERT_TRUE(pty.write(QByteArray("\x02" "0E0001085\r")));
  ASSERT_TRUE(aguardar([this] { return !iniciador.etiquetas.empty(); }, 8000)) << tela->lblPesoBruto->text().toStdString();
  EXPECT_DOUBLE_EQ(static_cast<double>(iniciador.etiquetas[0].pesoLiquido), 10.0);
  EXPECT_EQ(iniciador.etiquetas.size(), 1u);
}

TEST_F(SobDemanda, PesagemAutomaticaFicaDesmarcadaEDesabilitada) {
  abrir(102);
  tela->activateWindow();
  tecla(Qt::Key_F1);
  ASSERT_TRUE(aguardar([this] { return tela->StatusBalanca->ligada(); }, 3000)) << "serial scale not open";
  EXPECT_FALSE(tela->CheckBox2->isChecked());
  EXPECT_FALSE(tela->CheckBox2->isEnabled()) << "after the scale is selected";
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  EXPECT_FALSE(tela->CheckBox2->isChecked());
  EXPECT_FALSE(tela->CheckBox2->isEnabled()) << "after product entry";
  // Standard weight switched on and off again.
  tela->CheckBox5->setChecked(true);
  tela->captura().CheckBox5Click();
  tela->CheckBox5->setChecked(false);
  tela->captura().CheckBox5Click();
  EXPECT_FALSE(tela->CheckBox2->isChecked());
  EXPECT_FALSE(tela->CheckBox2->isEnabled()) << "after standard weight";
}

TEST_F(SobDemanda, APausaDoReArmeNaoParaATelaEOPedidoFeitoNelaSaiNoFim) {
  abrir(102);
  tela->activateWindow();
  tecla(Qt::Key_F1);
  ASSERT_TRUE(aguardar([this] { return tela->StatusBalanca->ligada(); }, 3000)) << "serial scale not open";
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  tela->TimerEtiquetaLida->setInterval(300);
  tela->lblPesoBruto->setText(QStringLiteral("10.850"));
  tela->pesagem().rearmar();
  // The pause has begun and the handler has returned: the screen goes on meanwhile.
  EXPECT_TRUE(tela->pesagem().aguardandoBalancaSobDemanda());
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("10.850"));
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  // A request made during the pause goes to the scale when the pause ends, once.
  tecla(Qt::Key_F5);
  ASSERT_TRUE(aguardar([this] { return tela->lblPesoBruto->text() == QStringLiteral("Aguardando pesagem..."); }))
      << tela->lblPesoBruto->text().toStdString();
  EXPECT_TRUE(tela->BitBtn3->isEnabled());
  EXPECT_TRUE(tela->LedConfirma->ligada());
  EXPECT_EQ(pty.read(2000), QByteArray("\x05"));
  EXPECT_TRUE(iniciador.etiquetas.empty());
}
