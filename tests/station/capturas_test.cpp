// The station in the three states operators see most: locked, weighing a product, label issued.
// With SAIDA_CAPTURAS set to a folder the pictures are written there (docs/ keeps the ones taken
// under Xvfb).
#include "estacao_fixture.h"
#include "station/widgets_estacao.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace station_test;

namespace {

class Capturas : public EstacaoFixture {
 protected:
  void capturar(const QString& nome) {
    tela->resize(1280, 860);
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
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0.05, EMBALAGEM_COLETIVA = 0.1,"
                     " QUANTIDADE_EMBALAGEM = 4 WHERE CODIGO_PRODUTO = 2002"));
  abrir(102);
  EXPECT_FALSE(tela->Edit2->isEnabled());
  capturar(QStringLiteral("estacao-bloqueada"));

  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  pesoEstavel(10.85);
  ASSERT_TRUE(tela->LedConfirma->ligada());
  capturar(QStringLiteral("estacao-pesando"));

  // The label job shows the issued-label panel after each good label.
  iniciador.aoIniciar = [this](const labels::TEtiqueta&) { tela->mostrarEtiquetaExpedida(); };
  tecla(Qt::Key_F5);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_TRUE(tela->pnlEtiquetaExpedida->isVisible());
  capturar(QStringLiteral("estacao-etiqueta-emitida"));
}
