// The slaughter lots of the box: the panel shown for products whose labels carry slaughter lots,
// the grid of (sequence, pieces) kept on the station only, each row checked against the raw-
// material lots of the order, the pre-fill from the previous box, the piece total, the
// confirmation, and the hand-over of the rows to the label record.
#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/iniciador_etiqueta.h"
#include "station/lotes/lotes_producao.h"
#include "station/lotes/paineis_lote.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/tela/taras.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace station {

namespace {

// Grid columns. The two roles below hang off the sequence cell of a row, not the pieces cell:
// ValidaLoteOP stamps the lot's id and number there once the row passes, and a valid id under
// PapelIdLoteAbate is what marks a row as posted.
constexpr int ColSequencia = 0;
constexpr int ColPecas = 1;
constexpr int PapelIdLoteAbate = Qt::UserRole;
constexpr int PapelNumeroLote = Qt::UserRole + 1;

const QString kPecasInteiras = QStringLiteral("A Quantidade de Peças deve ser um número inteiro!");

// Blank and exactly "0" both mean no pieces. Other text counts as typed, even "00" or "x", so that
// ValidaLoteOP gets to refuse it instead of the row being skipped silently.
bool temPecas(const QString& t) { return !t.trimmed().isEmpty() && t.trimmed() != QLatin1String("0"); }

// Sequences and pieces are whole numbers as typed: digits only ("x", "1a", "1,0" or "2.5" are
// not numbers here, never a 0 that stands for "any lot" or a fraction of a piece).
std::optional<int> inteiro(const QString& t) {
  // At most nine digits, so the largest accepted value, 999999999, still fits an int and toInt
  // below cannot overflow. Leading zeros are accepted: "007" gives 7.
  static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
  const QString limpo = t.trimmed();
  if (!digitos.match(limpo).hasMatch()) return std::nullopt;
  return limpo.toInt();
}

}  // namespace

// Runs its body once, at the first call that finds the grid built. A second pass would connect the
// signals twice and post each typed row twice.
void LotesProducao::prepararGrade() {
  if (gradePreparada_ || !painelLote_->gridLoteAbate) return;
  gradePreparada_ = true;
  QTableWidget* g = painelLote_->gridLoteAbate;
  g->horizontalHeader()->setStretchLastSection(true);
  g->installEventFilter(this);
  connect(g, &QTableWidget::cellChanged, this, [this](int linha, int) {
    // cellChanged also fires when code writes a cell's text or data. The methods that fill the
    // grid raise preenchendo_ meanwhile; without it a write would call informarLoteAbate again
    // from inside itself.
    if (preenchendo_) return;
    host::guarded([&] {
      // A row is posted when both of its fields are typed.
      if (!texto(linha, ColSequencia).trimmed().isEmpty() && !texto(linha, ColPecas).trimmed().isEmpty())
        informarLoteAbate(linha, texto(linha, ColSequencia), texto(linha, ColPecas));
    });
  });
  connect(g, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) {
    // Scrolling to a row remembers its pieces (the total replaces them when the row is edited).
    if (linha >= 0) tela_.estado.qtdePecaLoteOld = inteiro(texto(linha, ColPecas)).value_or(0);
  });
  // The enabled state of this button doubles as the "group entered" flag: eventFilter and
  // entradaLoteAbateF3 read a disabled button as a group still to be entered.
  painelLote_->b_confirmaLote->setEnabled(false);
}

// A cell that was never written has no item in a QTableWidget, so it reads as empty text rather
// than through a null pointer.
QString LotesProducao::texto(int linha, int coluna) const {
  const QTableWidgetItem* i = painelLote_->gridLoteAbate->item(linha, coluna);
  return i ? i->text() : QString();
}

// Creates the item on first use; the table owns it from then on. The write fires cellChanged, so
// callers hold preenchendo_ up around it.
void LotesProducao::definirTexto(int linha, int coluna, const QString& valor) {
  QTableWidget* g = painelLote_->gridLoteAbate;
  QTableWidgetItem* i = g->item(linha, coluna);
  if (!i) {
    i = new QTableWidgetItem;
    g->setItem(linha, coluna, i);
  }
  i->setText(valor);
}

bool LotesProducao::painelLoteAbateVisivel() const { return painelLote_->isVisible(); }

bool LotesProducao::gradeLoteAbateComFoco() const { return painelLote_->gridLoteAbate->hasFocus(); }

// True for the grid itself and for widgets inside it, such as the editor open in a cell, which
// holds the focus in place of the grid while the operator types.
bool LotesProducao::naGradeLoteAbate(QObject* objeto) const {
  QTableWidget* g = painelLote_->gridLoteAbate;
  return objeto == g || g->isAncestorOf(qobject_cast<QWidget*>(objeto));
}

bool LotesProducao::confirmacaoLoteDisponivel() const {
  return painelLote_->b_confirmaLote->isVisible() && painelLote_->b_confirmaLote->isEnabled();
}

// Tells the caller whether the key was used here. True means the button was clicked, not that the
// lots were accepted: b_confirmaLoteClick may still refuse them with a message.
bool LotesProducao::teclaConfirmar() {
  if (!confirmacaoLoteDisponivel()) return false;
  painelLote_->b_confirmaLote->click();
  return true;
}

int LotesProducao::linhasLoteAbate() const { return painelLote_->gridLoteAbate->rowCount(); }

// An invalid QVariant means the row is not posted: it has no sequence cell, or its lot has not
// passed ValidaLoteOP since it was last typed.
QVariant LotesProducao::idLoteAbate(int linha) const {
  const QTableWidgetItem* i = painelLote_->gridLoteAbate->item(linha, ColSequencia);
  return i ? i->data(PapelIdLoteAbate) : QVariant();
}

// Drops the rows and the confirmation together. The piece count on the screen and the rows kept in
// entregues_ are left as they are.
void LotesProducao::esvaziarGrade() {
  preenchendo_ = true;
  painelLote_->gridLoteAbate->setRowCount(0);
  preenchendo_ = false;
  confirmados_ = false;
}

// Decides whether the slaughter-lot panel applies to the loaded product and switches the piece
// field between the two modes. LOTE_ABATE_ETIQUETA must be 1; when the order line also has
// LOTE_ABATE_ETIQUETA_OP_DESTINO at 1, the destination's LOTE_ABATE_TESTEIRA has the last word.
void LotesProducao::regraPainelLoteAbate() {
  TF_ImpressaoEtiquetas& tela = tela_;
  prepararGrade();
  const db::Query& d = tela.Q_DetalhesProduto;
  bool mostrar = tela.produtoCarregado() && d.fieldByName(QStringLiteral("LOTE_ABATE_ETIQUETA")).asFloat() == 1;
  if (mostrar && db::toFloat(tela.linha(QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO"))) == 1) {
    // The destination of the item's sales order, or the domestic market's, prints slaughter lots.
    const QVariant ov = d.fieldByName(QStringLiteral("ID_ORDEM_VENDA")).value();
    db::Connection& c = host::dataBase().connection();
    QVariant testeira;
    if (!db::isNull(ov))
      testeira = c.selectValue(QStringLiteral("SELECT /*PRG# 4902*/ D.LOTE_ABATE_TESTEIRA FROM ZENTA_VEN.ORDEM_VENDA O"
                                              " JOIN ZENTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE"
                                              " WHERE O.ID_ORDEM_VENDA = :OV"),
                               {{QStringLiteral("OV"), ov}});
    // The domestic destination stands in for two cases: no sales order on the item, or a sales
    // order whose destination yields no value, for instance because the join finds no row.
    if (db::isNull(ov) || db::isNull(testeira))
      testeira = c.selectValue(QStringLiteral("SELECT /*PRG# 4902*/ LOTE_ABATE_TESTEIRA FROM ZENTA_PEC.DESTINO_ABATE"
                                              " WHERE MERCADO_INTERNO = 1 AND TIPO_DESTINO = 'D' ORDER BY ID_DESTINO_ABATE"
                                              " FETCH FIRST 1 ROWS ONLY"));
    mostrar = db::toFloat(testeira) == 1;
  }
  // Visibility is set before atualizarResumoLote is called below, since that method returns at
  // once while the summary panel is hidden.
  painelLote_->setVisible(mostrar);
  painelResumo_->setVisible(mostrar);
  if (mostrar) {
    // The grid owns the piece count.
    tela.AdrockSpinEdit1->setReadOnly(true);
    tela.AdrockSpinEdit1->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
    // A new order: the grid starts empty and both of its fields are editable.
    const QString ordem = QString::number(idTabelaPcp(), 'f', 0);
    // The order is compared as plain digits, without exponent. Calling this again for the same
    // order, with the panel still shown, keeps the rows already typed; a different order clears
    // them and also forgets rows waiting in entregues_, which belong to the previous order.
    if (ordem != ordemDaGrade_) {
      esvaziarGrade();
      entregues_.reset();
      ordemDaGrade_ = ordem;
      painelLote_->gridLoteAbate->setEditTriggers(QAbstractItemView::AllEditTriggers);
    }
    atualizarResumoLote();
  } else if (painelVisivel_) {
    // Reached only when the panel goes from shown to hidden, so repeated calls for products
    // without slaughter lots do not touch the piece field again. The count becomes editable if the
    // order line asks for it and the product does not require reading a label.
    const bool editavel = db::toFloat(tela.linha(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 1 &&
                          !tela.estado.vProdutoExigeLeituraEtiqueta;
    tela.AdrockSpinEdit1->setReadOnly(!editavel);
    tela.AdrockSpinEdit1->setStyleSheet(editavel ? QStringLiteral("background:white;color:black;")
                                                 : QStringLiteral("background:#d4d0c8;"));
    esvaziarGrade();
    // Forgetting the order makes the next showing count as a new order, even if it is the same
    // one, so the grid starts empty then.
    ordemDaGrade_.clear();
    // Lots no longer typed: the weights are the operator's again.
    pesosSomenteLeitura(false);
    painelLote_->b_confirmaLote->setEnabled(false);
  }
  // Remembered for the next call, which needs it to recognise the change from shown to hidden.
  painelVisivel_ = mostrar;
}

// Lists the slaughter lots recorded for the box selected in DBCtrlGrid1, or for the first box when
// no row is selected.
void LotesProducao::atualizarResumoLote() {
  TF_ImpressaoEtiquetas& tela = tela_;
  if (!painelResumo_->isVisible()) return;
  QVariant caixa;
  const QModelIndex i = tela.DBCtrlGrid1->currentIndex();
  const int linha = i.isValid() ? i.row() : 0;
  if (tela.Q_Resumo.active() && linha < tela.Q_Resumo.recordCount()) {
    // Q_Resumo belongs to the screen and its cursor is shared, so the position is saved, moved to
    // the selected box for one read and put back.
    const int antes = tela.Q_Resumo.recNo();
    tela.Q_Resumo.moveTo(linha);
    caixa = tela.Q_Resumo.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).value();
    tela.Q_Resumo.moveTo(antes);
  }
  Q_ResumoLote.close();
  Q_ResumoLote.paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setFloat(db::toFloat(caixa));
  Q_ResumoLote.open();
  QTableWidget* g = painelResumo_->gridResumoLote;
  g->setRowCount(Q_ResumoLote.recordCount());
  int r = 0;
  for (Q_ResumoLote.first(); !Q_ResumoLote.eof(); Q_ResumoLote.next(), ++r) {
    // setItem hands the new item to the table, which deletes the one it replaces; nothing has to
    // be freed here.
    g->setItem(r, 0, new QTableWidgetItem(Q_ResumoLote.fieldByName(QStringLiteral("SEQUENCIA")).asString()));
    g->setItem(r, 1, new QTableWidgetItem(Q_ResumoLote.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asString()));
  }
}

// Checks one row and, when it passes, stamps the lot's id and number on it. A row without pieces
// returns true unstamped, so true alone does not mean posted. The checks run in order: the
// sequence must be among the order's raw material, then the pieces must be a whole number, then
// above zero. Each refusal shows a message and moves the current cell to the field to correct.
bool LotesProducao::ValidaLoteOP(int linha) {
  const QString sequencia = texto(linha, ColSequencia).trimmed();
  const QString pecas = texto(linha, ColPecas).trimmed();
  if (!temPecas(pecas)) return true;
  const std::optional<int> numeroSequencia = inteiro(sequencia);
  db::Query& q = Q_LoteAbateOrdemProducao;
  q.close();
  // The query is opened only for a numeric sequence. The test below looks at numeroSequencia
  // first, so a closed query is not asked whether it is empty.
  if (numeroSequencia) {
    q.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(idTabelaPcp());
    q.paramByName(QStringLiteral("SEQUENCIA")).setInteger(*numeroSequencia);
    q.open();
  }
  QTableWidget* g = painelLote_->gridLoteAbate;
  if (!numeroSequencia || q.isEmpty()) {
    ui::prompter().standardMessage(
        QStringLiteral("Lote de Abate ") + sequencia + QStringLiteral(" não informado na Matéria-Prima da OP!"), 15, false);
    g->setCurrentCell(linha, ColSequencia);
    return false;
  }
  bool numero = false;
  // toInt separates the two refusals. "2.5" fails it and gets the whole-number message; "-3" and
  // "00" pass it but give no positive count through inteiro, so they get the message asking for
  // the pieces.
  pecas.toInt(&numero);
  if (!numero) {
    // "2.5" or "3x": pieces were typed, but a piece count is a whole number.
    ui::prompter().standardMessage(kPecasInteiras, 15, false);
    g->setCurrentCell(linha, ColPecas);
    return false;
  }
  if (inteiro(pecas).value_or(0) <= 0) {
    ui::prompter().standardMessage(QStringLiteral("É necessário Informar a Quantidade de Peças!"), 15, false);
    g->setCurrentCell(linha, ColPecas);
    return false;
  }
  QTableWidgetItem* item = g->item(linha, ColSequencia);
  // The previous value is put back instead of a plain false, so a caller that is itself filling
  // the grid keeps its guard up.
  const bool antes = preenchendo_;
  preenchendo_ = true;
  // When several lots of the order share the sequence, the query's descending order on NUMERO_LOTE
  // makes the highest number the one stamped. The item exists here, because a numeric sequence was
  // just read from it.
  item->setData(PapelIdLoteAbate, q.fieldByName(QStringLiteral("ID_LOTE_ABATE")).value());
  item->setData(PapelNumeroLote, q.fieldByName(QStringLiteral("NUMERO_LOTE")).value());
  preenchendo_ = antes;
  return true;
}

// Single way in for a row, whether typed, reached by keyboard or pre-filled. It writes the texts,
// clears the old id, updates the total and validates. On refusal the row stays in the grid with
// its text but without an id, so it can be corrected and is checked again before the box is
// issued.
bool LotesProducao::informarLoteAbate(int linha, const QString& sequencia, const QString& pecas) {
  QTableWidget* g = painelLote_->gridLoteAbate;
  preenchendo_ = true;
  // An index at or past the end appends one row: with 2 rows, a linha of 5 becomes row 2. The
  // pre-fill relies on this by passing rowCount().
  if (linha >= g->rowCount()) {
    linha = g->rowCount();
    g->insertRow(linha);
  }
  definirTexto(linha, ColSequencia, sequencia.trimmed());
  definirTexto(linha, ColPecas, pecas.trimmed());
  // Not posted until it passes.
  g->item(linha, ColSequencia)->setData(PapelIdLoteAbate, QVariant());
  preenchendo_ = false;
  // Before the post the total already counts the row's new pieces: the tare sees it.
  SomaPecasLoteAbate();
  if (!ValidaLoteOP(linha)) return false;
  SomaPecasLoteAbate();
  g->setCurrentCell(linha, ColSequencia);
  // Set explicitly because setCurrentCell fires currentCellChanged only when the cell really
  // changes; if the row was already current, the handler in prepararGrade would not run.
  tela_.estado.qtdePecaLoteOld = inteiro(pecas).value_or(0);
  return true;
}

// Writes the sum of the rows to the piece field. Text that is not a whole number counts as 0, so
// rows with "12", "x" and "8" give 20. Rows are counted whether posted or not.
void LotesProducao::SomaPecasLoteAbate() {
  TF_ImpressaoEtiquetas& tela = tela_;
  int total = 0;
  for (int r = 0; r < linhasLoteAbate(); ++r) total += inteiro(texto(r, ColPecas)).value_or(0);
  {
    // Blocks the field's own change signals, so that writing the total does not set off handlers
    // meant for a count typed by the operator.
    const QSignalBlocker bloqueio(tela.AdrockSpinEdit1);
    tela.AdrockSpinEdit1->setValue(total);
  }
  // Runs after the field has the new total, since the tare is refreshed from the screen's current
  // state; without a loaded product there is nothing to refresh it for.
  if (tela.produtoCarregado()) tela.tara().Atualiza_Tara();
}

// Copies the lots of the latest box recorded for the same product and order, and only into an
// empty grid: rows already typed are never mixed with copied ones.
void LotesProducao::CarregaUltimosLotesAbate() {
  TF_ImpressaoEtiquetas& tela = tela_;
  QTableWidget* g = painelLote_->gridLoteAbate;
  try {
    const int atual = g->currentRow();
    // A current row with a blank sequence is just a place to type. It is removed first, otherwise
    // it would make the grid look filled and stop the copy.
    if (atual >= 0 && atual < g->rowCount() && texto(atual, ColSequencia).trimmed().isEmpty()) {
      preenchendo_ = true;
      g->removeRow(atual);
      preenchendo_ = false;
    }
    if (g->rowCount() > 0) return;
    db::Query& q = Q_UltimoLoteInformado;
    q.close();
    q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(tela.estado.codigo_produto_new);
    q.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(idTabelaPcp());
    q.open();
    // Copied rows go through the same validation as typed ones, so a lot no longer in the order's
    // raw material is refused with its message and the loop goes on with the next.
    for (q.first(); !q.eof(); q.next())
      informarLoteAbate(g->rowCount(), q.fieldByName(QStringLiteral("SEQUENCIA")).asString(),
                        q.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asString());
  } catch (const std::exception&) {
    // An exception ends the pre-fill without reaching the caller, and rows entered before it stay.
    // The flag is lowered because the throw may have skipped the line that does it, which would
    // leave the grid deaf to typing.
    preenchendo_ = false;
  }
}

// Locks or unlocks the weight fields while lots are being typed. pesosTravados_ holds the state of
// each field from before the lock, and unlocking restores that state, so a field that was already
// read-only stays so.
void LotesProducao::pesosSomenteLeitura(bool somenteLeitura) {
  if (!somenteLeitura) {
    if (!pesosTravados_) return;
    for (const CampoTravado& t : *pesosTravados_) {
      if (!t.campo) continue;
      if (auto* spin = qobject_cast<QAbstractSpinBox*>(t.campo.data())) spin->setReadOnly(t.somenteLeitura);
      else if (auto* edit = qobject_cast<QLineEdit*>(t.campo.data())) edit->setReadOnly(t.somenteLeitura);
      t.campo->setEnabled(t.habilitado);
      t.campo->setStyleSheet(t.estilo);
    }
    pesosTravados_.reset();
    return;
  }
  // A second lock does nothing. Recording again would store the locked state as the original one,
  // and the fields would never open.
  if (pesosTravados_) return;
  pesosTravados_.emplace();
  // Every field of the weights panel and of the tares: spin boxes and edits become read-only,
  // lists are disabled (they have no read-only state).
  std::vector<QWidget*> paineis{tela_.findChild<QWidget*>(QStringLiteral("painelPesos")), tela_.GroupBox2};
  for (QWidget* painel : paineis) {
    if (!painel) continue;
    for (QWidget* w : painel->findChildren<QWidget*>()) {
      auto* spin = qobject_cast<QAbstractSpinBox*>(w);
      auto* edit = qobject_cast<QLineEdit*>(w);
      auto* lista = qobject_cast<QComboBox*>(w);
      // The edit inside a spin box or a list goes with it.
      if (edit && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
        continue;
      if (!spin && !edit && !lista) continue;
      CampoTravado t;
      t.campo = w;
      // Read-only flag, enabled flag and style are recorded before the field is changed below;
      // lists have no read-only flag, so false is stored for them.
      t.somenteLeitura = spin ? spin->isReadOnly() : edit ? edit->isReadOnly() : false;
      t.habilitado = w->isEnabled();
      t.estilo = w->styleSheet();
      pesosTravados_->push_back(t);
      if (spin) spin->setReadOnly(true);
      else if (edit) edit->setReadOnly(true);
      else lista->setEnabled(false);
      // The grey is appended to the field's own style, where the later rule wins, and unlocking
      // puts back the recorded text alone.
      if (spin || edit) w->setStyleSheet(t.estilo + QStringLiteral("background:#d4d0c8;"));
    }
  }
}

// Starts the typing of lots for a box: weighing stops and the weights are locked until the lots
// are confirmed. Rows of a refused box are looked for first, because once they are back in the
// grid the pre-fill finds it filled and leaves them alone.
void LotesProducao::entrarGrupoLoteAbate() {
  TF_ImpressaoEtiquetas& tela = tela_;
  conferirLotesEntregues();
  CarregaUltimosLotesAbate();
  pesosSomenteLeitura(true);
  tela.estado.pesagemAtiva = false;
  painelLote_->b_confirmaLote->setEnabled(true);
  tela.BitBtn3->setEnabled(false);
  // Comes last on purpose: conferirLotesEntregues may have set it to true, and entering the group
  // calls for a new confirmation.
  confirmados_ = false;
}

// The first press enters the group; later ones only try the pre-fill. Pressing again inside the
// grid switches between the two fields.
void LotesProducao::entradaLoteAbateF3() {
  if (!painelLote_->isVisible()) return;
  QTableWidget* g = painelLote_->gridLoteAbate;
  // Read before the calls below, which can show messages and move the current cell, so it tells
  // where the operator was when the key was pressed.
  const bool dentro = g->hasFocus() || g->isAncestorOf(QApplication::focusWidget());
  if (!painelLote_->b_confirmaLote->isEnabled()) entrarGrupoLoteAbate();
  else CarregaUltimosLotesAbate();
  // No previous box to copy from: one blank row is added so there is a cell to type in.
  if (g->rowCount() == 0) {
    preenchendo_ = true;
    g->insertRow(0);
    preenchendo_ = false;
  }
  const int linha = std::max(0, g->currentRow());
  // From the sequence cell the key leads to the pieces; from the pieces cell, or from outside the
  // grid, it leads to the sequence.
  const int coluna = dentro && g->currentColumn() == ColSequencia ? ColPecas : ColSequencia;
  g->setCurrentCell(std::min(linha, g->rowCount() - 1), coluna);
  // This focus event passes through eventFilter, which does nothing more because the confirm
  // button is already enabled by now.
  g->setFocus();
}

// Moves through the grid by key and posts the row being left where needed. A row that fails
// validation holds the cursor back on Up, Down and Enter.
void LotesProducao::navegarGradeLote(int tecla, Qt::KeyboardModifiers modificadores) {
  QTableWidget* g = painelLote_->gridLoteAbate;
  const int linha = g->currentRow();
  const int coluna = g->currentColumn();
  // True means the cursor may leave the row: there is no current row, the pieces are blank, or the
  // row was posted. A blank-pieces row that still carries a valid id and a sequence is kept;
  // otherwise it is removed and the total redone.
  auto postarPendente = [&]() -> bool {
    if (linha < 0 || linha >= g->rowCount()) return true;
    if (texto(linha, ColPecas).trimmed().isEmpty()) {
      // A row without pieces is cancelled.
      if (texto(linha, ColSequencia).trimmed().isEmpty() || !idLoteAbate(linha).isValid()) {
        preenchendo_ = true;
        g->removeRow(linha);
        preenchendo_ = false;
        SomaPecasLoteAbate();
      }
      return true;
    }
    return informarLoteAbate(linha, texto(linha, ColSequencia), texto(linha, ColPecas));
  };
  switch (tecla) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      g->setCurrentCell(std::max(0, linha), coluna == ColSequencia ? ColPecas : ColSequencia);
      break;
    case Qt::Key_Up:
      // The row may have just been removed, so the target is worked out from the new count:
      // leaving row 2 of 3 after its removal gives min(2, 2) - 1 = 1. The outer max keeps row 0 as
      // the limit.
      if (postarPendente() && g->rowCount() > 0) g->setCurrentCell(std::max(0, std::min(linha, g->rowCount()) - 1), coluna);
      break;
    case Qt::Key_Down:
      if (!postarPendente()) break;
      // Down on the last row opens a new one: with 2 rows and row 1 current, 1 + 1 >= 2 inserts
      // row 2 and the cursor lands on its sequence.
      if (linha + 1 >= g->rowCount()) {
        preenchendo_ = true;
        g->insertRow(g->rowCount());
        preenchendo_ = false;
      }
      g->setCurrentCell(std::min(linha + 1, g->rowCount() - 1), ColSequencia);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter walks sequence, pieces, then a new row at the end. The new row comes only after the
      // current one passes; if either field is blank, the cursor returns to the sequence.
      if (coluna == ColSequencia) {
        g->setCurrentCell(std::max(0, linha), ColPecas);
      } else if (!texto(linha, ColSequencia).trimmed().isEmpty() && !texto(linha, ColPecas).trimmed().isEmpty()) {
        if (!informarLoteAbate(linha, texto(linha, ColSequencia), texto(linha, ColPecas))) break;
        preenchendo_ = true;
        g->insertRow(g->rowCount());
        preenchendo_ = false;
        g->setCurrentCell(g->rowCount() - 1, ColSequencia);
      } else {
        g->setCurrentCell(std::max(0, linha), ColSequencia);
      }
      break;
    case Qt::Key_Delete:
      // Only Ctrl+Delete removes a row, whatever it holds, and the total follows at once.
      if ((modificadores & Qt::ControlModifier) && linha >= 0 && linha < g->rowCount()) {
        preenchendo_ = true;
        g->removeRow(linha);
        preenchendo_ = false;
        SomaPecasLoteAbate();
      }
      break;
    default: break;
  }
}

// Accepts the typed lots and returns the station to weighing. Nothing is released until the rows
// with pieces have an id, so a refusal leaves the weights locked and the button enabled.
void LotesProducao::b_confirmaLoteClick() {
  TF_ImpressaoEtiquetas& tela = tela_;
  QTableWidget* g = painelLote_->gridLoteAbate;
  // The edit in progress is posted first.
  if (QWidget* f = QApplication::focusWidget(); f && g->isAncestorOf(f)) g->setFocus();
  bool vazia = true;
  // A single row with a sequence is enough to go on. Rows without pieces are tolerated here and
  // dropped later by lotesAbateProntos.
  for (int r = 0; r < g->rowCount(); ++r)
    if (!texto(r, ColSequencia).trimmed().isEmpty()) vazia = false;
  if (vazia) {
    ui::prompter().standardMessage(QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"), 15, false);
    return;
  }
  // Rows that already carry an id are not queried again; ValidaLoteOP runs for the rest and has
  // shown its message when it returns false.
  for (int r = 0; r < g->rowCount(); ++r)
    if (!texto(r, ColSequencia).trimmed().isEmpty() && temPecas(texto(r, ColPecas)) && !idLoteAbate(r).isValid() &&
        !ValidaLoteOP(r))
      return;
  SomaPecasLoteAbate();
  confirmados_ = true;
  pesosSomenteLeitura(false);
  tela.estado.pesagemAtiva = true;
  // Closes the group. The next time the grid gets the focus, or F3 is pressed,
  // entrarGrupoLoteAbate runs again.
  painelLote_->b_confirmaLote->setEnabled(false);
  tela.BitBtn3->setFocus();
}

// Last check before a box is issued; false means a message was shown or a row was refused. It
// should run before lotesAbateEtiqueta, which skips rows without an id instead of complaining
// about them.
bool LotesProducao::lotesAbateProntos() {
  QTableWidget* g = painelLote_->gridLoteAbate;
  // The lots of a box its label job refused come back for the box weighed again.
  conferirLotesEntregues();
  // Rows without pieces go away before the box is issued.
  preenchendo_ = true;
  // Goes from the last row up, because removing a row shifts the ones below it and a forward loop
  // would step over some.
  for (int r = g->rowCount() - 1; r >= 0; --r)
    if (!temPecas(texto(r, ColPecas)) || texto(r, ColSequencia).trimmed().isEmpty()) g->removeRow(r);
  preenchendo_ = false;
  if (g->rowCount() == 0) {
    confirmados_ = false;
    ui::prompter().standardMessage(QStringLiteral("É necessário confirmar os Lotes <F3> "), 18, true);
    return false;
  }
  // Every row that goes with the box names a raw-material lot of the order.
  for (int r = 0; r < g->rowCount(); ++r)
    if (!idLoteAbate(r).isValid() && !ValidaLoteOP(r)) return false;
  return true;
}

// Moves the grid's rows into the label record and empties the grid. A copy of texts, ids and lot
// numbers is kept in entregues_ under the box number and the order, for conferirLotesEntregues to
// settle later.
void LotesProducao::lotesAbateEtiqueta(labels::TEtiqueta& etiqueta) {
  QTableWidget* g = painelLote_->gridLoteAbate;
  etiqueta.listaLoteAbate.clear();
  LotesEntregues entregues{etiqueta.numeroCaixa, ordemDaGrade_, {}};
  for (int r = 0; r < g->rowCount(); ++r) {
    if (!temPecas(texto(r, ColPecas)) || !idLoteAbate(r).isValid()) continue;
    labels::TLoteAbate l;
    l.idLoteAbate = idLoteAbate(r);
    // The same whole number the piece total counted.
    l.quantidadePeca = inteiro(texto(r, ColPecas)).value_or(0);
    etiqueta.listaLoteAbate.push_back(l);
    entregues.linhas.push_back({texto(r, ColSequencia), texto(r, ColPecas), idLoteAbate(r),
                                g->item(r, ColSequencia)->data(PapelNumeroLote)});
  }
  // The rows go with this box; the next box is confirmed anew (F3 copies them back). Until the
  // box is recorded they are kept: a box its label job refuses gets them back.
  esvaziarGrade();
  // Without a box number the copy could not be looked up afterwards, so it is dropped along with
  // an empty one. Either way the copy of an earlier box is replaced.
  if (!entregues.linhas.empty() && !entregues.numeroCaixa.isEmpty()) entregues_ = std::move(entregues);
  else entregues_.reset();
}

// Settles the rows handed over with the last box. If the box is recorded the copy is dropped; if
// its job has not ended the copy waits for the next call; if the job ended without recording it,
// the rows return to the grid.
void LotesProducao::conferirLotesEntregues() {
  if (!entregues_) return;
  db::Connection& c = host::dataBase().connection();
  const bool gravada = db::toInteger(c.selectValue(QStringLiteral("SELECT /*PRG# 4902*/ COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA"
                                                                  " WHERE NUMERO_CAIXA = :NUMERO_CAIXA"),
                                                   {{QStringLiteral("NUMERO_CAIXA"), entregues_->numeroCaixa}})) > 0;
  if (gravada) {
    entregues_.reset();
    return;
  }
  // Refused only once its job ended without recording it (a starter that keeps no jobs tells
  // nothing).
  const std::shared_ptr<JobEstacao> job = tela_.iniciador().ultimoJob();
  if (!job || !job->processoTerminado()) return;
  // Taken out of entregues_ before the tests below, so the rows are offered back once only: if the
  // grid cannot take them now, they are gone.
  LotesEntregues volta = std::move(*entregues_);
  entregues_.reset();
  // Only into the grid of the same order that nothing was typed into since.
  if (volta.ordem != ordemDaGrade_ || !painelLote_->isVisible()) return;
  QTableWidget* g = painelLote_->gridLoteAbate;
  for (int r = 0; r < g->rowCount(); ++r)
    if (!texto(r, ColSequencia).trimmed().isEmpty()) return;
  preenchendo_ = true;
  // Clears blank rows that may be there; the loop above has already returned if a sequence was
  // typed.
  g->setRowCount(0);
  for (const LinhaLote& l : volta.linhas) {
    const int r = g->rowCount();
    g->insertRow(r);
    definirTexto(r, ColSequencia, l.sequencia);
    definirTexto(r, ColPecas, l.pecas);
    // The stored id goes back with the text, so the row counts as posted and is not validated
    // again.
    g->item(r, ColSequencia)->setData(PapelIdLoteAbate, l.idLoteAbate);
    g->item(r, ColSequencia)->setData(PapelNumeroLote, l.numeroLote);
  }
  preenchendo_ = false;
  // These rows had already gone with a box, so they return as confirmed; entrarGrupoLoteAbate
  // withdraws that when it is the caller.
  confirmados_ = true;
  SomaPecasLoteAbate();
}

// Focus arriving in the grid enters the group, unless it only comes back from a closed popup or
// from switching windows. The event type is tested before the casts, which are valid only for
// focus events. The base call lets the grid handle the event as usual.
bool LotesProducao::eventFilter(QObject* watched, QEvent* event) {
  if (watched == painelLote_->gridLoteAbate && event->type() == QEvent::FocusIn && painelLote_->isVisible() &&
      !painelLote_->b_confirmaLote->isEnabled() && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
    host::guarded([this] { entrarGrupoLoteAbate(); });
  return QObject::eventFilter(watched, event);
}

}  // namespace station
