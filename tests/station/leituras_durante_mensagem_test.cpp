// A box only takes a weight read after the last message closed. With automatic weighing, a
// message shown while the scale's reading is being handled holds the scale's next readings back
// (the connection delivers nothing while its handler runs); their weights must not be played back
// as new boxes when the operator presses OK, but the scale seen empty meanwhile still arms the
// next box. Through the screen, the network scale, the real label job and label-sink, two boxes
// in a row after the message.
#include "estacao_fixture.h"
#include "support/network_printer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <optional>

using namespace station_test;

namespace {

// The operator reading a message: while the first standard message is open, `enquanto` runs
// (events go on as in a real dialog's loop); the scripted prompter then answers it.
class OperadorLendo : public ui::Prompter {
 public:
  OperadorLendo(ui::Prompter& roteiro, std::function<void()> enquanto) : roteiro_(roteiro), enquanto_(std::move(enquanto)) {
    anterior_ = ui::installPrompter(this);
  }
  ~OperadorLendo() override { ui::installPrompter(anterior_); }
  ui::Button message(const QString& t, ui::MessageType ty, const ui::Buttons& b) override { return roteiro_.message(t, ty, b); }
  void standardMessage(const QString& t, int f, bool s) override {
    if (enquanto_) {
      const auto f2 = std::move(enquanto_);
      enquanto_ = nullptr;
      f2();
    }
    roteiro_.standardMessage(t, f, s);
  }
  int stationMessage(const ui::StationMessage& m) override { return roteiro_.stationMessage(m); }
  std::optional<QString> askText(const ui::TextRequest& r) override { return roteiro_.askText(r); }

 private:
  ui::Prompter& roteiro_;
  std::function<void()> enquanto_;
  ui::Prompter* anterior_ = nullptr;
};

class LeiturasDuranteMensagem : public EstacaoFixture {
 protected:
  // The scale's frames sent while the screen cannot take them; they reach the connection.
  void enviarSemEsperar(double kg, bool estavel) {
    ASSERT_TRUE(balanca.enviar(kg, estavel));
    aguardar([] { return false; }, 150);
  }
  std::vector<double> pesosGravados() {
    std::vector<double> r;
    for (const auto& l : conexao().select(QStringLiteral("SELECT PESO FROM ZENTA_PCP.LOTE_ENTRADA"
                                                         " WHERE NOME_TERMINAL = 'DEMO-STATION' ORDER BY ID_LOTE_ENTRADA")).rows)
      r.push_back(db::toFloat(l[0]));
    return r;
  }
};

TEST_F(LeiturasDuranteMensagem, LeiturasRetidasPelaMensagemNaoViramCaixas) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal job(*this, semPausa());
  embalagem2002();   // tare 0.850
  // The lot does not validate the weight: a reading under the tare reaches the pass.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_LOTE SET VALIDA_PESO = 0"));
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  tela->CheckBox2->setChecked(true);   // "Pesagem Automática"
  ASSERT_FALSE(tela->estado.validaPesoMinimoMaximo);

  // Something lighter than the box's tare: the pass refuses the negative net weight. While the
  // message is open the operator lifts it, weighs a box of 21.11 kg, lifts that too and starts
  // putting one of 11.11 kg on the scale.
  prompter.expectStandardMessage(QStringLiteral("Peso Líquido inválido!\rVerifique o peso para não ser negativo"));
  OperadorLendo operador(prompter, [this] {
    for (double kg : {0.0, 0.0}) enviarSemEsperar(kg, false);
    enviarSemEsperar(0, true);
    enviarSemEsperar(21.11, false);
    for (int i = 0; i < 3; ++i) enviarSemEsperar(21.11, true);
    enviarSemEsperar(0, false);
    enviarSemEsperar(0, true);
    enviarSemEsperar(11.11, false);
  });
  pesar(0, false);
  pesar(0.5, true);
  EXPECT_TRUE(prompter.allShown());
  // The box of 11.11 kg settles after OK; the scale goes on sending it. Nothing read while the
  // message was open is weighed (not the 21.11 kg box), but the zero seen meanwhile armed the
  // weighing: the box now on the scale is weighed without being lifted and put back.
  for (int i = 0; i < 3; ++i) pesar(11.11, true);
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(10)));
  ASSERT_EQ(pesosGravados().size(), 1u) << "the box on the scale after the message was not weighed";
  EXPECT_NEAR(pesosGravados()[0], 11.11 - 0.85, 1e-6);

  // Read after the message: the scale empties, then the next box.
  pesar(0, false);
  pesar(0, true);
  pesar(12.34, false);
  pesar(12.34, true);
  pesar(12.34, true);
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(30)));
  ASSERT_TRUE(impressora.sink.waitForJobs(2, std::chrono::seconds(10)));
  const std::vector<double> pesos = pesosGravados();
  ASSERT_EQ(pesos.size(), 2u);
  EXPECT_NEAR(pesos[0], 11.11 - 0.85, 1e-6);
  EXPECT_NEAR(pesos[1], 12.34 - 0.85, 1e-6);
  EXPECT_EQ(impressora.sink.jobs().size(), 2u);
}

}  // namespace
