// The scale configuration is read from the plant database when it can change (opening, a line of
// another company, production start), never per reading: an idle station with its scale sending
// readings sends no statements for them.
#include "estacao_fixture.h"
#include "platform/db/statement_count.h"
#include "weighing/conexao_balanca.h"
#include "weighing/fonte_balancas_db.h"

#include <QComboBox>

using namespace station_test;

namespace {

class LeiturasSemBanco : public EstacaoFixture {};

TEST_F(LeiturasSemBanco, LeiturasDaBalancaNaoConsultamOBanco) {
  // The workstation's scales as the plant lists them, the network scale at the test's port.
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = %1 WHERE ID_PARAMETRO_BALANCA_ITEM = 1")
          .arg(balanca.porta()));
  sessao = std::make_unique<station::SessaoEstacaoBanco>(
      lib.module->Database1, QStringLiteral("DEMO"), 102, 0,
      std::make_shared<weighing::FonteBalancasBanco>(lib.module->Database1, 1, QStringLiteral("DEMO-STATION")));
  sessao->setPortaImpressora(portaImpressora);
  tela = std::make_unique<station::TF_ImpressaoEtiquetas>(*sessao, *iniciadorDaTela);
  QObject::connect(&tela->conexao(), &weighing::ConexaoBalanca::dadosTcpBalanca, tela.get(),
                   [this](const QByteArray& d) { quadros_ += d.count('\x02') / 2; });
  tela->show();
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  ASSERT_EQ(tela->cmbBalanca->count(), 1);

  const quint64 antes = db::statementsSent();
  for (int i = 0; i < 10; ++i) {
    pesar(0, false);
    pesar(0, true);
  }
  const quint64 enviadas = db::statementsSent() - antes;
  EXPECT_GE(quadros_, 20) << "the readings reached the screen";
  // 20 readings: none of them asks the database anything (a timer of the screen may).
  EXPECT_LE(enviadas, 2u) << enviadas << " statements for 20 readings";
}

}  // namespace
