// The controls of the station screen and their arrangement: products panel on the left, the
// header, product entry, tares and the large weights in the middle, the boxes issued on the right,
// the function-key buttons at the bottom.
#include "host/error_form.h"
#include "host/languages.h"
#include "platform/ui/query_model.h"
#include "station/graficos/graficos_impressora.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/leituras/painel_rastreabilidade.h"
#include "station/lotes/lotes_producao.h"
#include "station/lotes/paineis_lote.h"
#include "station/pallets/painel_pallet.h"
#include "station/paradas/controle_paradas.h"
#include "station/paradas/painel_parar.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/widgets_estacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// Builds a small value label for the tares. It only creates the label: the caller places it in a
// grid and keeps the pointer, whereas peso puts its label into the grid itself. The text starts at
// "0.000", so a tare reads as zero until a workflow writes one, and right alignment keeps the
// decimals of stacked values under each other.
QLabel* valor(const char* nome, QWidget* pai, int tamanho = 11) {
  auto* l = nomeado(new QLabel(QStringLiteral("0.000"), pai), nome);
  QFont f = l->font();
  f.setPointSize(tamanho);
  f.setBold(true);
  l->setFont(f);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// A weight display: a caption above a large number on a dark panel. The number grows with the
// room the screen gives it.
QLabel* peso(const char* nome, const QString& titulo, const QString& amostra, QGridLayout* grade, int coluna,
             QWidget* pai) {
  // One call fills one column of the shared grid: the caption in row 0, the number in row 1. Row 2
  // stays free for the caller, which puts the standard weight there.
  grade->addWidget(rotulo(titulo, pai, 12, true), 0, coluna, Qt::AlignHCenter);
  auto* l = new RotuloAjustado(QString::fromLatin1(nome), amostra, pai, 18);
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setPointSize(18);
  f.setBold(true);
  l->setFont(f);
  l->setText(QStringLiteral("0.000"));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The second rule greys the number when the label is disabled. Qt disables children along with
  // their parent, so locking the whole weights panel is enough to grey all three displays.
  l->setStyleSheet(QStringLiteral("QLabel{background:#101010;color:#30ff30;border:2px solid #404040;padding:2px 8px;}"
                                  "QLabel:disabled{color:#606060;}"));
  grade->addWidget(l, 1, coluna);
  // Spare height goes to the number row alone, so the caption keeps its size. The call is repeated
  // for every display in the same grid, which changes nothing after the first.
  grade->setRowStretch(1, 1);
  return l;
}

// A combo box that may be narrower than its longest entry (the entry is elided).
QComboBox* combo(const char* nome, QWidget* pai, int letras = 10) {
  auto* c = nomeado(new QComboBox(pai), nome);
  // The size hint comes from the length set on the next line and not from the entries, so filling
  // the box later with long descriptions cannot widen its column. The Expanding policy still lets
  // the box use any width the layout has left.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(letras);
  c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return c;
}

// A caption above its control.
QVBoxLayout* legenda(QLabel* titulo) {
  // Returns a layout without a parent that holds only the caption. The caller adds the control
  // below it and then adds the layout to another one, which takes ownership of it.
  auto* v = new QVBoxLayout;
  v->setSpacing(1);
  v->addWidget(titulo);
  return v;
}

}  // namespace

// Builds every widget of the screen, and nests the layouts as header, body and key bar in
// clientLayout, in that order. The pallet, graphics, reading, lot and stoppage workflows must
// exist before the call, because their buttons and panels are dereferenced and placed here. It is
// meant to run once: a second call would add another set of widgets and redirect the member
// pointers to it. Apart from the recording watch near the end, no signal is connected here.
void TF_ImpressaoEtiquetas::criarControles() {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
  setWindowTitle(QStringLiteral("Saída da Produção"));
  // Every part of the screen is laid out: it fits 1024x768 with every panel shown and gives a
  // larger display to the weights and the lists. It opens maximised on its screen (showEvent).

  // Top tool bar.
  B_SaldoProducao = addToolButton(QStringLiteral("B_SaldoProducao"), QStringLiteral("Saldo &Produção"));
  // Starts disabled, as cmbPrioridadeOP does below, and nothing in this method enables either of
  // them. Code that loads the data behind them has to do it.
  B_SaldoProducao->setEnabled(false);
  // These three buttons belong to their workflows, which keep the pointers. The screen only gives
  // them a place on the bar.
  addToolButton(pallets_->painel().btnEtqPallet);
  addToolButton(graficos_->btnCarregarGRF);
  addToolButton(leituras_->btnLerPreEtiqueta);
  // A database that keeps the screen waiting says so at the right end of the tool bar.
  lblBancoOcupado = new AvisoBancoOcupado(QStringLiteral("lblBancoOcupado"), ToolBar1);
  ToolBar1->layout()->addWidget(lblBancoOcupado);

  // Header across the whole width: line, process, order and scale; then the order label, lot,
  // user, origin and the piece traceability.
  auto* cabecalho = new QGridLayout;
  cabecalho->setHorizontalSpacing(8);
  cabecalho->setVerticalSpacing(2);
  clientLayout()->addLayout(cabecalho);
  auto* linhaBox = legenda(rotulo(QStringLiteral("Linha"), this));
  DBLookupComboBox2 = combo("DBLookupComboBox2", this, 14);
  linhaBox->addWidget(DBLookupComboBox2);
  cabecalho->addLayout(linhaBox, 0, 0);
  // Caption and combo sit in a widget of their own because a layout cannot be hidden: one
  // setVisible on the panel takes both away. Its visibility also counts as state, since idProcesso
  // gives 0 while the panel is hidden.
  pnlProcesso = nomeado(new QWidget(this), "pnlProcesso");
  auto* proc = new QVBoxLayout(pnlProcesso);
  proc->setContentsMargins(0, 0, 0, 0);
  proc->setSpacing(1);
  proc->addWidget(rotulo(QStringLiteral("Processo"), this));
  cmbProcessoDetalhe = combo("cmbProcessoDetalhe", this, 12);
  proc->addWidget(cmbProcessoDetalhe);
  cabecalho->addWidget(pnlProcesso, 0, 1);
  auto* ordemBox = legenda(rotulo(QStringLiteral("Ordem Produção"), this));
  cmbPrioridadeOP = combo("cmbPrioridadeOP", this, 12);
  cmbPrioridadeOP->setEnabled(false);
  ordemBox->addWidget(cmbPrioridadeOP);
  cabecalho->addLayout(ordemBox, 0, 2);
  auto* balancaBox = new QVBoxLayout;
  balancaBox->setSpacing(1);
  auto* balancaTitulo = new QHBoxLayout;
  lblBalanca = nomeado(rotulo(QStringLiteral("Balança"), this), "lblBalanca");
  balancaTitulo->addWidget(lblBalanca);
  // Starts empty, so nothing shows beside the scale's caption until there is a state to report.
  // The stretch and the right alignment on adding it keep the text at the far end of the title
  // line.
  lblStatusBalanca = nomeado(rotulo(QString(), this, 10, true), "lblStatusBalanca");
  lblStatusBalanca->setStyleSheet(QStringLiteral("QLabel{color:#b05000;}"));
  balancaTitulo->addWidget(lblStatusBalanca, 1, Qt::AlignRight);
  balancaBox->addLayout(balancaTitulo);
  auto* balanca = new QHBoxLayout;
  cmbBalanca = combo("cmbBalanca", this, 12);
  balanca->addWidget(cmbBalanca, 1);
  StatusBalanca = new Lampada(QStringLiteral("StatusBalanca"), this, 22);
  balanca->addWidget(StatusBalanca);
  balancaBox->addLayout(balanca);
  cabecalho->addLayout(balancaBox, 0, 3);

  // Wrapped in a widget for the same reason as the process panel, so that the caption and the box
  // appear and disappear together. It starts hidden.
  pnlEtiqueta = nomeado(new QWidget(this), "pnlEtiqueta");
  auto* etq = new QVBoxLayout(pnlEtiqueta);
  etq->setContentsMargins(0, 0, 0, 0);
  etq->setSpacing(1);
  etq->addWidget(rotulo(QStringLiteral("Etiqueta O.P(F7)"), this));
  edtEtiqueta = nomeado(new QLineEdit(this), "edtEtiqueta");
  edtEtiqueta->setMinimumWidth(120);
  etq->addWidget(edtEtiqueta);
  pnlEtiqueta->setVisible(false);
  cabecalho->addWidget(pnlEtiqueta, 1, 0);
  auto* loteBox = legenda(rotulo(QStringLiteral("Lote"), this));
  auto* lote = new QHBoxLayout;
  Label22 = nomeado(rotulo(QString(), this, 12, true), "Label22");
  Label22->setMinimumWidth(60);
  Label16 = nomeado(rotulo(QString(), this, 10), "Label16");
  // With the width hint ignored, a long lot description gets only the room left beside the number.
  // With the default policy it would push the header columns apart each time the lot changes.
  Label16->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lote->addWidget(Label22);
  lote->addWidget(Label16, 1);
  loteBox->addLayout(lote);
  cabecalho->addLayout(loteBox, 1, 1);
  auto* pessoas = new QHBoxLayout;
  auto* usuarioBox = legenda(rotulo(QStringLiteral("Usuário"), this));
  Label14 = nomeado(rotulo(QString(), this, 12, true), "Label14");
  Label14->setProperty(host::kSemTraducao, true);   // the user's name
  usuarioBox->addWidget(Label14);
  pessoas->addLayout(usuarioBox, 1);
  auto* origemBox = legenda(rotulo(QStringLiteral("Origem"), this));
  Label15 = nomeado(rotulo(QString(), this, 12, true), "Label15");
  origemBox->addWidget(Label15);
  pessoas->addLayout(origemBox, 1);
  cabecalho->addLayout(pessoas, 1, 2);
  PainelRastreabilidade& rastreabilidade = leituras_->painelRastreabilidade();
  cabecalho->addWidget(&rastreabilidade, 1, 3);
  // The four columns share the width equally. Each one has a cell in both rows, so when
  // pnlProcesso or pnlEtiqueta is hidden the other cell still holds the column and the rest of the
  // header stays in place.
  for (int c = 0; c < 4; ++c) cabecalho->setColumnStretch(c, 1);

  auto* corpo = new QHBoxLayout;
  // The body is the only entry here with a stretch, so it takes the height that the header and the
  // key bar leave. Its columns stretch 1 : 4 : 2 within their limits. Spacing aside, 1400 pixels
  // give 200, 800 and 400. At 1920 the right column would get about 549 but stops at its maximum
  // of 480, and the other two share the remaining 1440 as 288 and 1152.
  clientLayout()->addLayout(corpo, 1);

  // Left column: the products of the running order.
  pnlProdutosProcessos = nomeado(new QWidget(this), "pnlProdutosProcessos");
  pnlProdutosProcessos->setMinimumWidth(150);
  pnlProdutosProcessos->setMaximumWidth(340);
  pnlProdutosProcessos->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* esquerda = new QVBoxLayout(pnlProdutosProcessos);
  esquerda->setContentsMargins(0, 0, 0, 0);
  auto* filtros = new QGridLayout;
  filtros->addWidget(rotulo(QStringLiteral("Itens a Produzir"), this, 9), 0, 0);
  cmbItens = combo("cmbItens", this, 6);
  cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
  filtros->addWidget(cmbItens, 1, 0);
  filtros->addWidget(rotulo(QStringLiteral("Classificar por"), this, 9), 2, 0);
  cmbClassificar = combo("cmbClassificar", this, 6);
  // The entries stand in the order of TOrdemProdutosProcesso: index 0 matches DESCRICAO, 1
  // CODIGO_PRODUTO and 2 MAIS_PRODUZIDO. Change the list and the enum together.
  cmbClassificar->addItems({QStringLiteral("Descrição"), QStringLiteral("Código Produto"), QStringLiteral("Mais Produzido")});
  filtros->addWidget(cmbClassificar, 3, 0);
  filtros->setVerticalSpacing(1);
  esquerda->addLayout(filtros);
  ctrlProdutos = nomeado(new QTableWidget(this), "ctrlProdutos");
  ctrlProdutos->setColumnCount(1);
  ctrlProdutos->horizontalHeader()->setVisible(false);
  ctrlProdutos->horizontalHeader()->setStretchLastSection(true);
  ctrlProdutos->verticalHeader()->setVisible(false);
  ctrlProdutos->verticalHeader()->setDefaultSectionSize(72);
  ctrlProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
  ctrlProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
  ctrlProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click on a product leaves the keyboard focus where it was, so typed keys, and those a
  // keyboard barcode reader sends, keep going to the same control. The box list on the right is
  // set up the same way.
  ctrlProdutos->setFocusPolicy(Qt::NoFocus);
  ctrlProdutos->setMinimumHeight(70);
  esquerda->addWidget(ctrlProdutos, 1);
  corpo->addWidget(pnlProdutosProcessos, 1);

  // Middle column.
  auto* meio = new QVBoxLayout;
  meio->setSpacing(4);
  corpo->addLayout(meio, 4);

  // Product entry.
  auto* entradaBox = new QGridLayout;
  entradaBox->setVerticalSpacing(1);
  meio->addLayout(entradaBox);
  entradaBox->addWidget(rotulo(QStringLiteral("Produto"), this, 11, true), 0, 0);
  auto* produto = new QHBoxLayout;
  Edit2 = nomeado(new QLineEdit(this), "Edit2");
  // This font is used again for the piece count below, so the two entry boxes stay the same size.
  // Changing it here changes both.
  QFont fp = Edit2->font();
  fp.setPointSize(18);
  fp.setBold(true);
  Edit2->setFont(fp);
  Edit2->setMinimumWidth(140);
  produto->addWidget(Edit2, 1);
  SpeedButton1 = nomeado(new QToolButton(this), "SpeedButton1");
  SpeedButton1->setText(QStringLiteral("..."));
  SpeedButton1->setToolTip(QStringLiteral("Pesquisa Produto"));
  SpeedButton1->setMinimumSize(40, 40);
  produto->addWidget(SpeedButton1);
  entradaBox->addLayout(produto, 1, 0);
  entradaBox->addWidget(rotulo(QStringLiteral("Peças (F3)"), this, 11, true), 0, 1);
  AdrockSpinEdit1 = nomeado(new QSpinBox(this), "AdrockSpinEdit1");
  // The spin box clamps silently: a count set from code below 0 or above 99999 becomes the nearest
  // limit, with no error.
  AdrockSpinEdit1->setRange(0, 99999);
  AdrockSpinEdit1->setFont(fp);
  AdrockSpinEdit1->setMinimumWidth(110);
  entradaBox->addWidget(AdrockSpinEdit1, 1, 1);
  // The slaughter date of reprocessing.
  pnlDataAbate = nomeado(new QWidget(this), "pnlDataAbate");
  auto* abate = new QVBoxLayout(pnlDataAbate);
  abate->setContentsMargins(0, 0, 0, 0);
  abate->setSpacing(1);
  abate->addWidget(rotulo(QStringLiteral("Data Abate(Rep.)"), this, 10, true));
  dtpDataAbate = nomeado(new QDateEdit(this), "dtpDataAbate");
  dtpDataAbate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  QFont fa = dtpDataAbate->font();
  fa.setPointSize(13);
  dtpDataAbate->setFont(fa);
  abate->addWidget(dtpDataAbate, 1);
  pnlDataAbate->setVisible(false);
  // The panel brings its own caption, so it spans both the caption row and the entry row. While it
  // is hidden its column takes no room, and the stretch on column 0 gives the free width to the
  // product box.
  entradaBox->addWidget(pnlDataAbate, 0, 2, 2, 1);
  entradaBox->setColumnStretch(0, 1);

  // The label date with its switches.
  auto* datas = new QHBoxLayout;
  meio->addLayout(datas);
  Checkbox_Data = nomeado(new QCheckBox(this), "Checkbox_Data");
  lblDataImpressao = nomeado(rotulo(QStringLiteral("&Data Impressão"), this, 10, true), "lblDataImpressao");
  // The & in a label works as a shortcut only through a buddy: Alt+D on this caption acts on the
  // check box. The same pairing joins lblFixar and cbDataFixa below.
  lblDataImpressao->setBuddy(Checkbox_Data);
  datas->addWidget(Checkbox_Data);
  datas->addWidget(lblDataImpressao);
  AdrockDateTimeEdit1 = nomeado(new QDateEdit(this), "AdrockDateTimeEdit1");
  AdrockDateTimeEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  AdrockDateTimeEdit1->setCalendarPopup(true);
  QFont fd = AdrockDateTimeEdit1->font();
  fd.setPointSize(13);
  AdrockDateTimeEdit1->setFont(fd);
  datas->addWidget(AdrockDateTimeEdit1);
  cbDataFixa = nomeado(new QCheckBox(this), "cbDataFixa");
  lblFixar = nomeado(rotulo(QStringLiteral("&Fixar"), this, 10, true), "lblFixar");
  lblFixar->setBuddy(cbDataFixa);
  datas->addSpacing(6);
  datas->addWidget(cbDataFixa);
  datas->addWidget(lblFixar);
  datas->addStretch(1);

  Label5 = nomeado(new QLabel(this), "Label5");
  QFont f5 = Label5->font();
  f5.setPointSize(18);
  f5.setBold(true);
  Label5->setFont(f5);
  // Reserves one line of text plus 4 pixels even when the label is empty, so the weights below do
  // not move when a product description or message appears or is cleared.
  Label5->setMinimumHeight(QFontMetrics(f5).height() + 4);
  Label5->setWordWrap(true);
  // The width hint is ignored so that a long message wraps inside the middle column and does not
  // widen it.
  Label5->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Label5->setStyleSheet(QStringLiteral("QLabel{color:#00309a;}"));
  meio->addWidget(Label5);

  // Weights. The issued-label panel lies over them while it is shown: it says where the weight
  // was taken, and takes no room of its own.
  auto* painelPesos = nomeado(new QWidget(this), "painelPesos");
  auto* sobrePesos = new QGridLayout(painelPesos);
  sobrePesos->setContentsMargins(0, 0, 0, 0);
  auto* pesos = new QGridLayout;
  pesos->setVerticalSpacing(1);
  // The displays are created with the screen as parent. They become children of painelPesos when
  // their grid is added to its layout, which is what lets them be locked with it.
  lblPesoBruto = peso("lblPesoBruto", QStringLiteral("Peso Bruto"), QStringLiteral("9999.999"), pesos, 0, this);
  lblTara = peso("lblTara", QStringLiteral("Tara"), QStringLiteral("9999.999"), pesos, 1, this);
  lblPesoLiq = peso("lblPesoLiq", QStringLiteral("Peso Líquido"), QStringLiteral("9999.999"), pesos, 2, this);
  // The standard weight is typed under the gross weight, inside the weights panel (locked with
  // it while slaughter lots are typed), never over a weight.
  ndtPesoPadrao = nomeado(new QDoubleSpinBox(this), "ndtPesoPadrao");
  ndtPesoPadrao->setDecimals(3);
  ndtPesoPadrao->setRange(0, 999999);
  ndtPesoPadrao->setGroupSeparatorShown(true);
  QFont fn = ndtPesoPadrao->font();
  fn.setPointSize(14);
  fn.setBold(true);
  ndtPesoPadrao->setFont(fn);
  // Ignoring the width hint keeps this box as wide as the gross weight column, so the three
  // columns stay equal when it is shown. While it is hidden, row 2 is empty and takes no height.
  ndtPesoPadrao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  ndtPesoPadrao->setVisible(false);
  pesos->addWidget(ndtPesoPadrao, 2, 0);
  for (int c = 0; c < 3; ++c) pesos->setColumnStretch(c, 1);
  sobrePesos->addLayout(pesos, 0, 0);
  pnlEtiquetaExpedida = nomeado(new QFrame(this), "pnlEtiquetaExpedida");
  // The selector carries the object name because QLabel derives from QFrame: a plain QFrame rule
  // would also draw the border around the label inside. Code that changes the colour has to keep
  // the name in the rule.
  pnlEtiquetaExpedida->setStyleSheet(QStringLiteral("QFrame#pnlEtiquetaExpedida{background:#0a9b2e;border:3px solid #055a1a;}"));
  // Ignored in both directions, the panel has no say in the size of the cell. The weights alone
  // decide it, so showing the panel does not resize anything.
  pnlEtiquetaExpedida->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  auto* exp = new QVBoxLayout(pnlEtiquetaExpedida);
  exp->setContentsMargins(4, 2, 4, 2);
  auto* confirma = new RotuloAjustado(QStringLiteral("lblConfirmaPesagem"), QStringLiteral("Pesagem\nRealizada"),
                                      pnlEtiquetaExpedida, 12, 60);
  lblConfirmaPesagem = confirma;
  QFont fc = lblConfirmaPesagem->font();
  fc.setBold(true);
  lblConfirmaPesagem->setFont(fc);
  lblConfirmaPesagem->setAlignment(Qt::AlignCenter);
  lblConfirmaPesagem->setStyleSheet(QStringLiteral("color:white;"));
  lblConfirmaPesagem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  exp->addWidget(lblConfirmaPesagem);
  pnlEtiquetaExpedida->setVisible(false);
  // Added after the weights, the panel comes later among the children of painelPesos and is
  // therefore drawn above them. Adding it first would put the numbers on top.
  sobrePesos->addWidget(pnlEtiquetaExpedida, 0, 0);
  meio->addWidget(painelPesos);

  // Weighing switches, the standard weight, the print button and its lamp.
  auto* comandos = new QHBoxLayout;
  meio->addLayout(comandos);
  auto* opcoes = new QGridLayout;
  opcoes->setVerticalSpacing(2);
  CheckBox5 = nomeado(new QCheckBox(QStringLiteral("Peso Padrão"), this), "CheckBox5");
  CheckBox2 = nomeado(new QCheckBox(QStringLiteral("&Pesagem Automática"), this), "CheckBox2");
  CheckBox2->setToolTip(QStringLiteral("Registra a pesagem automaticamente assim que a balança é estabilizada"));
  CheckBox1 = nomeado(new QCheckBox(QStringLiteral("&Múltiplas Etiquetas"), this), "CheckBox1");
  cbPesoPadraoVariavel = nomeado(new QCheckBox(QStringLiteral("&Peso Padrão Variável"), this), "cbPesoPadraoVariavel");
  cbPesoPadraoVariavel->setVisible(false);
  for (QCheckBox* c : {CheckBox5, CheckBox2, CheckBox1, cbPesoPadraoVariavel}) {
    QFont f = c->font();
    f.setPointSize(9);
    c->setFont(f);
  }
  opcoes->addWidget(CheckBox5, 0, 0);
  opcoes->addWidget(CheckBox2, 1, 0);
  opcoes->addWidget(CheckBox1, 2, 0);
  opcoes->addWidget(cbPesoPadraoVariavel, 3, 0);
  comandos->addLayout(opcoes);
  comandos->addStretch(1);
  auto* chave = new QVBoxLayout;
  chave->setSpacing(2);
  LedConfirma = new Lampada(QStringLiteral("LedConfirma"), this, 40);
  chave->addWidget(LedConfirma, 0, Qt::AlignHCenter);
  b_Liga = botao("b_Liga", QStringLiteral("Liga / Desliga"), this);
  b_Liga->setCheckable(true);
  b_Liga->setMinimumHeight(30);
  // The switch starts hidden, which leaves only the lamp in this column. Being checkable, it holds
  // its on or off state itself, even while it cannot be seen.
  b_Liga->setVisible(false);
  chave->addWidget(b_Liga);
  comandos->addLayout(chave);
  BitBtn3 = botao("BitBtn3", QStringLiteral("<F5> Imprimir"), this);
  BitBtn3->setToolTip(QStringLiteral("Confirma Impressão da Etiqueta"));
  QFont fb = BitBtn3->font();
  fb.setPointSize(15);
  BitBtn3->setFont(fb);
  BitBtn3->setMinimumHeight(50);
  comandos->addWidget(BitBtn3);

  // Slaughter lots of the box: the grid with its confirmation beside it.
  PainelLoteAbate& loteAbate = lotes_->painelLoteAbate();
  // The lots panel and the empty stretch after it divide the height left by the rows above 2 : 1,
  // so 300 pixels give about 200 and 100. When the panel is hidden the stretch takes everything,
  // and the entry controls stay at the top.
  meio->addWidget(&loteAbate, 2);
  meio->addStretch(1);

  // Right column: boxes issued at this workstation.
  auto* colunaDireita = nomeado(new QWidget(this), "colunaDireita");
  colunaDireita->setMaximumWidth(480);
  auto* direita = new QVBoxLayout(colunaDireita);
  direita->setContentsMargins(0, 0, 0, 0);
  corpo->addWidget(colunaDireita, 2);
  DBCtrlGrid1 = nomeado(new QTableView(this), "DBCtrlGrid1");
  // The concrete type is needed for the two paging callbacks, which the modeloResumo pointer does
  // not offer. They read the screen when they are called, not now: the first says whether older
  // boxes exist, the second fetches the page after the oldest box listed. The model is a child of
  // the screen whose this they capture.
  auto* caixas = new ModeloCaixasEmitidas(this);
  caixas->haMaisAntigas = [this] { return haCaixasAnteriores_; };
  caixas->paginaMaisAntiga = [this] { return proximaPaginaCaixas(); };
  modeloResumo = caixas;
  // Pairs each dataset column with its heading, in display order; the time has an empty heading.
  // Any SQL given to Q_Resumo must supply these four column names, so renaming one there means
  // renaming it here.
  modeloResumo->setQuery(&Q_Resumo, {{QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Etiqueta")},
                                     {QStringLiteral("PESO_EXIBIDO"), QStringLiteral("Peso")},
                                     {QStringLiteral("HORA"), QString()},
                                     {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto")}});
  DBCtrlGrid1->setModel(modeloResumo);
  DBCtrlGrid1->verticalHeader()->setVisible(false);
  DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBCtrlGrid1->setFocusPolicy(Qt::NoFocus);
  QFont fg = DBCtrlGrid1->font();
  fg.setPointSize(10);
  DBCtrlGrid1->setFont(fg);
  // Room for the four columns of a box: a 12-digit number, a weight, the time and the product.
  const QFontMetrics mg(fg);
  // Measured with the font just set, so the minimum follows a change of its size. The sample text
  // stands for one full row, and the 44 pixels are added for what lies beyond the text.
  DBCtrlGrid1->setMinimumWidth(mg.horizontalAdvance(QStringLiteral("000012345007 9,999.999 00:00 999999")) + 44);
  DBCtrlGrid1->setMinimumHeight(150);
  DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(mg.height() + 6);
  DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
  // The columns fit the rows in view: every box refreshes the list, and measuring all of its
  // rows each time would cost more than the box itself.
  DBCtrlGrid1->horizontalHeader()->setResizeContentsPrecision(0);
  // The box list and the lot summary share the free height 3 : 1. The pallet panel and the tares,
  // added without a stretch, get no share of it.
  direita->addWidget(DBCtrlGrid1, 3);
  PainelResumoLote& resumoLote = lotes_->painelResumoLote();
  direita->addWidget(&resumoLote, 1);
  PainelPallet& pallet = pallets_->painel();
  direita->addWidget(&pallet);

  // Tares of the box.
  GroupBox2 = nomeado(new QGroupBox(QStringLiteral("Taras"), this), "GroupBox2");
  auto* taras = new QGridLayout(GroupBox2);
  taras->setContentsMargins(6, 2, 6, 2);
  taras->setVerticalSpacing(1);
  taras->addWidget(rotulo(QStringLiteral("Embalagem"), this), 0, 0);
  PESO_EMBALAGEM = valor("PESO_EMBALAGEM", this);
  taras->addWidget(PESO_EMBALAGEM, 0, 1);
  taras->addWidget(rotulo(QStringLiteral("Plástico"), this), 0, 2);
  PESO_EMBALAGEM_PLASTICA = valor("PESO_EMBALAGEM_PLASTICA", this);
  taras->addWidget(PESO_EMBALAGEM_PLASTICA, 0, 3);
  // The further tares are grouped in one widget so that they can be hidden as a block. It spans
  // the four columns of the outer grid in a row of its own, which closes up when the block is
  // hidden. The container panel below follows the same pattern and starts hidden.
  pnlOutrasTaras = nomeado(new QWidget(this), "pnlOutrasTaras");
  auto* outras = new QGridLayout(pnlOutrasTaras);
  outras->setContentsMargins(0, 0, 0, 0);
  outras->setVerticalSpacing(1);
  outras->addWidget(rotulo(QStringLiteral("Individual"), this), 0, 0);
  EMBALAGEM_INDIVIDUAL = valor("EMBALAGEM_INDIVIDUAL", this);
  outras->addWidget(EMBALAGEM_INDIVIDUAL, 0, 1);
  outras->addWidget(rotulo(QStringLiteral("Coletiva"), this), 0, 2);
  EMBALAGEM_COLETIVA = valor("EMBALAGEM_COLETIVA", this);
  outras->addWidget(EMBALAGEM_COLETIVA, 0, 3);
  outras->addWidget(rotulo(QStringLiteral("Carretilha"), this), 1, 0);
  lblCarretilha = valor("lblCarretilha", this);
  outras->addWidget(lblCarretilha, 1, 1);
  outras->addWidget(rotulo(QStringLiteral("Gancheira"), this), 1, 2);
  lblGancheira = valor("lblGancheira", this);
  outras->addWidget(lblGancheira, 1, 3);
  taras->addWidget(pnlOutrasTaras, 1, 0, 1, 4);
  pnlTaraRecipienteIndustrial = nomeado(new QWidget(this), "pnlTaraRecipienteIndustrial");
  auto* rec = new QGridLayout(pnlTaraRecipienteIndustrial);
  rec->setContentsMargins(0, 0, 0, 0);
  rec->setVerticalSpacing(1);
  rec->addWidget(rotulo(QStringLiteral("Recipiente"), this), 0, 0);
  cmbRecipienteIndustrial = combo("cmbRecipienteIndustrial", this, 8);
  rec->addWidget(cmbRecipienteIndustrial, 0, 1);
  lblTaraRecipiente = valor("lblTaraRecipiente", this);
  rec->addWidget(lblTaraRecipiente, 0, 2);
  rec->addWidget(rotulo(QStringLiteral("Vara"), this), 1, 0);
  edtVaras = nomeado(new QSpinBox(this), "edtVaras");
  edtVaras->setRange(0, 9999);
  edtVaras->setGroupSeparatorShown(true);
  rec->addWidget(edtVaras, 1, 1);
  lblTaraVara = valor("lblTaraVara", this);
  rec->addWidget(lblTaraVara, 1, 2);
  rec->setColumnStretch(1, 1);
  pnlTaraRecipienteIndustrial->setVisible(false);
  taras->addWidget(pnlTaraRecipienteIndustrial, 2, 0, 1, 4);
  // Maximum makes the size hint the upper limit, so the group never grows taller than its contents
  // and spare height is left to the lists above it.
  GroupBox2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  direita->addWidget(GroupBox2);

  // Bottom tool bar: the function keys share the width.
  auto* rodape = new BarraTeclas(this);
  rodape->setObjectName(QStringLiteral("rodape"));
  clientLayout()->addWidget(rodape);
  // The key in angle brackets is only text. QPushButton makes a shortcut from the letter after the
  // &, here Alt+O, and none from "<F1>". Editing a caption therefore does not move a function key,
  // and a new key needs handling elsewhere as well.
  B_Producao = botao("B_Producao", QStringLiteral("<F1> Pr&odução"), this);
  btnProduto = botao("btnProduto", QStringLiteral("<F2> Produto"), this);
  B_UltimaEtiqueta = botao("B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"), this);
  B_SegundaVia = botao("B_SegundaVia", QStringLiteral("<F10>2ª &Via"), this);
  B_Estorno = botao("B_Estorno", QStringLiteral("<F11>&Estorno"), this);
  b_EstornaUltimaEtiqueta = botao("b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"), this);
  B_Tara = botao("B_Tara", QStringLiteral("<Alt+F6>Tara"), this);
  B_Lote = botao("B_Lote", QStringLiteral("<Alt+F9>&Lote"), this);
  for (QPushButton* b : {B_Producao, btnProduto, B_UltimaEtiqueta, B_SegundaVia, B_Estorno, b_EstornaUltimaEtiqueta,
                         B_Tara, B_Lote})
    rodape->adicionar(b);
  PainelParar& parar = paradas_->painel();
  // The stop panel belongs to the stoppage workflow and joins the bar after the buttons, so it is
  // the last entry.
  rodape->adicionar(&parar);

  // Timers.
  Timer1 = nomeado(new QTimer(this), "Timer1");
  Timer1->setInterval(500);
  // While a label job records a box the list shows as in recording, its end is watched.
  vigiaGravacao_ = nomeado(new QTimer(this), "vigiaGravacao");
  // Four checks a second: the end of a job is noticed about a quarter of a second later at most,
  // as long as the event loop is free.
  vigiaGravacao_->setInterval(250);
  // The check runs inside host::guarded because Qt does not support exceptions that leave a slot
  // and pass through its event loop. Giving the screen as context ends the connection when the
  // screen is destroyed.
  connect(vigiaGravacao_, &QTimer::timeout, this, [this] { host::guarded([this] { vigiarGravacoes(); }); });
  TimerEtiquetaLida = nomeado(new QTimer(this), "TimerEtiquetaLida");
  TimerEtiquetaLida->setInterval(4000);
  Timer2 = nomeado(new QTimer(this), "Timer2");
  Timer2->setInterval(500);
  TimerLeitorUSB = nomeado(new QTimer(this), "TimerLeitorUSB");
  TimerLeitorUSB->setInterval(200);
}

}  // namespace station
