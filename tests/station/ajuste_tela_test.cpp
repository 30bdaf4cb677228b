// The station screen on the displays of the plant floor: every control inside the window and
// usable at 1024x768 with every panel a workflow can show, and larger weights on larger screens.
// With SAIDA_CAPTURAS set to a folder the screen is also written there as a picture per size.
#include "estacao_fixture.h"
#include "station/graficos/graficos_impressora.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/leituras/painel_rastreabilidade.h"
#include "station/lotes/lotes_producao.h"
#include "station/lotes/paineis_lote.h"
#include "station/pallets/painel_pallet.h"
#include "station/paradas/controle_paradas.h"
#include "station/paradas/painel_parar.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/widgets_estacao.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace station_test;

namespace {

struct Tamanho {
  int largura;
  int altura;
};

std::string nomeTamanho(const ::testing::TestParamInfo<Tamanho>& info) {
  return std::to_string(info.param.largura) + "x" + std::to_string(info.param.altura);
}

QRect naJanela(const QWidget* w, const QWidget* janela) { return QRect(w->mapTo(janela, QPoint(0, 0)), w->size()); }

bool parentes(const QWidget* a, const QWidget* b) { return a->isAncestorOf(b) || b->isAncestorOf(a) || a == b; }

class AjusteTela : public EstacaoFixture, public ::testing::WithParamInterface<Tamanho> {
 protected:
  // Every panel the workflows may show, shown at once, on a line with the products panel.
  void abrirComTodosOsPaineis() {
    abrir(101);
    station::TF_ImpressaoEtiquetas& t = *tela;
    for (QWidget* w : std::initializer_list<QWidget*>{
             &t.lotes().painelLoteAbate(), &t.lotes().painelResumoLote(), &t.pallets().painel(), &t.leituras().painelRastreabilidade(), &t.paradas().painel(), t.leituras().btnLerPreEtiqueta,
             t.pnlEtiqueta, t.pnlDataAbate, t.pnlTaraRecipienteIndustrial, t.b_Liga, t.cbPesoPadraoVariavel,
             t.ndtPesoPadrao, t.pnlEtiquetaExpedida, t.pallets().painel().btnEtqPallet, t.graficos().btnCarregarGRF, t.B_SaldoProducao})
      w->setVisible(true);
    t.lotes().painelLoteAbate().gridLoteAbate->setRowCount(3);
    t.lotes().painelResumoLote().gridResumoLote->setRowCount(2);
    t.Label5->setText(QStringLiteral("CONTRA FILÉ BOVINO RESFRIADO EMBALADO A VÁCUO - CAIXA 20 KG"));
    t.lblPesoBruto->setText(QStringLiteral("9999.999"));
    t.lblPesoLiq->setText(QStringLiteral("9999.999"));
  }

  void mostrarNoTamanho(const Tamanho& t) {
    tela->resize(t.largura, t.altura);
    QCoreApplication::processEvents();
    const QString pasta = qEnvironmentVariable("SAIDA_CAPTURAS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    tela->grab().save(QStringLiteral("%1/ajuste-%2x%3.png").arg(pasta).arg(t.largura).arg(t.altura));
    // And the weights under the issued-label panel.
    tela->pnlEtiquetaExpedida->setVisible(false);
    tela->grab().save(QStringLiteral("%1/ajuste-%2x%3-pesos.png").arg(pasta).arg(t.largura).arg(t.altura));
    tela->pnlEtiquetaExpedida->setVisible(true);
    QCoreApplication::processEvents();
  }

  std::vector<QWidget*> teclasDeFuncao() const {
    station::TF_ImpressaoEtiquetas& t = *tela;
    return {t.B_Producao, t.btnProduto, t.B_UltimaEtiqueta, t.B_SegundaVia, t.B_Estorno,
            t.b_EstornaUltimaEtiqueta, t.B_Tara, t.B_Lote, t.paradas().painel().b_parar};
  }

  // The controls an operator reads or presses.
  std::vector<QWidget*> controles() const {
    station::TF_ImpressaoEtiquetas& t = *tela;
    std::vector<QWidget*> v = teclasDeFuncao();
    for (QWidget* w : std::initializer_list<QWidget*>{
             t.DBCtrlGrid1, t.lotes().painelResumoLote().gridResumoLote, t.pallets().painel().b_pallet, t.pallets().painel().b_reabrirpallet, t.lotes().painelLoteAbate().gridLoteAbate, t.lotes().painelLoteAbate().b_confirmaLote,
             t.DBLookupComboBox2, t.cmbProcessoDetalhe, t.cmbPrioridadeOP, t.cmbBalanca, t.StatusBalanca, t.edtEtiqueta,
             t.Edit2, t.SpeedButton1, t.AdrockSpinEdit1, t.AdrockDateTimeEdit1, t.dtpDataAbate, t.lblPesoBruto,
             t.lblTara, t.lblPesoLiq, t.ndtPesoPadrao, t.CheckBox5, t.CheckBox2, t.CheckBox1, t.cbPesoPadraoVariavel,
             t.b_Liga, t.LedConfirma, t.BitBtn3, t.ctrlProdutos, t.cmbItens, t.cmbClassificar, t.B_Sair,
             t.B_SaldoProducao, t.pallets().painel().btnEtqPallet, t.graficos().btnCarregarGRF, t.leituras().btnLerPreEtiqueta, t.cmbRecipienteIndustrial,
             t.edtVaras, &t.leituras().painelRastreabilidade(), t.pallets().painel().lblPalletSaldo})
      v.push_back(w);
    return v;
  }
};

}  // namespace

TEST_P(AjusteTela, TodosOsControlesCabemComTodosOsPaineis) {
  abrirComTodosOsPaineis();
  mostrarNoTamanho(GetParam());
  const QRect janela = tela->rect();
  if (qEnvironmentVariableIsSet("DBG_AJUSTE")) {
    for (QWidget* w : tela->findChildren<QWidget*>())
      if (w->isVisible() && w->minimumSizeHint().width() > 150)
        fprintf(stderr, "%s %s min %d x %d  w=%d\n", w->metaObject()->className(), qPrintable(w->objectName()),
                w->minimumSizeHint().width(), w->minimumSizeHint().height(), w->width());
  }
  ASSERT_EQ(tela->size(), QSize(GetParam().largura, GetParam().altura)) << "the screen does not shrink to the display";
  for (QWidget* w : controles()) {
    SCOPED_TRACE(w->objectName().toStdString());
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(janela.contains(naJanela(w, tela.get()))) << "outside the window";
    const QSize minimo = w->minimumSizeHint();
    EXPECT_GE(w->width(), minimo.width()) << "clipped";
    EXPECT_GE(w->height(), minimo.height()) << "clipped";
  }
  // Function keys and the box list: nothing lies over them.
  std::vector<QWidget*> outros;
  for (QWidget* w : tela->findChildren<QWidget*>())
    if (w->isVisible() && !w->isWindow()) outros.push_back(w);
  std::vector<QWidget*> chaves = teclasDeFuncao();
  chaves.push_back(tela->DBCtrlGrid1);
  for (QWidget* w : chaves) {
    const QRect r = naJanela(w, tela.get());
    for (QWidget* o : outros) {
      if (parentes(w, o)) continue;
      EXPECT_FALSE(r.intersects(naJanela(o, tela.get())))
          << w->objectName().toStdString() << " overlaps " << o->objectName().toStdString() << " ("
          << o->metaObject()->className() << ")";
    }
  }
  // The standard weight is typed beside its check box, never over a weight.
  for (QWidget* w : std::initializer_list<QWidget*>{tela->lblPesoBruto, tela->lblTara, tela->lblPesoLiq})
    EXPECT_FALSE(naJanela(tela->ndtPesoPadrao, tela.get()).intersects(naJanela(w, tela.get())))
        << "the standard weight lies over " << w->objectName().toStdString();
  // The box list shows its four columns and some rows.
  EXPECT_GE(tela->DBCtrlGrid1->height(), 150);
}

// The database notices (busy, reconnecting) are read whole on the tool bar, on every display.
TEST_P(AjusteTela, AvisoDoBancoCabeInteiroNaBarra) {
  abrirComTodosOsPaineis();
  mostrarNoTamanho(GetParam());
  for (const QString& aviso : {station::AvisoBancoOcupado::textoReconexao(12), station::AvisoBancoOcupado::texto(29.5),
                               station::AvisoBancoOcupado::textoDesconectado()}) {
    SCOPED_TRACE(aviso.toStdString());
    tela->lblBancoOcupado->setText(aviso);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(tela->lblBancoOcupado->width(), tela->lblBancoOcupado->fontMetrics().horizontalAdvance(aviso)) << "cut";
    EXPECT_TRUE(tela->rect().contains(naJanela(tela->lblBancoOcupado, tela.get()))) << "outside the window";
  }
  tela->lblBancoOcupado->clear();
}

INSTANTIATE_TEST_SUITE_P(Telas, AjusteTela,
                         ::testing::Values(Tamanho{1024, 768}, Tamanho{1280, 1024}, Tamanho{1366, 768},
                                           Tamanho{1920, 1080}),
                         nomeTamanho);

class PesosNaTela : public EstacaoFixture {};

TEST_F(PesosNaTela, CrescemNaTelaGrande) {
  abrir(101);
  tela->resize(1024, 768);
  QCoreApplication::processEvents();
  const int pequena = tela->lblPesoLiq->font().pointSize();
  const int alturaPequena = tela->lblPesoLiq->height();
  tela->resize(1920, 1080);
  QCoreApplication::processEvents();
  EXPECT_GT(tela->lblPesoLiq->font().pointSize(), pequena);
  EXPECT_GT(tela->lblPesoLiq->height(), alturaPequena);
  // The number still fits its panel.
  const QFontMetrics m(tela->lblPesoLiq->font());
  EXPECT_LE(m.horizontalAdvance(QStringLiteral("9999.999")), tela->lblPesoLiq->contentsRect().width());
  EXPECT_LE(m.height(), tela->lblPesoLiq->contentsRect().height());
}

// An open station at rest lays nothing out again: a layout that keeps asking for itself keeps a
// processor core busy while the station waits for the operator.
class TelaEmRepouso : public EstacaoFixture {
 protected:
  struct ContaLayouts : QObject {
    int pedidos = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::LayoutRequest) ++pedidos;
      return false;
    }
  };
  // Layout requests delivered while the event loop runs for `ms` after the screen settled.
  int pedidosEmRepouso(int ms = 600) {
    QTest::qWait(300);
    ContaLayouts conta;
    qApp->installEventFilter(&conta);
    QTest::qWait(ms);
    qApp->removeEventFilter(&conta);
    return conta.pedidos;
  }
};

TEST_F(TelaEmRepouso, NenhumLayoutDepoisDeAssentar) {
  abrir(101);
  tela->resize(1024, 768);
  EXPECT_EQ(pedidosEmRepouso(), 0) << "locked screen";
  // A key shown on the bar fits it once more, then the bar is at rest again.
  auto* barra = tela->findChild<station::BarraTeclas*>(QStringLiteral("rodape"));
  ASSERT_NE(barra, nullptr);
  tela->paradas().painel().setVisible(true);
  QTest::qWait(100);
  EXPECT_TRUE(tela->paradas().painel().b_parar->isVisible());
  EXPECT_LE(barra->larguraCom(tela->paradas().painel().b_parar->font().pointSize()), barra->width()) << "the keys do not fit the bar";
  EXPECT_EQ(pedidosEmRepouso(), 0) << "after a key was shown";
}
