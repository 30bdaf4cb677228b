// The F3 lists of the station show their columns under the captions the operator reads, never
// the database's column names.
#include "estacao_fixture.h"
#include "lookup/lookup_dialog.h"
#include "platform/ui/query_model.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/estorno/estorno_etiqueta.h"
#include "support/modal_script.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace station_test;

namespace {

class LegendasDasPesquisas : public EstacaoFixture {
 protected:
  void SetUp() override { lookup::createLookupDialogs(); }
  void TearDown() override { lookup::freeLookupDialogs(); }
  // The captions over the columns of the list that `abrirLista` opens.
  QStringList legendas(const std::function<void()>& abrirLista) {
    QStringList titulos;
    testing_support::ModalScript modais;
    modais.then<lookup::TF_PesquisaGlobal5>([&](lookup::TF_PesquisaGlobal5* d) {
      for (int c = 0; c < d->model()->columnCount(); ++c)
        titulos << d->model()->headerData(c, Qt::Horizontal).toString();
      d->reject();
    });
    abrirLista();
    EXPECT_TRUE(modais.waitFinished());
    return titulos;
  }
};

TEST_F(LegendasDasPesquisas, ListasComAsLegendasDaTela) {
  abrir(102);
  iniciarProducao();
  EXPECT_EQ(legendas([&] { tela->SpeedButton1->click(); }),
            QStringList({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Código de Barra"),
                         QStringLiteral("Prioridade Produção")}));
  for (bool estorno : {true, false}) {
    SCOPED_TRACE(estorno ? "reversal reason" : "second-copy reason");
    std::unique_ptr<station::TF_ImpressaoEtiquetasDetalhe> detalhe = tela->estorno().criarDetalhe(estorno);
    // Shown without modality: the only modal window of this test is the list it opens, so that
    // the script never takes the form for the list on a loaded machine.
    detalhe->setWindowModality(Qt::NonModal);
    detalhe->show();
    QLineEdit* motivo = estorno ? detalhe->edtMotivoEstorno : detalhe->edtMotivoSegundaVia;
    motivo->setFocus();
    EXPECT_EQ(legendas([&] { QTest::keyClick(motivo, Qt::Key_F3); }),
              QStringList({QStringLiteral("Código"), QStringLiteral("Descrição")}));
  }
}

}  // namespace
