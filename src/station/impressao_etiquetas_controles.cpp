// The controls of the station screen and their arrangement: products panel on the left, the
// header, product entry, tares and the large weights in the middle, the boxes issued on the right,
// the function-key buttons at the bottom.
#include "platform/ui/query_model.h"
#include "station/impressao_etiquetas.h"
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

// Returns the pointer it was given with its concrete type, so a control can be created, named and
// assigned to a member in one expression. The object name is what findChild and the #name
// selectors of style sheets match, so a renamed control needs those updated too.
template <typename W>
W* nomeado(W* w, const char* nome) {
  w->setObjectName(QString::fromLatin1(nome));
  return w;
}

// The font is copied, changed and set again because font() gives read-only access. Only size and
// weight change, so the family still comes from the application or the parent.
QLabel* rotulo(const QString& texto, QWidget* pai, int tamanho = 10, bool negrito = false) {
  auto* l = new QLabel(texto, pai);
  QFont f = l->font();
  f.setPointSize(tamanho);
  f.setBold(negrito);
  l->setFont(f);
  return l;
}

// Starts at 0.000 so the field reads as a weight before a real one is set. Right alignment keeps
// the decimal points of stacked values in line as long as their texts have the same number of
// decimals.
QLabel* valor(const char* nome, QWidget* pai, int tamanho = 11) {
  auto* l = nomeado(new QLabel(QStringLiteral("0.000"), pai), nome);
  QFont f = l->font();
  f.setPointSize(tamanho);
  f.setBold(true);
  l->setFont(f);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// These buttons refuse focus, so a click leaves the keyboard in the field being used and further
// typing still arrives there. The height and font are starting values: BitBtn3 raises both after
// this call.
QPushButton* botao(const char* nome, const QString& texto, QWidget* pai) {
  auto* b = nomeado(new QPushButton(texto, pai), nome);
  b->setFocusPolicy(Qt::NoFocus);
  b->setMinimumHeight(44);
  QFont f = b->font();
  f.setPointSize(11);
  f.setBold(true);
  b->setFont(f);
  return b;
}

// A weight display: a caption above a large number on a dark panel.
QLabel* peso(const char* nome, const QString& titulo, QGridLayout* grade, int coluna, QWidget* pai) {
  // The caption goes in row 0 and the number in row 1 of the same column, so calls with columns 0,
  // 1 and 2 line up side by side. Row 2 stays free, and the caller uses it for the standard weight
  // field.
  grade->addWidget(rotulo(titulo, pai, 12, true), 0, coluna, Qt::AlignHCenter);
  auto* l = nomeado(new QLabel(QStringLiteral("0.000"), pai), nome);
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setPointSize(36);
  f.setBold(true);
  l->setFont(f);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for "9999.999" at this size.
  l->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("9999.999")) + 28);
  l->setMinimumHeight(84);
  // Padding takes 10 pixels and the border 2 on each side, 24 in all, so the 28 added to the text
  // width above leave 4 to spare. Raise that margin together with the padding or border, or the
  // widest number gets cut. The disabled rule greys the digits, as the fixed green would otherwise
  // stay.
  l->setStyleSheet(QStringLiteral("QLabel{background:#101010;color:#30ff30;border:2px solid #404040;padding:4px 10px;}"
                                  "QLabel:disabled{color:#606060;}"));
  grade->addWidget(l, 1, coluna);
  return l;
}

}  // namespace

// Builds the whole screen once and stores the controls in members; it connects no signals and
// starts no timers. Most controls are created with the screen as parent, but adding one to the
// layout of a panel makes Qt move it under that panel. This is why hiding a panel also hides the
// captions and fields inside it. Controls that are hidden or disabled here keep that state until
// other code changes it.
void TF_ImpressaoEtiquetas::criarControles() {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
  setWindowTitle(QStringLiteral("Saída da Produção"));
  resize(1280, 860);

  // Top tool bar.
  B_SaldoProducao = addToolButton(QStringLiteral("B_SaldoProducao"), QStringLiteral("Saldo &Produção"));
  // Disabled, not hidden: the button keeps its place in the bar and shows greyed. The buttons set
  // invisible below take no room until they are shown.
  B_SaldoProducao->setEnabled(false);
  btnEtqPallet = addToolButton(QStringLiteral("btnEtqPallet"), QStringLiteral("Etq. Pallet"),
                               QStringLiteral("Segunda via etiqueta pallet"));
  btnEtqPallet->setVisible(false);
  btnCarregarGRF = addToolButton(QStringLiteral("btnCarregarGRF"), QStringLiteral("&Carregar GRF"));
  btnCarregarGRF->setVisible(false);
  btnLerPreEtiqueta = addToolButton(QStringLiteral("btnLerPreEtiqueta"), QStringLiteral("<F9> &Ler Pré-Etiqueta"));
  btnLerPreEtiqueta->setEnabled(false);

  auto* corpo = new QHBoxLayout;
  // The stretch of 1 gives the body all the spare height of the window. The bottom bar is added to
  // the same layout later with no stretch, so it keeps its natural height.
  clientLayout()->addLayout(corpo, 1);

  // Left column: the products of the running order.
  pnlProdutosProcessos = nomeado(new QWidget(this), "pnlProdutosProcessos");
  // The width is held between 250 and 320 pixels, so long product names cannot push the middle
  // column aside and a narrow window cannot squeeze the list away.
  pnlProdutosProcessos->setMinimumWidth(250);
  pnlProdutosProcessos->setMaximumWidth(320);
  auto* esquerda = new QVBoxLayout(pnlProdutosProcessos);
  esquerda->setContentsMargins(0, 0, 0, 0);
  auto* filtros = new QGridLayout;
  filtros->addWidget(rotulo(QStringLiteral("Itens a Produzir"), this), 0, 0);
  cmbItens = nomeado(new QComboBox(this), "cmbItens");
  // The order of the items fixes their indexes: 0 for all items, 1 for the own station. The first
  // item added to an empty combo box becomes the current one, so the list starts on index 0.
  // Insert new choices at the end if code reads the index.
  cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
  filtros->addWidget(cmbItens, 1, 0);
  filtros->addWidget(rotulo(QStringLiteral("Classificar por"), this), 0, 1);
  cmbClassificar = nomeado(new QComboBox(this), "cmbClassificar");
  cmbClassificar->addItems({QStringLiteral("Descrição"), QStringLiteral("Código Produto"), QStringLiteral("Mais Produzido")});
  filtros->addWidget(cmbClassificar, 1, 1);
  esquerda->addLayout(filtros);
  ctrlProdutos = nomeado(new QTableWidget(this), "ctrlProdutos");
  // One column stretched over the full width, with both headers hidden, makes the table look like
  // a list of tall cards. The hidden vertical header still sets the row height, 64 pixels for each
  // row added later.
  ctrlProdutos->setColumnCount(1);
  ctrlProdutos->horizontalHeader()->setVisible(false);
  ctrlProdutos->horizontalHeader()->setStretchLastSection(true);
  ctrlProdutos->verticalHeader()->setVisible(false);
  ctrlProdutos->verticalHeader()->setDefaultSectionSize(64);
  // A click selects a whole row, one at a time, and cells cannot be edited. Without focus, the
  // list also does not take the keyboard from the product field when it is clicked.
  ctrlProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
  ctrlProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
  ctrlProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ctrlProdutos->setFocusPolicy(Qt::NoFocus);
  esquerda->addWidget(ctrlProdutos, 1);
  corpo->addWidget(pnlProdutosProcessos);

  // Middle column.
  auto* meio = new QVBoxLayout;
  // Only the middle column has a stretch factor, so it takes the extra width. At the initial 1280
  // pixels, a left panel at its limit of 320 and a right grid at its minimum of 300 leave it about
  // 660, less margins and spacing.
  corpo->addLayout(meio, 1);

  auto* cabecalho = new QGridLayout;
  meio->addLayout(cabecalho);
  cabecalho->addWidget(rotulo(QStringLiteral("Linha"), this), 0, 0);
  DBLookupComboBox2 = nomeado(new QComboBox(this), "DBLookupComboBox2");
  DBLookupComboBox2->setMinimumWidth(180);
  cabecalho->addWidget(DBLookupComboBox2, 1, 0);
  pnlProcesso = nomeado(new QWidget(this), "pnlProcesso");
  auto* proc = new QVBoxLayout(pnlProcesso);
  proc->setContentsMargins(0, 0, 0, 0);
  proc->addWidget(rotulo(QStringLiteral("Processo"), this));
  cmbProcessoDetalhe = nomeado(new QComboBox(this), "cmbProcessoDetalhe");
  proc->addWidget(cmbProcessoDetalhe);
  // The panel spans both rows because it holds its own caption and combo box. They can then be
  // shown or hidden as one, while the neighbouring columns keep their captions in row 0 and fields
  // in row 1.
  cabecalho->addWidget(pnlProcesso, 0, 1, 2, 1);
  cabecalho->addWidget(rotulo(QStringLiteral("Ordem Produção"), this), 0, 2);
  cmbPrioridadeOP = nomeado(new QComboBox(this), "cmbPrioridadeOP");
  cmbPrioridadeOP->setMinimumWidth(200);
  cmbPrioridadeOP->setEnabled(false);
  cabecalho->addWidget(cmbPrioridadeOP, 1, 2);
  lblBalanca = nomeado(rotulo(QStringLiteral("Balança"), this), "lblBalanca");
  cabecalho->addWidget(lblBalanca, 0, 3);
  auto* balanca = new QHBoxLayout;
  cmbBalanca = nomeado(new QComboBox(this), "cmbBalanca");
  cmbBalanca->setMinimumWidth(160);
  balanca->addWidget(cmbBalanca, 1);
  StatusBalanca = new Lampada(QStringLiteral("StatusBalanca"), this, 26);
  balanca->addWidget(StatusBalanca);
  cabecalho->addLayout(balanca, 1, 3);

  auto* cabecalho2 = new QGridLayout;
  meio->addLayout(cabecalho2);
  pnlEtiqueta = nomeado(new QWidget(this), "pnlEtiqueta");
  auto* etq = new QVBoxLayout(pnlEtiqueta);
  etq->setContentsMargins(0, 0, 0, 0);
  etq->addWidget(rotulo(QStringLiteral("Etiqueta O.P(F7)"), this));
  edtEtiqueta = nomeado(new QLineEdit(this), "edtEtiqueta");
  etq->addWidget(edtEtiqueta);
  // Hidden at the start together with its caption. The panel is alone in column 0, so that column
  // collapses and the lot column moves to the left edge until the panel is shown.
  pnlEtiqueta->setVisible(false);
  cabecalho2->addWidget(pnlEtiqueta, 0, 0, 2, 1);
  cabecalho2->addWidget(rotulo(QStringLiteral("Lote"), this), 0, 1);
  auto* lote = new QHBoxLayout;
  Label22 = nomeado(rotulo(QString(), this, 12, true), "Label22");
  // The label starts empty, and the minimum width keeps its place so the text beside it does not
  // jump when a value arrives. The stretch on Label16 gives the rest of the row to the longer
  // text.
  Label22->setMinimumWidth(70);
  Label16 = nomeado(rotulo(QString(), this, 10), "Label16");
  lote->addWidget(Label22);
  lote->addWidget(Label16, 1);
  cabecalho2->addLayout(lote, 1, 1);
  cabecalho2->addWidget(rotulo(QStringLiteral("Usuário"), this), 0, 2);
  Label14 = nomeado(rotulo(QString(), this, 12, true), "Label14");
  cabecalho2->addWidget(Label14, 1, 2);
  cabecalho2->addWidget(rotulo(QStringLiteral("Origem"), this), 0, 3);
  Label15 = nomeado(rotulo(QString(), this, 12, true), "Label15");
  cabecalho2->addWidget(Label15, 1, 3);
  gbRastreabilidadePc = nomeado(new QGroupBox(QStringLiteral("Rastreabilidade Peças"), this), "gbRastreabilidadePc");
  gbRastreabilidadePc->setVisible(false);
  cabecalho2->addWidget(gbRastreabilidadePc, 0, 4, 2, 1);

  // Product entry.
  auto* entradaBox = new QGridLayout;
  meio->addLayout(entradaBox);
  entradaBox->addWidget(rotulo(QStringLiteral("Produto"), this, 12, true), 0, 0);
  auto* produto = new QHBoxLayout;
  Edit2 = nomeado(new QLineEdit(this), "Edit2");
  // This copy of the font is set on the product field and again on the piece count below, so both
  // entries keep the same size. Change it before the first setFont, since each call takes the font
  // as it is at that moment.
  QFont fp = Edit2->font();
  fp.setPointSize(22);
  fp.setBold(true);
  Edit2->setFont(fp);
  Edit2->setMinimumWidth(200);
  produto->addWidget(Edit2, 1);
  SpeedButton1 = nomeado(new QToolButton(this), "SpeedButton1");
  SpeedButton1->setText(QStringLiteral("..."));
  SpeedButton1->setToolTip(QStringLiteral("Pesquisa Produto"));
  SpeedButton1->setMinimumSize(44, 44);
  produto->addWidget(SpeedButton1);
  entradaBox->addLayout(produto, 1, 0);
  entradaBox->addWidget(rotulo(QStringLiteral("Peças (F3)"), this, 12, true), 0, 1);
  AdrockSpinEdit1 = nomeado(new QSpinBox(this), "AdrockSpinEdit1");
  // A spin box accepts only 0 to 99 by default and clamps what is set beyond its limits. With this
  // range 150 pieces stay 150, while 100000 becomes 99999.
  AdrockSpinEdit1->setRange(0, 99999);
  AdrockSpinEdit1->setFont(fp);
  AdrockSpinEdit1->setMinimumWidth(110);
  entradaBox->addWidget(AdrockSpinEdit1, 1, 1);
  auto* datas = new QGridLayout;
  lblDataImpressao = nomeado(rotulo(QStringLiteral("&Data Impressão"), this, 10, true), "lblDataImpressao");
  Checkbox_Data = nomeado(new QCheckBox(this), "Checkbox_Data");
  // The check box has no text of its own, so the mnemonic sits on the label, and the buddy link
  // sends Alt+D to the check box. The label for fixing the date works the same way with Alt+F.
  lblDataImpressao->setBuddy(Checkbox_Data);
  datas->addWidget(Checkbox_Data, 0, 0);
  datas->addWidget(lblDataImpressao, 0, 1);
  AdrockDateTimeEdit1 = nomeado(new QDateEdit(this), "AdrockDateTimeEdit1");
  AdrockDateTimeEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  AdrockDateTimeEdit1->setCalendarPopup(true);
  QFont fd = AdrockDateTimeEdit1->font();
  fd.setPointSize(14);
  AdrockDateTimeEdit1->setFont(fd);
  // The date spans columns 0 and 1, under the check box and its label. The option to fix the date
  // uses columns 2 and 3 of row 0, so it sits to the right without widening the date field.
  datas->addWidget(AdrockDateTimeEdit1, 1, 0, 1, 2);
  cbDataFixa = nomeado(new QCheckBox(this), "cbDataFixa");
  lblFixar = nomeado(rotulo(QStringLiteral("&Fixar"), this, 10, true), "lblFixar");
  lblFixar->setBuddy(cbDataFixa);
  datas->addWidget(cbDataFixa, 0, 2);
  datas->addWidget(lblFixar, 0, 3);
  entradaBox->addLayout(datas, 0, 2, 2, 1);
  pnlDataAbate = nomeado(new QWidget(this), "pnlDataAbate");
  auto* abate = new QVBoxLayout(pnlDataAbate);
  abate->setContentsMargins(0, 0, 0, 0);
  abate->addWidget(rotulo(QStringLiteral("Data Abate(Rep.)"), this));
  dtpDataAbate = nomeado(new QDateEdit(this), "dtpDataAbate");
  dtpDataAbate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  abate->addWidget(dtpDataAbate);
  pnlDataAbate->setVisible(false);
  entradaBox->addWidget(pnlDataAbate, 0, 3, 2, 1);

  Label5 = nomeado(new QLabel(this), "Label5");
  QFont f5 = Label5->font();
  f5.setPointSize(24);
  f5.setBold(true);
  Label5->setFont(f5);
  Label5->setMinimumHeight(48);
  // Long text wraps onto further lines instead of forcing the middle column wider. The minimum
  // height reserves the first line, so the weights below do not move when the label goes from
  // empty to a single line.
  Label5->setWordWrap(true);
  Label5->setStyleSheet(QStringLiteral("QLabel{color:#00309a;}"));
  meio->addWidget(Label5);

  // Weights and tares.
  auto* pesosLinha = new QHBoxLayout;
  meio->addLayout(pesosLinha);
  auto* pesos = new QGridLayout;
  lblPesoBruto = peso("lblPesoBruto", QStringLiteral("Peso Bruto"), pesos, 0, this);
  lblTara = peso("lblTara", QStringLiteral("Tara"), pesos, 1, this);
  lblPesoLiq = peso("lblPesoLiq", QStringLiteral("Peso Líquido"), pesos, 2, this);
  // Replaces the minimum width set by the helper, which reserves eight characters, with room for
  // the six of 99.999. The width is measured with the label's own font, so it follows a change of
  // the display size. It is only a minimum: a longer tare still widens the label.
  lblTara->setMinimumWidth(QFontMetrics(lblTara->font()).horizontalAdvance(QStringLiteral("99.999")) + 28);
  ndtPesoPadrao = nomeado(new QDoubleSpinBox(this), "ndtPesoPadrao");
  // Three decimals match the weight displays. The defaults of a double spin box are two decimals
  // and a maximum of 99.99, so without these two calls a standard weight of 120.500 would be
  // clamped to 99.99.
  ndtPesoPadrao->setDecimals(3);
  ndtPesoPadrao->setRange(0, 999999);
  ndtPesoPadrao->setGroupSeparatorShown(true);
  QFont fn = ndtPesoPadrao->font();
  fn.setPointSize(28);
  fn.setBold(true);
  ndtPesoPadrao->setFont(fn);
  ndtPesoPadrao->setVisible(false);
  // Sits in row 2, right under the gross weight. While it is hidden the row takes no height, so
  // the displays look the same as without it.
  pesos->addWidget(ndtPesoPadrao, 2, 0);
  pesosLinha->addLayout(pesos, 1);

  GroupBox2 = nomeado(new QGroupBox(QStringLiteral("Taras"), this), "GroupBox2");
  auto* taras = new QVBoxLayout(GroupBox2);
  taras->setSpacing(2);
  auto* emb = new QGridLayout;
  emb->addWidget(rotulo(QStringLiteral("Embalagem"), this), 0, 0);
  PESO_EMBALAGEM = valor("PESO_EMBALAGEM", this);
  emb->addWidget(PESO_EMBALAGEM, 0, 1);
  emb->addWidget(rotulo(QStringLiteral("Plástico"), this), 0, 2);
  PESO_EMBALAGEM_PLASTICA = valor("PESO_EMBALAGEM_PLASTICA", this);
  emb->addWidget(PESO_EMBALAGEM_PLASTICA, 0, 3);
  taras->addLayout(emb);
  // The container and rod tares share one panel so they can be switched together. Each row holds
  // the caption, the input and the resulting tare, which keeps the two tare values aligned in
  // column 2.
  pnlTaraRecipienteIndustrial = nomeado(new QWidget(this), "pnlTaraRecipienteIndustrial");
  auto* rec = new QGridLayout(pnlTaraRecipienteIndustrial);
  rec->setContentsMargins(0, 0, 0, 0);
  rec->addWidget(rotulo(QStringLiteral("Recipiente"), this), 0, 0);
  cmbRecipienteIndustrial = nomeado(new QComboBox(this), "cmbRecipienteIndustrial");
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
  pnlTaraRecipienteIndustrial->setVisible(false);
  taras->addWidget(pnlTaraRecipienteIndustrial);
  pnlOutrasTaras = nomeado(new QWidget(this), "pnlOutrasTaras");
  auto* outras = new QGridLayout(pnlOutrasTaras);
  outras->setContentsMargins(0, 0, 0, 0);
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
  taras->addWidget(pnlOutrasTaras);
  // The height is fixed, so showing or hiding the tare panels inside does not resize the group or
  // shift the rows below it. A new row of tares needs a larger value here, because the group will
  // not grow by itself.
  GroupBox2->setFixedHeight(144);
  GroupBox2->setMinimumWidth(260);
  pesosLinha->addWidget(GroupBox2);

  // Weighing switches, print button, lamp.
  auto* comandos = new QHBoxLayout;
  meio->addLayout(comandos);
  auto* opcoes = new QGridLayout;
  CheckBox5 = nomeado(new QCheckBox(QStringLiteral("Peso Padrão"), this), "CheckBox5");
  CheckBox2 = nomeado(new QCheckBox(QStringLiteral("&Pesagem Automática"), this), "CheckBox2");
  CheckBox2->setToolTip(QStringLiteral("Registra a pesagem automaticamente assim que a balança é estabilizada"));
  CheckBox1 = nomeado(new QCheckBox(QStringLiteral("&Múltiplas Etiquetas"), this), "CheckBox1");
  cbPesoPadraoVariavel = nomeado(new QCheckBox(QStringLiteral("&Peso Padrão Variável"), this), "cbPesoPadraoVariavel");
  cbPesoPadraoVariavel->setVisible(false);
  // Each check box keeps its own font and changes only in size. The list sets nothing but the
  // font; the positions come from the grid calls that follow, so a new option has to be added in
  // both places.
  for (QCheckBox* c : {CheckBox5, CheckBox2, CheckBox1, cbPesoPadraoVariavel}) {
    QFont f = c->font();
    f.setPointSize(11);
    c->setFont(f);
  }
  opcoes->addWidget(CheckBox5, 0, 0);
  opcoes->addWidget(CheckBox2, 0, 1);
  opcoes->addWidget(CheckBox1, 1, 0);
  opcoes->addWidget(cbPesoPadraoVariavel, 1, 1);
  comandos->addLayout(opcoes);
  b_Liga = botao("b_Liga", QStringLiteral("Liga / Desliga"), this);
  // A checkable button stays pressed after a click and pops up on the next, so its checked state
  // holds on or off. Handlers should read that state and not count clicks.
  b_Liga->setCheckable(true);
  b_Liga->setVisible(false);
  comandos->addWidget(b_Liga);
  comandos->addStretch(1);
  LedConfirma = new Lampada(QStringLiteral("LedConfirma"), this, 56);
  comandos->addWidget(LedConfirma);
  BitBtn3 = botao("BitBtn3", QStringLiteral("<F5> Imprimir"), this);
  BitBtn3->setToolTip(QStringLiteral("Confirma Impressão da Etiqueta"));
  // Replaces the minimum height of 44 given by the helper with 64 and adds a minimum width. The
  // font copied next is already bold from the helper, so only its size changes, from 11 to 18
  // points.
  BitBtn3->setMinimumSize(220, 64);
  QFont fb = BitBtn3->font();
  fb.setPointSize(18);
  BitBtn3->setFont(fb);
  comandos->addWidget(BitBtn3);

  pnlEtiquetaExpedida = nomeado(new QFrame(this), "pnlEtiquetaExpedida");
  // The selector names this one frame on purpose. QLabel derives from QFrame, so a plain QFrame
  // rule would also draw the green background and border around the label inside. The object name
  // must stay equal to the name in the selector or the panel loses its colours.
  pnlEtiquetaExpedida->setStyleSheet(QStringLiteral("QFrame#pnlEtiquetaExpedida{background:#0a9b2e;border:3px solid #055a1a;}"));
  auto* exp = new QVBoxLayout(pnlEtiquetaExpedida);
  lblConfirmaPesagem = nomeado(new QLabel(pnlEtiquetaExpedida), "lblConfirmaPesagem");
  QFont fc = lblConfirmaPesagem->font();
  fc.setPointSize(30);
  fc.setBold(true);
  lblConfirmaPesagem->setFont(fc);
  lblConfirmaPesagem->setStyleSheet(QStringLiteral("color:white;"));
  exp->addWidget(lblConfirmaPesagem);
  pnlEtiquetaExpedida->setMinimumHeight(120);
  pnlEtiquetaExpedida->setVisible(false);
  meio->addWidget(pnlEtiquetaExpedida);

  pnlLoteAbate = nomeado(new QGroupBox(QStringLiteral("Lote Abate (F3)"), this), "pnlLoteAbate");
  auto* la = new QVBoxLayout(pnlLoteAbate);
  // The table is created with its two columns, because header labels are applied only to columns
  // that already exist. It starts with no rows.
  gridLoteAbate = nomeado(new QTableWidget(0, 2, this), "gridLoteAbate");
  gridLoteAbate->setHorizontalHeaderLabels({QStringLiteral("Número Lote"), QStringLiteral("Qtd de peças")});
  la->addWidget(gridLoteAbate);
  b_confirmaLote = botao("b_confirmaLote", QStringLiteral("Confirma (F5)"), this);
  la->addWidget(b_confirmaLote);
  pnlLoteAbate->setVisible(false);
  meio->addWidget(pnlLoteAbate);
  // The stretch at the end collects the spare height, so the controls above stay together at the
  // top. A hidden panel gives its space to this stretch and takes it back when shown.
  meio->addStretch(1);

  // Right column: boxes issued at this workstation.
  auto* direita = new QVBoxLayout;
  corpo->addLayout(direita);
  DBCtrlGrid1 = nomeado(new QTableView(this), "DBCtrlGrid1");
  modeloResumo = new ui::QueryTableModel(this);
  // The order of this list is the order of the columns: box number, weight, time, product. The
  // time column is given an empty caption. The product comes last, so it is the one widened by the
  // stretched last section set below; a column added after it would take over that width.
  modeloResumo->setQuery(&Q_Resumo, {{QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Etiqueta")},
                                     {QStringLiteral("PESO_EXIBIDO"), QStringLiteral("Peso")},
                                     {QStringLiteral("HORA"), QString()},
                                     {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto")}});
  DBCtrlGrid1->setModel(modeloResumo);
  DBCtrlGrid1->verticalHeader()->setVisible(false);
  DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBCtrlGrid1->setFocusPolicy(Qt::NoFocus);
  DBCtrlGrid1->setMinimumWidth(300);
  QFont fg = DBCtrlGrid1->font();
  fg.setPointSize(12);
  DBCtrlGrid1->setFont(fg);
  DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(26);
  DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
  direita->addWidget(DBCtrlGrid1, 1);
  pnlResumoLote = nomeado(new QGroupBox(this), "pnlResumoLote");
  auto* rl = new QVBoxLayout(pnlResumoLote);
  gridResumoLote = nomeado(new QTableWidget(0, 2, this), "gridResumoLote");
  gridResumoLote->setHorizontalHeaderLabels({QStringLiteral("Lote Abate"), QStringLiteral("Quantidade")});
  rl->addWidget(gridResumoLote);
  pnlResumoLote->setVisible(false);
  direita->addWidget(pnlResumoLote);
  PnlPallet = nomeado(new QGroupBox(QStringLiteral("Pallet"), this), "PnlPallet");
  // Three columns hold programmed, produced and balance, each with its caption in row 1, value in
  // row 2 and unit in row 3. The pallet text spans all three in row 0. In row 4 the close button
  // covers two columns and the reopen button the third.
  auto* pl = new QGridLayout(PnlPallet);
  lb_Pallet = nomeado(rotulo(QString(), this, 14, true), "lb_Pallet");
  pl->addWidget(lb_Pallet, 0, 0, 1, 3);
  pl->addWidget(rotulo(QStringLiteral("Programado"), this), 1, 0);
  lblPalletProgramado = nomeado(rotulo(QString(), this, 12, true), "lblPalletProgramado");
  pl->addWidget(lblPalletProgramado, 2, 0);
  lb_UndProgramado = nomeado(rotulo(QString(), this), "lb_UndProgramado");
  pl->addWidget(lb_UndProgramado, 3, 0);
  pl->addWidget(rotulo(QStringLiteral("Produzido"), this), 1, 1);
  lblPalletProduzido = nomeado(rotulo(QString(), this, 12, true), "lblPalletProduzido");
  pl->addWidget(lblPalletProduzido, 2, 1);
  lb_UndProduzido = nomeado(rotulo(QString(), this), "lb_UndProduzido");
  pl->addWidget(lb_UndProduzido, 3, 1);
  pl->addWidget(rotulo(QStringLiteral("Saldo"), this), 1, 2);
  lblPalletSaldo = nomeado(rotulo(QString(), this, 12, true), "lblPalletSaldo");
  pl->addWidget(lblPalletSaldo, 2, 2);
  lb_UndSaldo = nomeado(rotulo(QString(), this), "lb_UndSaldo");
  pl->addWidget(lb_UndSaldo, 3, 2);
  b_pallet = botao("b_pallet", QStringLiteral("<F4>Encerrar"), this);
  b_reabrirpallet = botao("b_reabrirpallet", QStringLiteral("<F6> Reabrir"), this);
  pl->addWidget(b_pallet, 4, 0, 1, 2);
  pl->addWidget(b_reabrirpallet, 4, 2);
  PnlPallet->setVisible(false);
  direita->addWidget(PnlPallet);

  // Bottom tool bar.
  auto* rodape = new QHBoxLayout;
  // Added after the body, so the bar lands below it.
  clientLayout()->addLayout(rodape);
  // The key names in these captions are plain text and bind nothing. Qt creates a shortcut only
  // from the letter after the ampersand, here Alt+O, so a function key has to be handled
  // separately and kept in step with its caption.
  B_Producao = botao("B_Producao", QStringLiteral("<F1> Pr&odução"), this);
  btnProduto = botao("btnProduto", QStringLiteral("<F2> Produto"), this);
  B_UltimaEtiqueta = botao("B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"), this);
  B_SegundaVia = botao("B_SegundaVia", QStringLiteral("<F10>2ª &Via"), this);
  B_Estorno = botao("B_Estorno", QStringLiteral("<F11>&Estorno"), this);
  b_EstornaUltimaEtiqueta = botao("b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"), this);
  B_Tara = botao("B_Tara", QStringLiteral("<Alt+F6>Tara"), this);
  B_Lote = botao("B_Lote", QStringLiteral("<Alt+F9>&Lote"), this);
  // The order of this list is the order on screen from left to right. The buttons are already
  // created, so changing the order here does not affect the members.
  for (QPushButton* b : {B_Producao, btnProduto, B_UltimaEtiqueta, B_SegundaVia, B_Estorno, b_EstornaUltimaEtiqueta,
                         B_Tara, B_Lote})
    rodape->addWidget(b);
  // The stop button has its own panel with no margins, so it lines up with the other buttons when
  // shown. Show the panel, not just the button: a child stays invisible while its parent is
  // hidden.
  pnlParar = nomeado(new QWidget(this), "pnlParar");
  auto* parar = new QHBoxLayout(pnlParar);
  parar->setContentsMargins(0, 0, 0, 0);
  b_parar = botao("b_parar", QStringLiteral("<F12> Parar"), this);
  parar->addWidget(b_parar);
  pnlParar->setVisible(false);
  rodape->addWidget(pnlParar);

  // Timers.
  Timer1 = nomeado(new QTimer(this), "Timer1");
  Timer1->setInterval(500);
  TimerEtiquetaLida = nomeado(new QTimer(this), "TimerEtiquetaLida");
  TimerEtiquetaLida->setInterval(4000);
  Timer2 = nomeado(new QTimer(this), "Timer2");
  Timer2->setInterval(500);
  TimerLeitorUSB = nomeado(new QTimer(this), "TimerLeitorUSB");
  TimerLeitorUSB->setInterval(200);
}

}  // namespace station
