/*
 * Modal form that identifies one issued box, by box number, product or pre-label, shows its
 * details and, for a reversal or a second copy, takes a reason before it accepts. Typed entries go
 * through Pesquisar or PesquisarProduto and serial readings through DataPacketLeitor; these clear
 * the old details, open Q_Etiqueta with abrirEtiqueta and hand its row to mostrarEtiqueta. That
 * step stores the identified box and enables OK, and Confirmar then checks the reason and closes
 * the form. The caller's settings, such as origemChamada, have to be in place before the first
 * show, because FormShow reads them once. After acceptance the caller reads the box through
 * numeroCaixa, idLoteEntrada and motivo.
 */
#include "station/estorno/detalhe_etiqueta.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "lookup/lookup_dialog.h"
#include "platform/db/database.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"
#include "platform/ui/prompter.h"
#include "platform/ui/sound_player.h"
#include "station/widgets_estacao.h"
#include "weighing/configuracao_serial.h"
#include "weighing/dispositivos.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace station {

namespace {

// An SQL comment put right after SELECT: it travels with the statement text and changes nothing in
// the result.
constexpr const char* kTag = "/*PRG# 4902*/";
// Settings key of the sound played when a reader identifies a box.
constexpr const char* kSomOk = "sounds/ok";

// Values of origemChamada that change the form's behaviour. With any other value the form asks for
// no reason and offers the product entry.
const QString kEstorno = QStringLiteral("ESTORNO_PRODUCAO");
const QString kNormal = QStringLiteral("NORMAL");

// Sends the text to the station's message panel; the form's questions of reason and time limit use
// dialogs instead.
void caixaMensagem(const QString& texto) {
  ui::StationMessage m;
  m.panel = texto;
  ui::prompter().stationMessage(m);
}

// Creates a bold value label owned by `pai`. The minimum width keeps the column from collapsing
// while the labels are empty.
QLabel* valor(const QString& nome, QWidget* pai) {
  auto* l = new QLabel(pai);
  l->setObjectName(nome);
  l->setMinimumWidth(140);
  l->setStyleSheet(QStringLiteral("font-weight:bold;"));
  return l;
}

// A null weight gives an empty text instead of 0.000, so a missing value does not look like a
// measured zero; 12.5 becomes "12.500".
QString peso(const db::Query& q, const char* campo) {
  const db::Field f = q.fieldByName(QString::fromLatin1(campo));
  return f.isNull() ? QString() : QString::number(f.asFloat(), 'f', 3);
}

// A reason code as a number; nullopt when the text is not a whole number.
std::optional<qint64> codigoMotivo(const QString& texto) {
  // toLongLong fails on an empty text and on trailing characters: " 12 " gives 12, while "12a" and
  // "" give nullopt.
  bool ok = false;
  const qint64 v = texto.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace

// One statement for both kinds of lookup: the two halves of the UNION ALL test :PRE_ETIQUETA
// against 0 and 1, so one half returns rows and the other none. The callers can read the same
// field names either way. A column added to one half must be added to the other at the same
// position.
QStringList TF_ImpressaoEtiquetasDetalhe::sqlEtiqueta() {
  // Shared by both halves, which therefore must use the aliases LE, P and PL.
  // LIMITE_SEGUNDOS_ETIQUETA holds the age of the label, not a limit: an Oracle date difference
  // counts days, so 0.001 day * 86400 rounds to 86 seconds. The weighing flag comes from a MAX
  // subquery so that several weighings of one entry do not multiply the row, and it is 0 when
  // there is none.
  const QString colunas = QStringLiteral(
      " LE.NUMERO_CAIXA, LE.DATA_PRODUCAO, PL.NUMERO_LOTE, LE.QUANTIDADE,"
      " NVL(LE.PESO, 0) + NVL(LE.TARA_TOTAL, 0) PESO_BRUTO, LE.TARA_TOTAL, LE.PESO PESO_LIQUIDO,"
      " TO_CHAR(P.CODIGO_PRODUTO, 'FM00000') CODIGO_PRODUTO, P.DESCRICAO, LE.ID_IDIOMA, LE.USUARIO_CRIACAO,"
      " NVL(LE.CANCELADO, 0) CANCELADO, LE.ID_TABELA_PCP, LE.ID_LOTE_ENTRADA,"
      " NVL((SELECT MAX(NVL(PD.PESAGEM_GERADA_PROCESSO_AUTOM, 0)) FROM ZENTA_PEC.PESAGEM_DESOSSA PD"
      "       WHERE PD.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA), 0) PESAGEM_GERADA_PROCESSO_AUTOM,"
      " LE.DATA_ETIQUETA, ROUND((SYSDATE - LE.DATA_ETIQUETA) * 86400) LIMITE_SEGUNDOS_ETIQUETA");
  // The box half leaves out entries that are shipped or tied to an order item. The pre-label half
  // starts from the automatic-production row and joins the entry with LEFT JOIN; its last
  // condition lets a row without an entry through, so that mostrarEtiqueta can report the row's
  // MENSAGEM_ERRO instead of finding nothing.
  return {
      QStringLiteral("SELECT ") + QLatin1String(kTag) + colunas + QStringLiteral(", NULL MENSAGEM_ERRO, NULL ID_PRE_ETIQUETA"),
      QStringLiteral("  FROM ZENTA_PCP.LOTE_ENTRADA LE"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE"),
      QStringLiteral(" WHERE :PRE_ETIQUETA = 0 AND LE.NUMERO_CAIXA = :NUMERO"),
      QStringLiteral("   AND NVL(LE.EXPEDIDO, 0) = 0 AND LE.ID_ITEM_PEDIDO_LOTE IS NULL"),
      QStringLiteral("UNION ALL"),
      QStringLiteral("SELECT ") + colunas + QStringLiteral(", PA.MENSAGEM_ERRO, PA.ID_PRE_ETIQUETA"),
      QStringLiteral("  FROM ZENTA_PCP.PRODUCAO_AUTOMATICA PA"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA"),
      QStringLiteral("  LEFT JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE"),
      QStringLiteral(" WHERE :PRE_ETIQUETA = 1 AND TO_CHAR(PA.ID_PRE_ETIQUETA) = :NUMERO"),
      QStringLiteral("   AND (LE.ID_LOTE_ENTRADA IS NULL OR (NVL(LE.EXPEDIDO, 0) = 0 AND LE.ID_ITEM_PEDIDO_LOTE IS NULL))"),
  };
}

// Builds all widgets and connections for every kind of call. What depends on the caller's fields
// (visible rows, entry mode, opening the port) waits for FormShow, since those fields are set on
// the finished object.
TF_ImpressaoEtiquetasDetalhe::TF_ImpressaoEtiquetasDetalhe(const weighing::TParametrizacaoPeriferico& periferico,
                                                         QWidget* parent)
    : ui::TF_Global_Form5(parent), parametroPeriferico(periferico), Q_Etiqueta(host::dataBase()) {
  setObjectName(QStringLiteral("TF_ImpressaoEtiquetasDetalhe"));
  setWindowTitle(QStringLiteral("Informe o Número da Etiqueta...."));
  setModal(true);
  setMinimumWidth(560);
  // The statement stays the same for the life of the form; abrirEtiqueta changes just the two
  // parameters.
  Q_Etiqueta.setSql(sqlEtiqueta());

  QVBoxLayout* raiz = clientLayout();
  // Entry mode.
  auto* modo = new QGroupBox(QStringLiteral("Leitura"), this);
  auto* gm = new QGridLayout(modo);
  rbLeitor = new QRadioButton(QStringLiteral("Leitor"), modo);
  rbLeitor->setObjectName(QStringLiteral("rbLeitor"));
  rbManual = new QRadioButton(QStringLiteral("Manual"), modo);
  rbManual->setObjectName(QStringLiteral("rbManual"));
  LedLeitor = new Lampada(QStringLiteral("LedLeitor"), modo, 18);
  btnConfigurar = new QPushButton(QStringLiteral("<F8> Configurar"), modo);
  btnConfigurar->setObjectName(QStringLiteral("btnConfigurar"));
  gm->addWidget(rbLeitor, 0, 0);
  gm->addWidget(LedLeitor, 0, 1);
  gm->addWidget(btnConfigurar, 0, 2);
  gm->addWidget(rbManual, 1, 0);
  // Creates one entry row and stores its three widgets in the members passed by reference. The
  // event filter gives the field its Enter and focus-out searches.
  auto linhaEntrada = [&](int linha, QCheckBox*& cb, const QString& texto, const QString& nomeCb, QLineEdit*& ed,
                          const QString& nomeEd, QToolButton*& bt, const QString& nomeBt) {
    cb = new QCheckBox(texto, modo);
    cb->setObjectName(nomeCb);
    ed = new QLineEdit(modo);
    ed->setObjectName(nomeEd);
    ed->installEventFilter(this);
    bt = new QToolButton(modo);
    bt->setObjectName(nomeBt);
    bt->setText(QStringLiteral("..."));
    // Without focus on the button, a click leaves the focus in the field, so the field's focus-out
    // search does not run in addition to the button's own search.
    bt->setFocusPolicy(Qt::NoFocus);
    gm->addWidget(cb, linha, 0);
    gm->addWidget(ed, linha, 1, 1, 2);
    gm->addWidget(bt, linha, 3);
  };
  linhaEntrada(2, cbEtiqueta, QStringLiteral("Etiqueta"), QStringLiteral("cbEtiqueta"), Edit1, QStringLiteral("Edit1"),
               btnPesquisarEtiqueta, QStringLiteral("btnPesquisarEtiqueta"));
  linhaEntrada(3, cbProduto, QStringLiteral("Produto"), QStringLiteral("cbProduto"), Edit2, QStringLiteral("Edit2"),
               btnPesquisarProduto, QStringLiteral("btnPesquisarProduto"));
  QCheckBox* cbPre = nullptr;
  linhaEntrada(4, cbPre, QStringLiteral("Pré-Etiqueta"), QStringLiteral("cbPreEtiqueta"), Edit4, QStringLiteral("Edit4"),
               btnPesquisarPreEtiqueta, QStringLiteral("btnPesquisarPreEtiqueta"));
  cbPreEtiqueta = cbPre;
  raiz->addWidget(modo);

  // Details.
  gbDetalhes = new QGroupBox(QStringLiteral("Detalhes da Etiqueta"), this);
  gbDetalhes->setObjectName(QStringLiteral("gbDetalhes"));
  auto* fd = new QFormLayout(gbDetalhes);
  lblProduto = valor(QStringLiteral("lblProduto"), gbDetalhes);
  lblLote = valor(QStringLiteral("lblLote"), gbDetalhes);
  lblDataProducao = valor(QStringLiteral("lblDataProducao"), gbDetalhes);
  lblQuantidade = valor(QStringLiteral("lblQuantidade"), gbDetalhes);
  lblNumeroSerie = valor(QStringLiteral("lblNumeroSerie"), gbDetalhes);
  lblPesoBruto = valor(QStringLiteral("lblPesoBruto"), gbDetalhes);
  lblTara = valor(QStringLiteral("lblTara"), gbDetalhes);
  lblPesoLiquido = valor(QStringLiteral("lblPesoLiquido"), gbDetalhes);
  lblUsuario = valor(QStringLiteral("lblUsuario"), gbDetalhes);
  lblPreEtiqueta = valor(QStringLiteral("lblPreEtiqueta"), gbDetalhes);
  fd->addRow(QStringLiteral("Produto"), lblProduto);
  fd->addRow(QStringLiteral("Lote"), lblLote);
  fd->addRow(QStringLiteral("Data Produção"), lblDataProducao);
  fd->addRow(QStringLiteral("Quantidade"), lblQuantidade);
  fd->addRow(QStringLiteral("Número de Série"), lblNumeroSerie);
  fd->addRow(QStringLiteral("Peso Bruto"), lblPesoBruto);
  fd->addRow(QStringLiteral("Tara"), lblTara);
  fd->addRow(QStringLiteral("Peso Líquido"), lblPesoLiquido);
  fd->addRow(QStringLiteral("Usuário"), lblUsuario);
  fd->addRow(QStringLiteral("Pré-Etiqueta"), lblPreEtiqueta);
  // Kept so that FormShow can hide the pre-label row together with its caption.
  formDetalhes_ = fd;
  raiz->addWidget(gbDetalhes);

  // Reason rows.
  auto linhaMotivo = [&](QWidget*& painel, const QString& nomePainel, const QString& rotulo, QLineEdit*& ed,
                         const QString& nomeEd, QLabel*& descricao, const QString& nomeDescricao) {
    painel = new QWidget(this);
    painel->setObjectName(nomePainel);
    auto* h = new QHBoxLayout(painel);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(rotulo, painel));
    ed = new QLineEdit(painel);
    ed->setObjectName(nomeEd);
    ed->setMaximumWidth(90);
    ed->setToolTip(QStringLiteral("F3 pesquisa"));
    // Lets eventFilter open the reason lookup on F3.
    ed->installEventFilter(this);
    h->addWidget(ed);
    descricao = new QLabel(painel);
    descricao->setObjectName(nomeDescricao);
    h->addWidget(descricao, 1);
    raiz->addWidget(painel);
  };
  linhaMotivo(pnlMotivoEstorno, QStringLiteral("pnlMotivoEstorno"), QStringLiteral("Motivo Estorno"), edtMotivoEstorno,
              QStringLiteral("edtMotivoEstorno"), lblMotivoEstorno, QStringLiteral("lblMotivoEstorno"));
  linhaMotivo(pnlMotivoSegundaVia, QStringLiteral("pnlMotivoSegundaVia"), QStringLiteral("Motivo"), edtMotivoSegundaVia,
              QStringLiteral("edtMotivoSegundaVia"), lblMotivoSegundaVia, QStringLiteral("lblMotivoSegundaVia"));

  // Buttons.
  auto* botoes = new QHBoxLayout();
  botoes->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("<F5> &OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("<F4> &Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Otherwise a dialog may take one of these as its default button, and Enter in a field could
  // confirm or cancel the form.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancel);
  raiz->addLayout(botoes);

  // The reader port with the forms' fixed line settings.
  const weighing::TParametrizacaoPeriferico leitor = weighing::registroLeitorFormulario({});
  // The line settings and the stop string come from a default peripheral record and are set once
  // here. The port name and the start string come from the caller's peripheral and are set at each
  // abrirLeitor.
  ComPortLeitor = new serial::ComPort(this);
  weighing::aplicarConfiguracaoLeitor(*ComPortLeitor, leitor);
  ComDataPacketLeitor = new serial::ComDataPacket(this);
  ComDataPacketLeitor->setStopString(leitor.StringFimLeitor);
  PlayerOk = new ui::SoundPlayer(this);
  PlayerOk->setFileName(ui::soundFileFromSettings(kSomOk));

  // Mutually exclusive entry check boxes.
  for (QCheckBox* cb : {cbEtiqueta, cbProduto, cbPreEtiqueta}) {
    // Unticking the others fires this handler again for them, where the early return ends the
    // chain. The operator can also untick the last one; Pesquisar then treats the entry as a box
    // number.
    connect(cb, &QCheckBox::toggled, this, [this, cb](bool marcado) {
      if (!marcado) return;
      for (QCheckBox* outro : {cbEtiqueta, cbProduto, cbPreEtiqueta})
        if (outro != cb) outro->setChecked(false);
      QLineEdit* campo = cb == cbEtiqueta ? Edit1 : cb == cbProduto ? Edit2 : Edit4;
      if (campo->isEnabled() && isVisible()) campo->setFocus();
    });
  }
  // One connection is enough: the two radio buttons share a parent and exclude each other, so a
  // change between them always toggles rbManual.
  connect(rbManual, &QRadioButton::toggled, this, [this](bool) { aplicarOpcoes(); });
  connect(btnPesquisarEtiqueta, &QToolButton::clicked, this, [this] {
    cbEtiqueta->setChecked(true);
    ultimaPesquisa_.clear();
    host::guarded([this] { Pesquisar(); });
  });
  connect(btnPesquisarPreEtiqueta, &QToolButton::clicked, this, [this] {
    cbPreEtiqueta->setChecked(true);
    ultimaPesquisa_.clear();
    host::guarded([this] { Pesquisar(); });
  });
  connect(btnPesquisarProduto, &QToolButton::clicked, this, [this] { host::guarded([this] { PesquisarProduto(); }); });
  connect(btnOK, &QPushButton::clicked, this, [this] { host::guarded([this] { Confirmar(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnConfigurar, &QPushButton::clicked, this, [this] { host::guarded([this] { abrirLeitor(); }); });
  connect(ComDataPacketLeitor, &serial::ComDataPacket::packet, this,
          [this](const QString& t) { host::guarded([this, t] { DataPacketLeitor(t); }); });
  // The reason's description follows the code as it is typed.
  connect(edtMotivoEstorno, &QLineEdit::textChanged, this, [this] { host::guarded([this] { atualizarDescricaoMotivo(); }); });
  // Fires for setText as well as for typing, which is why the lookups must fill the field before
  // mostrarEtiqueta marks the box as identified.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { campoAlterado(Edit1); });
  connect(Edit4, &QLineEdit::textChanged, this, [this] { campoAlterado(Edit4); });
  connect(edtMotivoSegundaVia, &QLineEdit::textChanged, this,
          [this] { host::guarded([this] { atualizarDescricaoMotivo(); }); });
  btnOK->setEnabled(false);
}

// The packet reader lets go of the port before the port closes, the same order as in abrirLeitor.
// Both objects are children of the form and are deleted after this body has run.
TF_ImpressaoEtiquetasDetalhe::~TF_ImpressaoEtiquetasDetalhe() {
  if (ComDataPacketLeitor) ComDataPacketLeitor->setComPort(nullptr);
  if (ComPortLeitor) ComPortLeitor->close();
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored, and must not reset the form. The base class runs first; FormShow needs the form
// visible to place the focus.
void TF_ImpressaoEtiquetasDetalhe::showEvent(QShowEvent* event) {
  ui::TF_Global_Form5::showEvent(event);
  if (!event->spontaneous() && !iniciado_) host::guarded([this] { FormShow(); });
}

// Applies the caller's fields to the widgets, then opens the reader and sets the starting entry
// mode.
void TF_ImpressaoEtiquetasDetalhe::FormShow() {
  // Set before the work, so a setup that fails halfway is not started again by the next show
  // event.
  iniciado_ = true;
  const bool estorno = origemChamada == kEstorno;
  if (estorno) setWindowTitle(QStringLiteral("Estorno de Etiqueta"));
  pnlMotivoEstorno->setVisible(estorno);
  pnlMotivoSegundaVia->setVisible(origemChamada == kNormal);
  // Product entry is not offered for reversals and second copies.
  const bool produto = !estorno && origemChamada != kNormal;
  cbProduto->setVisible(produto);
  Edit2->setVisible(produto);
  btnPesquisarProduto->setVisible(produto);
  // Hiding the check box does not untick it, so Pesquisar and DataPacketLeitor also test isHidden
  // before they treat an entry as a pre-label.
  const bool pre = vUtilizaPrePesagem || esteiraAutomatizada;
  cbPreEtiqueta->setVisible(pre);
  Edit4->setVisible(pre);
  btnPesquisarPreEtiqueta->setVisible(pre);
  formDetalhes_->setRowVisible(lblPreEtiqueta, pre);
  // "S" means a reader on a serial port. On a terminal marked as having no serial port the lamp
  // still shows, but the port is not opened and the configure button, with its F8 key, is not
  // available.
  const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
  btnConfigurar->setVisible(serial && parametroPeriferico.TerminalSemPortaSerial == 0);
  LedLeitor->setVisible(serial);
  if (serial && parametroPeriferico.TerminalSemPortaSerial == 0) abrirLeitor();
  limparDetalhes();
  // Entry options of the user's reading form.
  const QString forma = formaLeitura.trimmed().toUpper();
  // "M" allows manual entry alone and "L" the reader alone. Any other value, also an empty one,
  // leaves both choices open with the reader selected.
  rbLeitor->setEnabled(forma != QLatin1String("M"));
  rbManual->setEnabled(forma != QLatin1String("L"));
  if (forma == QLatin1String("M")) rbManual->setChecked(true);
  else rbLeitor->setChecked(true);
  // Without a serial reader no packets arrive, so manual entry is forced even if the user's
  // reading form says "L". A keyboard reader needs this too, as it types into the enabled field.
  if (!serial) {
    rbLeitor->setEnabled(false);
    rbManual->setEnabled(true);
    rbManual->setChecked(true);
    cbEtiqueta->setChecked(true);
    if (isVisible()) Edit1->setFocus();
  } else if (isVisible()) {
    (rbLeitor->isChecked() ? static_cast<QWidget*>(rbLeitor) : rbManual)->setFocus();
  }
  // Reached with nothing ticked when a serial reader is in use; the box number is then the default
  // kind of reading.
  if (!cbEtiqueta->isChecked() && !cbPreEtiqueta->isChecked()) cbEtiqueta->setChecked(true);
  // Called directly because selecting rbLeitor when rbManual was not checked does not toggle
  // rbManual, and the manual fields would stay enabled.
  aplicarOpcoes();
  btnOK->setEnabled(false);
}

// In reader mode every manual control is disabled, the check boxes included, but their ticks
// remain. A tick on the pre-label box therefore still decides how DataPacketLeitor looks a reading
// up.
void TF_ImpressaoEtiquetasDetalhe::aplicarOpcoes() {
  const bool manual = rbManual->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(cbEtiqueta), static_cast<QWidget*>(cbPreEtiqueta),
                     static_cast<QWidget*>(cbProduto), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                     static_cast<QWidget*>(Edit4), static_cast<QWidget*>(btnPesquisarEtiqueta),
                     static_cast<QWidget*>(btnPesquisarPreEtiqueta), static_cast<QWidget*>(btnPesquisarProduto)})
    w->setEnabled(manual);
}

// Can be called again at any time, as F8 does: it detaches and closes first, then opens with the
// current port name. The lamp shows whether the opening succeeded.
void TF_ImpressaoEtiquetasDetalhe::abrirLeitor() {
  ComDataPacketLeitor->setComPort(nullptr);
  ComPortLeitor->close();
  ComPortLeitor->setPort(parametroPeriferico.PortaComunicacaoLeitor);
  ComDataPacketLeitor->setStartString(weighing::registroLeitorFormulario(parametroPeriferico).StringInicioLeitor);
  // A blank port name counts as not open, without an attempt to open it. The packet reader is
  // attached only to a port that did open.
  const bool aberta = !parametroPeriferico.PortaComunicacaoLeitor.trimmed().isEmpty() && ComPortLeitor->open();
  if (aberta) ComDataPacketLeitor->setComPort(ComPortLeitor);
  LedLeitor->setLigada(aberta);
}

// Forgets the identified box along with its display and disables OK. Each lookup calls this before
// it queries, so a failed search cannot leave the previous box ready to be confirmed. Q_Etiqueta
// itself stays open, which is why Confirmar tests identificada_ as well.
void TF_ImpressaoEtiquetasDetalhe::limparDetalhes() {
  for (QLabel* l : {lblProduto, lblLote, lblDataProducao, lblQuantidade, lblNumeroSerie, lblPesoBruto, lblTara,
                    lblPesoLiquido, lblUsuario, lblPreEtiqueta})
    l->clear();
  identificada_ = false;
  preEtiquetaUsada_ = false;
  idLoteEntrada_ = QVariant();
  numeroCaixaIdentificada_.clear();
  textoIdentificado_.clear();
  btnOK->setEnabled(false);
}

// Returns whether a row was found and leaves the query open on it, because mostrarEtiqueta and
// later Confirmar read their fields from that row. The query is closed first so that open runs it
// with the new parameters.
bool TF_ImpressaoEtiquetasDetalhe::abrirEtiqueta(const QString& numero, bool preEtiqueta) {
  Q_Etiqueta.close();
  Q_Etiqueta.paramByName(QStringLiteral("PRE_ETIQUETA")).setInteger(preEtiqueta ? 1 : 0);
  Q_Etiqueta.paramByName(QStringLiteral("NUMERO")).setText(numero);
  Q_Etiqueta.open();
  return !Q_Etiqueta.isEmpty();
}

// Needs Q_Etiqueta open on a row, cleared details, and the search field already holding its final
// text. Returns true when the box may be confirmed; on false the operator has been told why and OK
// stays disabled.
bool TF_ImpressaoEtiquetasDetalhe::mostrarEtiqueta(bool preEtiqueta) {
  const db::Query& q = Q_Etiqueta;
  // The last label of the station may be reversed only within the time limit (database clock).
  if (v_OrigemEstorno == QLatin1String("ULTIMA_ETIQUETA")) {
    // Seconds since the label date, computed by the database. The comparison is strict: with a
    // limit of 300, an age of 300 passes and 301 is refused. The test stands before any detail is
    // filled in.
    const double decorridos = q.fieldByName(QStringLiteral("LIMITE_SEGUNDOS_ETIQUETA")).asFloat();
    if (limiteTempoEstorno < decorridos) {
      const QDateTime data = q.fieldByName(QStringLiteral("DATA_ETIQUETA")).asDateTime();
      ui::prompter().messageBox(
          QStringLiteral("Atenção"),
          QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\rA mesma ultrapassou o limite de ") +
              QString::number(limiteTempoEstorno) + QStringLiteral(" segundos parametrizados. Data Produção Etiqueta: ") +
              data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("!"),
          ui::MessageType::Warning, {ui::Button::Ok});
      ui::silentStop();
    }
  }
  if (preEtiqueta) {
    // The automatic-production row exists but no entry is linked to it, so there is no box to
    // show. The row's last error, if it has one, is added to the message.
    if (q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).isNull()) {
      QString texto = QStringLiteral("Pré-etiqueta não possui produção relacionada!");
      const db::Field erro = q.fieldByName(QStringLiteral("MENSAGEM_ERRO"));
      if (!erro.isNull()) texto += QStringLiteral("\r") + QStringLiteral("Última ocorrência: ") + erro.asString();
      caixaMensagem(texto);
      return false;
    }
    if (!q.fieldByName(QStringLiteral("ID_PRE_ETIQUETA")).isNull())
      lblPreEtiqueta->setText(q.fieldByName(QStringLiteral("ID_PRE_ETIQUETA")).asString());
  }
  lblProduto->setText(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString() + QStringLiteral(" - ") +
                      q.fieldByName(QStringLiteral("DESCRICAO")).asString());
  lblLote->setText(q.fieldByName(QStringLiteral("NUMERO_LOTE")).asString());
  lblDataProducao->setText(q.fieldByName(QStringLiteral("DATA_PRODUCAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
  lblQuantidade->setText(q.fieldByName(QStringLiteral("QUANTIDADE")).asString());
  lblNumeroSerie->setText(q.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString());
  lblPesoBruto->setText(peso(q, "PESO_BRUTO"));
  lblTara->setText(peso(q, "TARA_TOTAL"));
  lblPesoLiquido->setText(peso(q, "PESO_LIQUIDO"));
  lblUsuario->setText(q.fieldByName(QStringLiteral("USUARIO_CRIACAO")).asString());
  // An optional callback of the caller. It runs before the production order is checked, so it also
  // receives the language of a box that is then refused.
  if (aoIdentificarIdioma) aoIdentificarIdioma(q.fieldByName(QStringLiteral("ID_IDIOMA")).value());
  // Keeps the key of the very entry on screen, so the caller need not find it again by box number.
  idLoteEntrada_ = q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).value();
  preEtiquetaUsada_ = preEtiqueta;
  numeroCaixaIdentificada_ = q.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString().trimmed();
  // The text that led to this box; campoAlterado compares later edits with it. If a caller filled
  // the field after this point, the change would count as a new entry and wipe the details.
  textoIdentificado_ = (preEtiqueta ? Edit4 : Edit1)->text().trimmed();
  identificada_ = true;
  btnOK->setEnabled(true);
  // A reversal needs the production order in state "A". Otherwise the details stay readable, but
  // identificada_ and OK are taken back; with identificada_ false, campoAlterado leaves the
  // display alone until the next search.
  if (origemChamada == kEstorno) {
    const QVariant idTabela = q.fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    const QString situacao = db::toText(host::BuscaValor(QStringLiteral("ZENTA_PCP.TABELA_PCP"), QStringLiteral("SITUACAO"),
                                                         QStringLiteral("ID_TABELA_PCP"), idTabela));
    if (situacao != QLatin1String("A")) {
      caixaMensagem(QStringLiteral("A Ordem de Produção ") + db::toText(idTabela) + QStringLiteral(" já foi encerrada."));
      btnOK->setEnabled(false);
      identificada_ = false;
      return false;
    }
  }
  return true;
}

// Manual search for the ticked kind of entry, started by Enter, F9, the search buttons or leaving
// the field. An empty field just clears the details.
void TF_ImpressaoEtiquetasDetalhe::Pesquisar() {
  if (cancelou) return;
  const bool pre = cbPreEtiqueta->isChecked() && !cbPreEtiqueta->isHidden();
  QLineEdit* campo = pre ? Edit4 : Edit1;
  const QString entrada = campo->text().trimmed();
  // Recorded before the query, so an entry that fails is not searched again when the field loses
  // the focus, for example to the message about that failure.
  ultimaPesquisa_ = entrada;
  limparDetalhes();
  if (entrada.isEmpty()) return;
  // A keyboard reader types its reading: the bar code layout cuts the box number out of it.
  if (parametroPeriferico.TipoLeitor == QLatin1String("L") && !pre) {
    // Without a layout for this length the text is taken as a box number typed by hand. The same
    // happens when the cut comes back empty, after cortarNumeroCaixa has shown its message.
    bool temLayout = false;
    const QString corte = cortarNumeroCaixa(entrada, &temLayout);
    if (temLayout && !corte.isEmpty() && corte != entrada) {
      // The field now holds the cut number, so ultimaPesquisa_ must follow, or leaving the field
      // would search again. The change does not disturb campoAlterado, because limparDetalhes has
      // already reset identificada_.
      campo->setText(corte);
      ultimaPesquisa_ = corte;
    }
  }
  const QString numero = campo->text().trimmed();
  if (!abrirEtiqueta(numero, pre)) {
    caixaMensagem(pre ? QStringLiteral("Pré-etiqueta não possui produção relacionada.!")
                      : QStringLiteral("Número de Etiqueta inexistente ou já expedida!\rCaso a etiqueta for expedida, "
                                       "utilize a reimpressão."));
    return;
  }
  mostrarEtiqueta(pre);
}

// Turns a product code into a box: it takes the highest unshipped box number among the product's
// production entries and continues as if that number had been entered.
void TF_ImpressaoEtiquetasDetalhe::PesquisarProduto() {
  limparDetalhes();
  const QString produto = Edit2->text().trimmed();
  if (produto.isEmpty()) return;
  // The code is converted to a number and back because TO_CHAR gives no leading zeros: "00123" is
  // searched as "123". A text that is not a number becomes "0".
  const QVariant caixa = host::dataBase().connection().selectValue(
      QStringLiteral("SELECT ") + QLatin1String(kTag) +
          QStringLiteral(" MAX(LE.NUMERO_CAIXA) FROM ZENTA_PCP.LOTE_ENTRADA LE JOIN ZENTA_VEN.PRODUTO P"
                         " ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO WHERE TO_CHAR(P.CODIGO_PRODUTO) = :PRODUTO"
                         " AND LE.PRODUCAO = 1 AND NVL(LE.EXPEDIDO, 0) = 0"),
      {{QStringLiteral("PRODUTO"), QString::number(produto.toLongLong())}});
  // MAX yields null when no box matches. A number that is found can still fail in abrirEtiqueta,
  // which also leaves out entries tied to an order item.
  if (db::isNull(caixa) || !abrirEtiqueta(db::toText(caixa), false)) {
    caixaMensagem(QStringLiteral("Produto inválido ou com caixas já expedidas!\rCaso as caixas forem expedidas, utilize a "
                                 "reimpressão."));
    return;
  }
  // Must come before mostrarEtiqueta, which remembers the text of Edit1 as the identified one.
  Edit1->setText(db::toText(caixa));
  mostrarEtiqueta(false);
}

// Cuts the box number out of a reading, using the bar code layout registered for the reading's
// total length. `temLayout` must not be null; it separates "no layout of this length" from "a
// layout that does not fit", since both return an empty text.
QString TF_ImpressaoEtiquetasDetalhe::cortarNumeroCaixa(const QString& texto, bool* temLayout) {
  *temLayout = false;
  db::Connection& c = host::dataBase().connection();
  const db::Rows itens = c.select(
      QStringLiteral("SELECT ") + QLatin1String(kTag) +
          QStringLiteral(" I.COLUNA_RELACIONADA, I.POSICAO, I.QTD_DIGITOS FROM ZENTA_PCP.PARAMETRO_CODIGO_BARRAS P"
                         " JOIN ZENTA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I ON I.ID_PARAMETRO_CODIGO_BARRAS = P.ID_PARAMETRO_CODIGO_BARRAS"
                         " WHERE P.CAMPO_CHAVE = :TAMANHO"),
      {{QStringLiteral("TAMANHO"), static_cast<double>(texto.size())}});
  if (itens.empty()) return {};
  *temLayout = true;
  // A layout without a NUMERO_CAIXA item leaves position and digits at 0 and so ends as an invalid
  // bar code below.
  int posicao = 0, digitos = 0, digitosFabrica = 0;
  for (int i = 0; i < static_cast<int>(itens.rows.size()); ++i) {
    const QString coluna = db::toText(itens.rows[i][0]).trimmed().toUpper();
    if (coluna == QLatin1String("NUMERO_CAIXA")) {
      posicao = static_cast<int>(db::toInteger(itens.rows[i][1]));
      digitos = static_cast<int>(db::toInteger(itens.rows[i][2]));
    } else if (coluna == QLatin1String("CODIGO_FABRICA")) {
      digitosFabrica = static_cast<int>(db::toInteger(itens.rows[i][2]));
    }
  }
  const QVariant imprimeEmpresa = c.selectValue(
      QStringLiteral("SELECT ") + QLatin1String(kTag) +
          QStringLiteral(" IMPRIME_EMPRESA FROM ZENTA_PCP.PARAMETRO_NUMERO_ETIQUETA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
      {{QStringLiteral("CODIGO_EMPRESA"), static_cast<double>(empresaLinha)}});
  // When the company's labels print the company, the number is longer by the digits of
  // CODIGO_FABRICA. The cut grows to the right and its start stays the same.
  if (db::toFloat(imprimeEmpresa) == 1) digitos += digitosFabrica;
  // Positions count from 1 and the cut must end inside the reading. For 10 characters with
  // position 3, 6 digits end at 2 + 6 = 8 and fit; with 3 factory digits more they end at 11 and
  // are refused.
  if (posicao < 1 || digitos < 1 || posicao - 1 + digitos > texto.size()) {
    caixaMensagem(QStringLiteral("Código de barra inválido !"));
    return {};
  }
  // mid counts from 0: position 3 with 6 digits cuts "123456" out of "0112345699".
  return texto.mid(posicao - 1, digitos);
}

// Handles one packet of the serial reader. Unlike a typed entry, a reading must match a layout:
// one of an unknown length is dropped without a message, with the fields and details already
// cleared.
void TF_ImpressaoEtiquetasDetalhe::DataPacketLeitor(const QString& texto) {
  const bool pre = cbPreEtiqueta->isChecked() && !cbPreEtiqueta->isHidden();
  Edit1->clear();
  Edit4->clear();
  limparDetalhes();
  // A serial reader may send nulls: they are no part of the reading.
  QString leitura = texto;
  leitura.remove(QChar(0));
  DadosEntrada = leitura.trimmed();
  bool temLayout = false;
  const QString numero = cortarNumeroCaixa(DadosEntrada, &temLayout);
  // Discards what is still in the port's buffers, so leftovers of this reading do not become part
  // of the next one.
  if (ComPortLeitor->connected()) ComPortLeitor->clearBuffers(true, true);
  if (!temLayout || numero.isEmpty()) return;
  if (!abrirEtiqueta(numero, pre)) {
    caixaMensagem(QStringLiteral("Número de Etiqueta inexistente !"));
    return;
  }
  (pre ? Edit4 : Edit1)->setText(numero);
  // Leaving the field later must not search the same number a second time.
  ultimaPesquisa_ = numero;
  // The sound confirms a usable box; one refused by mostrarEtiqueta, such as one of a closed
  // production order, stays silent.
  if (mostrarEtiqueta(pre)) PlayerOk->play();
}

// Runs at each change of the reason field, with one query per change that leaves a whole number.
// While "12" is being typed, the description of reason 1 may show for a moment.
void TF_ImpressaoEtiquetasDetalhe::atualizarDescricaoMotivo() {
  const bool estorno = origemChamada == kEstorno;
  QLineEdit* ed = estorno ? edtMotivoEstorno : edtMotivoSegundaVia;
  QLabel* descricao = estorno ? lblMotivoEstorno : lblMotivoSegundaVia;
  descricao->setText(descricaoMotivo());
  (void)ed;
}

// The reason for the caller: null when the field is empty, a number when it is a whole number,
// else the text as typed. After Confirmar has accepted a reversal or a second copy it is a code
// that was found in the reason table.
QVariant TF_ImpressaoEtiquetasDetalhe::motivo() const {
  const QString texto = (origemChamada == kEstorno ? edtMotivoEstorno : edtMotivoSegundaVia)->text().trimmed();
  if (texto.isEmpty()) return {};
  const auto codigo = codigoMotivo(texto);
  return codigo ? QVariant(static_cast<double>(*codigo)) : QVariant(texto);
}

// Looks the typed code up in the reason table of the current call. Without a whole number it
// returns an empty text and runs no query, which clears the label.
QString TF_ImpressaoEtiquetasDetalhe::descricaoMotivo() const {
  const QString texto = (origemChamada == kEstorno ? edtMotivoEstorno : edtMotivoSegundaVia)->text().trimmed();
  const auto codigo = codigoMotivo(texto);
  if (!codigo) return {};
  const bool estorno = origemChamada == kEstorno;
  return db::toText(host::dataBase().connection().selectValue(
      estorno ? QStringLiteral("SELECT /*PRG# 4902*/ DESCRICAO FROM ZENTA_PCP.MOTIVO_ESTORNO_PRODUCAO WHERE ID_MOTIVO_ESTORNO = :ID")
              : QStringLiteral("SELECT /*PRG# 4902*/ DESCRICAO FROM ZENTA_PCP.MOTIVO_SEGUNDA_VIA WHERE ID_MOTIVO_SEGUNDA_VIA = :ID"),
      {{QStringLiteral("ID"), static_cast<double>(*codigo)}}));
}

// Lets the operator pick a reason from the table of the current call. If the lookup is not
// available or Open returns false, the field keeps what it had.
void TF_ImpressaoEtiquetasDetalhe::pesquisarMotivo() {
  lookup::TF_PesquisaGlobal5* pesquisa = lookup::F_PesquisaGlobal5();
  if (!pesquisa) return;
  const bool estorno = origemChamada == kEstorno;
  // The columns carry the captions the operator reads over them.
  const QString texto =
      estorno ? QStringLiteral("SELECT ID_MOTIVO_ESTORNO \"Código\", DESCRICAO \"Descrição\" FROM ZENTA_PCP.MOTIVO_ESTORNO_PRODUCAO")
              : QStringLiteral("SELECT ID_MOTIVO_SEGUNDA_VIA \"Código\", DESCRICAO \"Descrição\" FROM ZENTA_PCP.MOTIVO_SEGUNDA_VIA");
  QVariant resultado;
  if (!pesquisa->Open(texto, 1, resultado, {}, lookup::pgWordSearch)) return;
  QLineEdit* ed = estorno ? edtMotivoEstorno : edtMotivoSegundaVia;
  ed->setText(QString::number(db::toInteger(resultado)));
  // setText does not signal a change when the picked code equals the typed one, so the description
  // is refreshed here in any case.
  atualizarDescricaoMotivo();
}

// Last check before the form closes; returns true once it has accepted. Each refusal made through
// `recusa` warns, puts the focus in the reason field and leaves the form open, so the operator can
// correct the reason and try again.
bool TF_ImpressaoEtiquetasDetalhe::Confirmar() {
  if (!btnOK->isEnabled() || !identificada_ || numeroCaixaIdentificada_.isEmpty()) return false;
  const bool estorno = origemChamada == kEstorno;
  QLineEdit* ed = estorno ? edtMotivoEstorno : edtMotivoSegundaVia;
  auto recusa = [&](const QString& texto) {
    ui::warning(texto);
    ed->setFocus();
    return false;
  };
  if (estorno) {
    // A cancelled entry is refused unless its weighing came from the automatic process. The values
    // are those read when the box was looked up; the entry is not read again here.
    if (Q_Etiqueta.active() && !Q_Etiqueta.isEmpty() && Q_Etiqueta.fieldByName(QStringLiteral("CANCELADO")).asFloat() == 1 &&
        Q_Etiqueta.fieldByName(QStringLiteral("PESAGEM_GERADA_PROCESSO_AUTOM")).asFloat() == 0)
      return recusa(QStringLiteral("Etiqueta está Cancelada!"));
  }
  // The reason is mandatory for reversals and second copies; other calls skip straight to closing.
  if (estorno || origemChamada == kNormal) {
    const QString texto = ed->text().trimmed();
    if (texto.isEmpty())
      return recusa(estorno ? QStringLiteral("É necessário informar o motivo do Estorno!")
                            : QStringLiteral("É necessário informar o motivo!"));
    const auto codigo = codigoMotivo(texto);
    const QString tabela = estorno ? QStringLiteral("ZENTA_PCP.MOTIVO_ESTORNO_PRODUCAO WHERE ID_MOTIVO_ESTORNO = :ID")
                                   : QStringLiteral("ZENTA_PCP.MOTIVO_SEGUNDA_VIA WHERE ID_MOTIVO_SEGUNDA_VIA = :ID");
    // The text must be a whole number before the query runs, so *codigo is not read when it is
    // empty. The table name comes from the two constants above and the code goes in as a
    // parameter.
    if (!codigo || host::dataBase()
                       .connection()
                       .select(QStringLiteral("SELECT /*PRG# 4902*/ 1 FROM ") + tabela,
                               {{QStringLiteral("ID"), static_cast<double>(*codigo)}})
                       .empty())
      return recusa(QStringLiteral("O Motivo de Estorno informado(") + texto + QStringLiteral(") não foi encontrado!"));
  }
  PlayerOk->setFileName(QString());
  accept();
  return true;
}

// The box number from the database row, not the text of the field: after a pre-label search the
// two differ. It is empty from limparDetalhes until a row has been shown.
QString TF_ImpressaoEtiquetasDetalhe::numeroCaixa() const { return numeroCaixaIdentificada_; }

// Reacts just to the field the shown box came from; edits in the other one change nothing. With
// box 123 on screen, "123 " still counts as the same text, while "124" clears the details and
// disables OK.
void TF_ImpressaoEtiquetasDetalhe::campoAlterado(QLineEdit* campo) {
  // The details on screen belong to the text that was looked up: another text is another box,
  // which OK may confirm only after it was looked up and shown.
  if (!identificada_ || (campo == Edit4) != preEtiquetaUsada_) return;
  if (campo->text().trimmed() == textoIdentificado_) return;
  limparDetalhes();
  ultimaPesquisa_.clear();   // leaving the field looks the new text up
}

// The key of the shown entry, null from limparDetalhes until a row has been shown.
QVariant TF_ImpressaoEtiquetasDetalhe::idLoteEntrada() const { return idLoteEntrada_; }

// The flag is set before the base class closes the form, because closing moves the focus and the
// field's focus-out would otherwise start a search.
void TF_ImpressaoEtiquetasDetalhe::reject() {
  cancelou = true;
  ui::TF_Global_Form5::reject();
}

// F5 and F4 stand for OK and Cancel, and F9 repeats the search even if the text is unchanged.
// These keys end here; the others go on to the base form.
void TF_ImpressaoEtiquetasDetalhe::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F5:
      if (btnOK->isEnabled()) host::guarded([this] { Confirmar(); });
      return;
    case Qt::Key_F4: reject(); return;
    case Qt::Key_F9:
      ultimaPesquisa_.clear();
      host::guarded([this] { Pesquisar(); });
      return;
    case Qt::Key_F8:
      // Tied to the button's visibility, so F8 does nothing where FormShow has ruled out the
      // serial port.
      if (btnConfigurar->isVisible()) btnConfigurar->click();
      return;
    default: ui::TF_Global_Form5::keyPressEvent(event);
  }
}

bool TF_ImpressaoEtiquetasDetalhe::eventFilter(QObject* watched, QEvent* event) {
  const bool campoBusca = watched == Edit1 || watched == Edit4;
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // The event is consumed, so Enter does not also reach the form, where it could move the focus
    // or press a button.
    if (campoBusca && ui::isEnterKey(event)) {
      ultimaPesquisa_.clear();
      host::guarded([this] { Pesquisar(); });
      return true;
    }
    if (watched == Edit2 && ui::isEnterKey(event)) {
      host::guarded([this] { PesquisarProduto(); });
      return true;
    }
    if ((watched == edtMotivoEstorno || watched == edtMotivoSegundaVia) && k->key() == Qt::Key_F3) {
      host::guarded([this] { pesquisarMotivo(); });
      return true;
    }
  }
  // Leaving a search field searches once for what it holds (never after Cancel).
  if (campoBusca && event->type() == QEvent::FocusOut && !cancelou && isVisible()) {
    auto* campo = static_cast<QLineEdit*>(watched);
    // Compared without surrounding blanks, as Pesquisar stores it. After a search by Enter the two
    // are equal and leaving the field is silent; after an edit of an identified box campoAlterado
    // has emptied ultimaPesquisa_, so even the old number typed again is looked up.
    if (campo->text().trimmed() != ultimaPesquisa_) host::guarded([this] { Pesquisar(); });
  }
  // Focus-out events are passed on as well: the field needs them for its own cursor and selection
  // handling.
  return ui::TF_Global_Form5::eventFilter(watched, event);
}

}  // namespace station
