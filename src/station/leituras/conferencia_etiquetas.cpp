/*
 * Collects the unit labels that go into one box. A code comes in by keyboard, where eventFilter
 * and teclaDigitada sort plain typing from QR text and Enter starts the check, or as a serial
 * packet through DataPacketLeitorPacket. Both ways end in conferir, which refuses through recusar
 * or adds the label to lidas and to the grid. The two grow together, so grid row n shows lidas[n].
 * preencher replaces the whole list and so belongs before the first reading; vConfirmado tells
 * afterwards whether the list was confirmed.
 */
#include "station/leituras/conferencia_etiquetas.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "labels/gravacao_lote_entrada.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "platform/ui/sound_player.h"
#include "station/leituras/codigos_leitura.h"
#include "station/leituras/leitor_codigo_barras.h"
#include "station/sessao_estacao.h"
#include "station/tela/impressao_etiquetas.h"
#include "weighing/dispositivos.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace station {

namespace {

const QString kInvalido = QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!");
const QString kJaLida = QStringLiteral("Etiqueta já Lida!");
const QString kOutraOrdem = QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !");
const QString kNaoEncontrada = QStringLiteral("Etiqueta Interna não encontrada!");

}  // namespace

namespace {
// The field is upper case: what is typed or pasted shows (and is checked) in capitals.
class CampoMaiusculo : public QValidator {
 public:
  using QValidator::QValidator;
  // Always Acceptable, with the capitals written back through the reference: QLineEdit emits
  // returnPressed only for acceptable input, so another state would keep Enter from starting the
  // check.
  State validate(QString& texto, int&) const override {
    texto = texto.toUpper();
    return Acceptable;
  }
};
}  // namespace

TF_ImpressaoEtiquetaConferencia::TF_ImpressaoEtiquetaConferencia(TF_ImpressaoEtiquetas& tela, double idItemTabelaPcp,
                                                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), tela_(tela),
      idItemTabelaPcp_(idItemTabelaPcp) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaConferencia"));
  setWindowTitle(QStringLiteral("Etiquetas Lidas"));
  auto* corpo = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel(QStringLiteral("Etiqueta "), this));
  edtCodBarManual = new QLineEdit(this);
  edtCodBarManual->setObjectName(QStringLiteral("edtCodBarManual"));
  // Well above the 22 positions of a valid code, so an overlong reading is refused by conferir
  // instead of being cut to a length that would pass.
  edtCodBarManual->setMaxLength(64);
  edtCodBarManual->setValidator(new CampoMaiusculo(edtCodBarManual));
  QFont f = edtCodBarManual->font();
  f.setPointSize(16);
  edtCodBarManual->setFont(f);
  topo->addWidget(edtCodBarManual, 1);
  topo->addWidget(new QLabel(QStringLiteral("Lidas"), this));
  lblLidas = new QLabel(QStringLiteral("000"), this);
  lblLidas->setObjectName(QStringLiteral("lblLidas"));
  QFont g = lblLidas->font();
  g.setPointSize(22);
  g.setBold(true);
  lblLidas->setFont(g);
  topo->addWidget(lblLidas);
  corpo->addLayout(topo);
  gridEtiquetas = new QTableWidget(0, 1, this);
  gridEtiquetas->setObjectName(QStringLiteral("gridEtiquetas"));
  gridEtiquetas->setHorizontalHeaderLabels({QStringLiteral("Código de Barras")});
  gridEtiquetas->horizontalHeader()->setStretchLastSection(true);
  gridEtiquetas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridEtiquetas->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridEtiquetas->setFocusPolicy(Qt::NoFocus);
  corpo->addWidget(gridEtiquetas, 1);
  auto* botoes = new QHBoxLayout;
  btnOk = new QPushButton(QStringLiteral("&F5 - OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancela = new QPushButton(QStringLiteral("&ESC - Cancela"), this);
  btnCancela->setObjectName(QStringLiteral("btnCancela"));
  for (QPushButton* b : {btnOk, btnCancela}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  botoes->addStretch();
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancela);
  corpo->addLayout(botoes);
  TimerLimpaCampo = new QTimer(this);
  TimerLimpaCampo->setObjectName(QStringLiteral("TimerLimpaCampo"));
  TimerLimpaCampo->setInterval(1000);
  TimerLimpaCampo->setSingleShot(true);
  leitor = new LeitorCodigoBarras(this);
  somOk_ = new ui::SoundPlayer(this);
  somOk_->setFileName(ui::soundFileFromSettings("sounds/ok"));

  connect(btnOk, &QPushButton::clicked, this, [this] { host::guarded([this] { Ok(); }); });
  connect(btnCancela, &QPushButton::clicked, this, [this] { host::guarded([this] { Cancela(); }); });
  // One second without a key drops a reading left halfway, its QR state included; otherwise its
  // digits would be joined to those of the next label.
  connect(TimerLimpaCampo, &QTimer::timeout, this, [this] {
    edtCodBarManual->clear();
    lendoQr_ = false;
    qr_.clear();
  });
  connect(edtCodBarManual, &QLineEdit::returnPressed, this, [this] {
    host::guarded([this] { conferir(edtCodBarManual->text().trimmed()); });
  });
  connect(leitor, &LeitorCodigoBarras::pacote, this,
          [this](const QString& p) { host::guarded([&] { DataPacketLeitorPacket(p); }); });
  edtCodBarManual->installEventFilter(this);
  resize(560, 460);
}

TF_ImpressaoEtiquetaConferencia::~TF_ImpressaoEtiquetaConferencia() { leitor->fechar(); }

// Rebuilds list and grid from zero, so a second call adds no duplicates. The first row becomes
// current because conferir takes the current row's product as the one to compare with.
void TF_ImpressaoEtiquetaConferencia::preencher(const std::vector<labels::TEtiquetaInterna>& anteriores) {
  lidas.clear();
  gridEtiquetas->setRowCount(0);
  for (const auto& e : anteriores) {
    lidas.push_back(e);
    const int r = gridEtiquetas->rowCount();
    gridEtiquetas->insertRow(r);
    gridEtiquetas->setItem(r, 0, new QTableWidgetItem(e.codigoBarra));
  }
  if (!lidas.empty()) gridEtiquetas->setCurrentCell(0, 0);
  atualizaContador();
}

void TF_ImpressaoEtiquetaConferencia::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  vConfirmado = false;
  weighing::TParametrizacaoPeriferico registro = weighing::registroLeitorFormulario(tela_.sessao().parametroPeriferico());
  const bool serial = registro.TerminalSemPortaSerial == 0 && registro.TipoLeitor == QLatin1String("S");
  if (serial) host::guarded([&] { leitor->abrir(registro); });
  // Read-only stops typing but not setText, so packets still show. It also makes eventFilter leave
  // the keys alone.
  edtCodBarManual->setReadOnly(serial);
  atualizaContador();
  edtCodBarManual->setFocus();
}

void TF_ImpressaoEtiquetaConferencia::closeEvent(QCloseEvent* event) {
  leitor->fechar();
  QDialog::closeEvent(event);
}

void TF_ImpressaoEtiquetaConferencia::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    host::guarded([this] { Ok(); });
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // The Esc key leaves without the question of the button.
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TF_ImpressaoEtiquetaConferencia::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtCodBarManual && event->type() == QEvent::KeyPress && !edtCodBarManual->isReadOnly())
    return teclaDigitada(static_cast<QKeyEvent*>(event));
  return QDialog::eventFilter(watched, event);
}

// True swallows the key, false lets the field handle it. In QR text only the digits between "="
// and "&" count: of "X=0000012345000006780001&" the X goes to the field, "=" starts the
// collecting, and the 22nd digit puts the collected code in the field in place of the X. The "&"
// that follows is swallowed, and Enter then checks the code.
bool TF_ImpressaoEtiquetaConferencia::teclaDigitada(QKeyEvent* k) {
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    // The text has to outlive the check that Enter starts, so the pending clearing is called off.
    TimerLimpaCampo->stop();
    return false;
  }
  if (k->key() == Qt::Key_F5 || k->key() == Qt::Key_Escape) return false;
  TimerLimpaCampo->start();
  const QString t = k->text();
  if (t.isEmpty()) return false;
  const QChar c = t.at(0);
  if (qr_.size() == leituras::TamanhoEtiquetaInterna) return true;   // a QR code complete: the rest is ignored
  if (c == QLatin1Char('=') && !lendoQr_ && qr_.isEmpty()) {
    lendoQr_ = true;
    return true;
  }
  if (lendoQr_) {
    if (c == QLatin1Char('&')) lendoQr_ = false;
    else if (c.isDigit()) qr_ += c;
    if (qr_.size() == leituras::TamanhoEtiquetaInterna) {
      lendoQr_ = false;
      edtCodBarManual->setText(qr_);
    }
    return true;
  }
  return false;
}

// An empty packet only empties the field. The buffers are cleared on the refusal path too, before
// the exception goes on to host::guarded, so that leftovers of this reading do not run into the
// next.
void TF_ImpressaoEtiquetaConferencia::DataPacketLeitorPacket(const QString& pacote) {
  const QString valor = leituras::valorPacoteConferencia(pacote).toUpper();
  edtCodBarManual->setText(valor);
  try {
    if (!valor.isEmpty()) conferir(valor);
  } catch (...) {
    leitor->limparBuffers();
    throw;
  }
  leitor->limparBuffers();
}

void TF_ImpressaoEtiquetaConferencia::atualizaContador() {
  lblLidas->setText(QStringLiteral("%1").arg(lidas.size(), 3, 10, QLatin1Char('0')));
}

void TF_ImpressaoEtiquetaConferencia::fimDaLeitura() {
  edtCodBarManual->clear();
  qr_.clear();
  lendoQr_ = false;
  TimerLimpaCampo->stop();
  atualizaContador();
  tela_.estado.codigoProtudoEtiquetaInterna.clear();
  edtCodBarManual->setFocus();
}

// Resets the field before the message, so the next reading starts empty. Callers go on as if this
// never returned: conferir dereferences lido right after refusing an empty one, so silentStop has
// to leave by exception.
void TF_ImpressaoEtiquetaConferencia::recusar(const QString& texto) {
  fimDaLeitura();
  ui::prompter().standardMessage(texto, 20, false);
  ui::silentStop();
}

// The text alone settles shape, duplicate, product and order item before the database is asked.
// For 0000012345000006780001 the parts are order item 12345, product 678 and serial 1, and the
// label is taken only if idItemTabelaPcp_ is 12345.
void TF_ImpressaoEtiquetaConferencia::conferir(const QString& codigo) {
  if (codigo.isEmpty() || conferindo_) return;
  // Lowers the flag on every way out, refusals included; otherwise one refused label would block
  // all later ones. While it is raised, a reading that arrives during a check is dropped.
  struct Marca {
    bool& f;
    ~Marca() { f = false; }
  } marca{conferindo_};
  conferindo_ = true;
  const auto lido = leituras::lerEtiquetaInterna(codigo);
  if (!lido) recusar(kInvalido);
  for (const auto& e : lidas)
    if (e.codigoBarra == codigo) recusar(kJaLida);
  // With no current row the first one counts. An empty list skips the comparison, so the first
  // label sets the product for those after it. A stored product that is no number converts to 0
  // and is not compared.
  const int atual = gridEtiquetas->currentRow() >= 0 ? gridEtiquetas->currentRow() : 0;
  if (atual < static_cast<int>(lidas.size())) {
    const qint64 produtoDaLinha = lidas[static_cast<size_t>(atual)].codigoProduto.toLongLong();
    if (produtoDaLinha > 0 && produtoDaLinha != lido->codigoProduto)
      recusar(QStringLiteral("Etiqueta pertence ao produto (") + QString::number(lido->codigoProduto) +
              QStringLiteral("), diferente do produto da produção!"));
  }
  // Ten digits fit exactly in a double, so the equality test loses nothing.
  if (static_cast<double>(lido->idItemTabelaPcp) != idItemTabelaPcp_) recusar(kOutraOrdem);
  const db::Rows r = host::dataBase().connection().select(
      QStringLiteral("SELECT /*PRG# 4902*/ E.ID_ETIQUETA_INTERNA, E.ID_LOTE_ENTRADA, L.NUMERO_CAIXA"
                     " FROM ZENTA_PCP.ETIQUETA_INTERNA E"
                     " LEFT JOIN ZENTA_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA"
                     " WHERE E.CODIGO_BARRA = :CODIGO"),
      {{QStringLiteral("CODIGO"), codigo}});
  if (r.empty()) recusar(kNaoEncontrada);
  // The outer join keeps labels without a box. A box id means the label is already packed; the
  // message names the box number, or the id when that number is null.
  if (!db::isNull(r.rows[0][1]))
    recusar(labels::MensagemEtiquetaInternaEmCaixa(db::isNull(r.rows[0][2]) ? db::toText(r.rows[0][1]) : db::toText(r.rows[0][2])));
  labels::TEtiquetaInterna e;
  e.id = r.rows[0][0];
  e.codigoProduto = QString::number(lido->codigoProduto);
  e.codigoBarra = codigo;
  lidas.push_back(e);
  const int linha = gridEtiquetas->rowCount();
  gridEtiquetas->insertRow(linha);
  gridEtiquetas->setItem(linha, 0, new QTableWidgetItem(codigo));
  if (gridEtiquetas->currentRow() < 0) gridEtiquetas->setCurrentCell(0, 0);
  somOk_->play();
  fimDaLeitura();
}

void TF_ImpressaoEtiquetaConferencia::Ok() {
  vConfirmado = true;
  accept();
}

// With labels read it asks first, and a yes also sets the screen's AdrockSpinEdit1 to 0. With none
// read it leaves at once and that value stays.
void TF_ImpressaoEtiquetaConferencia::Cancela() {
  if (!lidas.empty()) {
    if (ui::prompter().message(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"),
                               ui::MessageType::Confirmation, {ui::Button::Yes, ui::Button::No}) != ui::Button::Yes)
      return;
    tela_.AdrockSpinEdit1->setValue(0);
  }
  reject();
}

}  // namespace station
