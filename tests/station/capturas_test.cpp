// The station in the three states operators see most: locked, weighing a product, label issued.
// With SAIDA_CAPTURAS set to a folder the pictures are written there (docs/ keeps the ones taken
// under Xvfb).
#include "estacao_fixture.h"
#include "support/network_printer.h"
#include "station/iniciador_job.h"
#include "station/widgets_estacao.h"

#include <QTableView>
#include <QTemporaryDir>

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

using namespace station_test;

namespace {

class Capturas : public EstacaoFixture {
 protected:
  void capturar(const QString& nome, QSize tamanho = QSize(1280, 860)) {
    tela->resize(tamanho);
    QCoreApplication::processEvents();
    const QPixmap imagem = tela->grab();
    ASSERT_FALSE(imagem.isNull());
    EXPECT_EQ(imagem.width(), tela->width());
    const QString pasta = qEnvironmentVariable("SAIDA_CAPTURAS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
  }
};

}  // namespace

TEST_F(Capturas, BloqueadaPesandoEEtiquetaEmitida) {
  // The real label job and a printer: the box is recorded, printed and listed.
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  labels::OpcoesJob pausa;
  pausa.pausaConfirmacao = std::chrono::milliseconds(3000);
  JobReal job(*this, pausa);
  embalagem2002();
  abrir(102);
  EXPECT_FALSE(tela->Edit2->isEnabled());
  capturar(QStringLiteral("estacao-bloqueada"));

  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  pesoEstavel(10.85);
  ASSERT_TRUE(tela->LedConfirma->ligada());
  capturar(QStringLiteral("estacao-pesando"));

  // The label job shows the issued-label panel after its label and refreshes the box list.
  tecla(Qt::Key_F5);
  ASSERT_TRUE(aguardar([&] { return tela->pnlEtiquetaExpedida->isVisible() && tela->Q_Resumo.recordCount() == 1; }, 10000));
  EXPECT_EQ(tela->DBCtrlGrid1->model()->rowCount(), 1);
  EXPECT_TRUE(impressora.sink.waitForJobs(1, std::chrono::seconds(10)));
  capturar(QStringLiteral("estacao-etiqueta-emitida"));
  // The same screen on the smallest and the largest display of the plant floor.
  tela->TimerEtiquetaLida->stop();
  tela->pnlEtiquetaExpedida->setVisible(false);
  pesar(0, false);
  pesoEstavel(12.35);
  capturar(QStringLiteral("estacao-1024x768"), QSize(1024, 768));
  EXPECT_EQ(tela->size(), QSize(1024, 768));
  capturar(QStringLiteral("estacao-1920x1080"), QSize(1920, 1080));
}
