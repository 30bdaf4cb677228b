// The scale as the screen lives with it: the scale's signals after a change to a line of another
// company, a network scale that restarts, waits that keep the screen alive.
#include "estacao_fixture.h"
#include "host/error_form.h"
#include "platform/db/espera_ocupado.h"
#include "platform/db/plant_file.h"
#include "station/tela/captura_peso.h"
#include "station/widgets_estacao.h"
#include "weighing/cliente_tcp_balanca.h"
#include "support/modal_script.h"
#include "weighing/conexao_balanca.h"

#include <QComboBox>
#include <sqlite3.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace station_test;

namespace {

class BalancaTela : public EstacaoFixture {};

}  // namespace

TEST_F(BalancaTela, TrocaParaLinhaDeOutraEmpresaMantemAGuardaDosSinaisDaBalanca) {
  abrir(101);
  iniciarProducao();
  // The line of the other company, picked in the line box: its scales replace the list.
  tela->DBLookupComboBox2->setFocus();
  sessao->selecionarLinha(201);
  tela->trocaLinha();
  EXPECT_EQ(tela->Label15->text(), QStringLiteral("Desossa"));
  // A database error in a scale handler reaches the error form, not the event loop.
  sql(QStringLiteral("ALTER TABLE ZENTA_RH.FUNCIONARIO RENAME TO FUNCIONARIO_FORA"));
  testing_support::ModalScript modais;
  QString mostrado;
  modais.then<host::TF_Erro>([&](host::TF_Erro* f) {
    mostrado = f->sMensagemTecnica;
    f->SpeedButton1->click();
  });
  EXPECT_NO_THROW(emit tela->conexao().balancaTrocada());
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_TRUE(mostrado.contains(QStringLiteral("FUNCIONARIO"))) << mostrado.toStdString();
  sql(QStringLiteral("ALTER TABLE FUNCIONARIO_FORA RENAME TO ZENTA_RH.FUNCIONARIO"));
  // The frames of the scale still reach the screen after the change.
  tela->estado.pesagemAtiva = true;
  emit tela->conexao().dadosTcpBalanca(BalancaTcp::quadro(3.5, false));
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("3.500"));
}

TEST_F(BalancaTela, BalancaDeRedeQueReiniciaVoltaSozinhaEATelaMostra) {
  abrir(102);
  iniciarProducao();
  ASSERT_TRUE(aguardar([this] { return tela->StatusBalanca->ligada(); }));
  EXPECT_TRUE(tela->lblStatusBalanca->text().isEmpty());
  tela->conexao().ssClientBalanca()->setEsperasReconexao(20, 200, 2000);
  const quint16 porta = balanca.porta();
  // The scale restarts: its connection drops and for a while nobody listens.
  balanca.servidor.close();
  balanca.cliente->abort();
  balanca.cliente = nullptr;
  ASSERT_TRUE(aguardar([this] { return tela->conexao().ssClientBalanca()->tentativas() >= 1; }));
  EXPECT_FALSE(tela->StatusBalanca->ligada());
  EXPECT_TRUE(tela->lblStatusBalanca->text().startsWith(QStringLiteral("Balança desconectada - reconectando")))
      << tela->lblStatusBalanca->text().toStdString();
  // Back on its port: the station connects again by itself and weighs on.
  ASSERT_TRUE(balanca.servidor.listen(QHostAddress::LocalHost, porta));
  ASSERT_TRUE(aguardar([this] { return balanca.cliente != nullptr && tela->StatusBalanca->ligada(); }, 5000));
  EXPECT_TRUE(tela->lblStatusBalanca->text().isEmpty());
  pesar(4.25, false);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("4.250"));
}

TEST_F(BalancaTela, EsperaDaRotinaGenericaNaoParaATelaEMantemAOrdem) {
  fonte->registros[1].TempoEspera = 200;
  fonte->registros[0].TempoEspera = 200;
  abrir(102);
  iniciarProducao();
  // The frame waits its turn on a timer; the handler returns at once.
  pesar(2.5, false);
  EXPECT_EQ(tela->captura().quadrosEmEspera(), 1u);
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("0.000"));
  pesar(3.75, false);
  ASSERT_TRUE(aguardar([this] { return tela->captura().quadrosEmEspera() == 0; }));
  EXPECT_EQ(tela->lblPesoBruto->text(), QStringLiteral("3.750")) << "the frames are read in the order they came";
  // A pause clears the scale's input, waiting frames included.
  pesar(5.0, false);
  EXPECT_EQ(tela->captura().quadrosEmEspera(), 1u);
  tela->captura().pausar();
  EXPECT_EQ(tela->captura().quadrosEmEspera(), 0u);
}

TEST_F(BalancaTela, BancoOcupadoEAvisadoNaTelaEnquantoOComandoEspera) {
  abrir(102);
  EXPECT_TRUE(tela->lblBancoOcupado->text().isEmpty());
  // Another station holds the plant file for writing.
  sqlite3* outra = db::PlantFile::openNative(lib.plant.path(), false);
  ASSERT_EQ(sqlite3_exec(outra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  QString avisoDuranteAEspera;
  bool liberada = false;
  // Heard after the screen: what the screen shows while it waits, then the other one commits.
  const int chave = db::adicionarObservadorOcupado([&](std::chrono::milliseconds) {
    if (liberada) return;
    avisoDuranteAEspera = tela->lblBancoOcupado->text();
    liberada = true;
    sqlite3_exec(outra, "COMMIT", nullptr, nullptr, nullptr);
  });
  // A statement of the screen's thread that writes waits, and then succeeds.
  EXPECT_NO_THROW(sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET PRODUCAO = PRODUCAO")));
  db::removerObservadorOcupado(chave);
  sqlite3_close(outra);
  EXPECT_TRUE(liberada);
  EXPECT_TRUE(avisoDuranteAEspera.startsWith(QStringLiteral("Banco de dados ocupado - aguardando")))
      << avisoDuranteAEspera.toStdString();
  // Once the screen runs again the notice goes.
  EXPECT_TRUE(aguardar([this] { return tela->lblBancoOcupado->text().isEmpty(); }));
}
