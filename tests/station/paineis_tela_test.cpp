// The panels the workflows build are placed on the station screen: each one under its name,
// inside the part of the screen it belongs to, its buttons on the tool bar in their order, and its
// controls in the tab order where the panel stands.
#include "estacao_fixture.h"
#include "station/graficos/graficos_impressora.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/leituras/painel_rastreabilidade.h"
#include "station/lotes/lotes_producao.h"
#include "station/lotes/paineis_lote.h"
#include "station/pallets/painel_pallet.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/paradas/controle_paradas.h"
#include "station/paradas/painel_parar.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

using namespace station_test;

namespace {

class PaineisTela : public EstacaoFixture {
 protected:
  // The widget of the screen with that name; null when there is none or more than one.
  QWidget* unico(const char* nome) const {
    const QList<QWidget*> achados = tela->findChildren<QWidget*>(QString::fromLatin1(nome));
    return achados.size() == 1 ? achados.front() : nullptr;
  }
};

TEST_F(PaineisTela, CadaPainelEstaNaTelaSobOSeuNome) {
  abrir(101);
  station::TF_ImpressaoEtiquetas& t = *tela;
  struct Caso {
    const char* nome;
    QWidget* widget;
    QWidget* parte;   // the part of the screen that holds it
  };
  QWidget* colunaDireita = unico("colunaDireita");
  QWidget* rodape = unico("rodape");
  ASSERT_NE(colunaDireita, nullptr);
  ASSERT_NE(rodape, nullptr);
  const Caso casos[] = {
      {"PnlPallet", &t.pallets().painel(), colunaDireita},
      {"lb_Pallet", t.pallets().painel().lb_Pallet, &t.pallets().painel()},
      {"b_reabrirpallet", t.pallets().painel().b_reabrirpallet, &t.pallets().painel()},
      {"btnEtqPallet", t.pallets().painel().btnEtqPallet, t.ToolBar1},
      {"pnlLoteAbate", &t.lotes().painelLoteAbate(), &t},
      {"gridLoteAbate", t.lotes().painelLoteAbate().gridLoteAbate, &t.lotes().painelLoteAbate()},
      {"b_confirmaLote", t.lotes().painelLoteAbate().b_confirmaLote, &t.lotes().painelLoteAbate()},
      {"pnlResumoLote", &t.lotes().painelResumoLote(), colunaDireita},
      {"gridResumoLote", t.lotes().painelResumoLote().gridResumoLote, &t.lotes().painelResumoLote()},
      {"pnlParar", &t.paradas().painel(), rodape},
      {"b_parar", t.paradas().painel().b_parar, &t.paradas().painel()},
      {"btnLerPreEtiqueta", t.leituras().btnLerPreEtiqueta, t.ToolBar1},
      {"btnCarregarGRF", t.graficos().btnCarregarGRF, t.ToolBar1},
      {"gbRastreabilidadePc", &t.leituras().painelRastreabilidade(), &t},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(unico(c.nome), c.widget);
    EXPECT_TRUE(c.parte->isAncestorOf(c.widget));
    EXPECT_EQ(c.widget->window(), &t);
  }
  // The slaughter lots stand in the middle column, not beside the issued boxes.
  EXPECT_FALSE(colunaDireita->isAncestorOf(&t.lotes().painelLoteAbate()));
}

TEST_F(PaineisTela, BotoesDaBarraNaOrdem) {
  abrir(101);
  station::TF_ImpressaoEtiquetas& t = *tela;
  QHBoxLayout* barra = t.toolBarLayout();
  const std::vector<QWidget*> ordem = {t.B_Sair, t.B_SaldoProducao, t.pallets().painel().btnEtqPallet,
                                       t.graficos().btnCarregarGRF, t.leituras().btnLerPreEtiqueta};
  for (size_t i = 1; i < ordem.size(); ++i) {
    SCOPED_TRACE(ordem[i]->objectName().toStdString());
    EXPECT_LT(barra->indexOf(ordem[i - 1]), barra->indexOf(ordem[i]));
    EXPECT_EQ(qobject_cast<QToolButton*>(ordem[i])->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(qobject_cast<QToolButton*>(ordem[i])->autoRaise());
  }
}

TEST_F(PaineisTela, GradeDeLotesNaOrdemDeTabulacaoOndeEsta) {
  abrir(101);
  station::TF_ImpressaoEtiquetas& t = *tela;
  // Walk the screen's tab order once round.
  std::vector<QWidget*> cadeia;
  for (QWidget* w = t.nextInFocusChain(); w != &t && cadeia.size() < 2000; w = w->nextInFocusChain()) cadeia.push_back(w);
  auto posicao = [&](QWidget* w) { return std::find(cadeia.begin(), cadeia.end(), w) - cadeia.begin(); };
  const auto grade = posicao(t.lotes().painelLoteAbate().gridLoteAbate);
  ASSERT_LT(grade, static_cast<std::ptrdiff_t>(cadeia.size()));
  // After the weighing controls of the middle column, before the tares of the right column.
  EXPECT_LT(posicao(t.Edit2), grade);
  EXPECT_LT(posicao(t.ndtPesoPadrao), grade);
  EXPECT_LT(grade, posicao(t.cmbRecipienteIndustrial));
}

}  // namespace
