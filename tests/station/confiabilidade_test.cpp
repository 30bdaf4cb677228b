// The station keeps going when the printer is down: F5 hands the box to the label job and the
// station is re-armed at once; the job reports the failure and undoes the box.
#include "estacao_fixture.h"
#include "station/iniciador_job.h"
#include "station/widgets_estacao.h"

#include <QLineEdit>
#include <QPushButton>

using namespace station_test;

namespace {
class Confiabilidade : public EstacaoFixture {};
}  // namespace

TEST_F(Confiabilidade, ImpressoraForaDoArNaoPrendeAEstacao) {
  QTcpServer fechado;
  fechado.listen(QHostAddress::LocalHost, 0);
  const quint16 porta = fechado.serverPort();
  fechado.close();   // nobody listens there: the printer is down
  portaImpressora = QStringLiteral("tcp://127.0.0.1:%1").arg(porta);
  JobReal job(*this, semPausa());
  embalagem2002();
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  pesoEstavel(10.85);
  prompter.expectStandardMessage(QStringLiteral("Problemas ao abrir a porta ") + portaImpressora, test_support::Match::Contains);
  tecla(Qt::Key_F5);
  // Back at once: the station takes the next weight while the job tries the printer.
  EXPECT_TRUE(tela->estado.pesagemAtiva);
  EXPECT_TRUE(tela->Edit2->isEnabled());
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(60)));
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral("SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA"
                                                               " WHERE ID_ITEM_TABELA_PCP = 22"))),
            0)
      << "a box whose label was not printed is undone";
}
