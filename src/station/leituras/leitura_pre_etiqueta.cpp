/*
 * Accepts one pre-label and, where the line uses it, a piece count. Leaving edtEtiqueta, or a
 * reading passed to leituraRecebida, runs edtEtiquetaExit, which cuts the text, looks the
 * pre-label up and sends its product to the station. Then either Confirmar runs at once or the
 * focus goes to the pieces, which edtQtdePecasExit checks. FNumeroCaixa carries the state: it is
 * filled once the pre-label fits the station's order and emptied by a refusal, and while it is
 * empty neither pieces nor confirmation are accepted.
 */
#include "station/leituras/leitura_pre_etiqueta.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/leituras/codigos_leitura.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace station {

namespace {

const QString kNaoGerado = QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
const QString kAmostra =
    QStringLiteral("Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!");
const QString kOutraOp = QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP ");
const QString kUsada = QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
const QString kPecasZero = QStringLiteral("A quantidade de peças não pode ser zero.");
const QString kSemPreEtiqueta = QStringLiteral("A leitura da Pré-Etiqueta não foi realizada.");
const QString kSemPecas = QStringLiteral("A leitura da etiqueta de quantidade de peças não foi realizada.");

// Raises a flag for one scope and lowers it even when a refusal leaves by exception. Both field
// handlers share it, because messages and setFocus move the focus and can so emit editingFinished
// in the middle of a check.
class Ocupado {
 public:
  explicit Ocupado(bool& f) : f_(f) { f_ = true; }
  ~Ocupado() { f_ = false; }

 private:
  bool& f_;
};

}  // namespace

TF_LeituraPreEtiqueta::TF_LeituraPreEtiqueta(TF_ImpressaoEtiquetas& tela, bool pecasSomenteLeitura, QWidget* parent)
    : QDialog(parent), tela_(tela), pecasSomenteLeitura_(pecasSomenteLeitura) {
  setObjectName(QStringLiteral("F_LeituraPreEtiqueta"));
  setWindowTitle(QStringLiteral("Leitura de Pré-Etiqueta"));
  auto* corpo = new QVBoxLayout(this);
  auto* campos = new QFormLayout;
  edtEtiqueta = new QLineEdit(this);
  edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
  edtEtiqueta->setMaxLength(64);
  edtQtdePecas = new QLineEdit(this);
  edtQtdePecas->setObjectName(QStringLiteral("edtQtdePecas"));
  edtQtdePecas->setMaxLength(7);
  edtQtdePecas->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtQtdePecas));
  QFont f = edtEtiqueta->font();
  f.setPointSize(16);
  edtEtiqueta->setFont(f);
  edtQtdePecas->setFont(f);
  campos->addRow(QStringLiteral("Pré-Etiqueta"), edtEtiqueta);
  campos->addRow(QStringLiteral("Quantidade Peças"), edtQtdePecas);
  corpo->addLayout(campos);
  auto* botoes = new QHBoxLayout;
  btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
  btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
  btnConfirmar->setAutoDefault(false);
  btnConfirmar->setEnabled(false);
  btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  botoes->addStretch();
  botoes->addWidget(btnConfirmar);
  botoes->addWidget(btnCancelar);
  corpo->addLayout(botoes);
  if (pecasSomenteLeitura_) {
    edtQtdePecas->setReadOnly(true);
    edtQtdePecas->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
  }
  connect(btnConfirmar, &QPushButton::clicked, this, [this] { host::guarded([this] { Confirmar(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(edtEtiqueta, &QLineEdit::editingFinished, this, [this] { host::guarded([this] { edtEtiquetaExit(); }); });
  connect(edtQtdePecas, &QLineEdit::editingFinished, this, [this] { host::guarded([this] { edtQtdePecasExit(); }); });
  connect(edtQtdePecas, &QLineEdit::textChanged, this, [this] { habilitarConfirmar(); });
  edtQtdePecas->setEnabled(db::toFloat(linha("UTILIZA_PRE_ETQ_QUANTIDADE")) != 0);
  resize(520, 170);
}

QVariant TF_LeituraPreEtiqueta::linha(const char* coluna) const { return tela_.linha(QString::fromLatin1(coluna)); }

// Disabled means the line has no quantity label; read-only means the pieces come from the
// pre-label. Either way the operator cannot fill the field.
bool TF_LeituraPreEtiqueta::pecasEditaveis() const { return edtQtdePecas->isEnabled() && !edtQtdePecas->isReadOnly(); }

void TF_LeituraPreEtiqueta::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edtQtdePecas->setEnabled(db::toFloat(linha("UTILIZA_PRE_ETQ_QUANTIDADE")) != 0);
  edtEtiqueta->setFocus();
}

void TF_LeituraPreEtiqueta::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter moves to the next field (leaving the current one runs its check).
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);   // Esc cancels
}

// Tests the accepted values, not the texts in the fields: typed pieces count only after
// edtQtdePecasExit has copied them to FQtdePecas.
void TF_LeituraPreEtiqueta::habilitarConfirmar() {
  btnConfirmar->setEnabled(!FNumeroCaixa.isEmpty() && leituras::numeroOuZero(FProduto) > 0 &&
                           leituras::numeroOuZero(FQtdePecas) > 0);
}

// The accepted values go first, so the confirm button is already off while the message shows.
// Callers read query rows right after refusing an empty result, so silentStop has to leave by
// exception.
void TF_LeituraPreEtiqueta::recusar(const QString& texto) {
  FNumeroCaixa.clear();
  FQtdePecas.clear();
  habilitarConfirmar();
  ui::prompter().standardMessage(texto, 15, false);
  edtEtiqueta->clear();
  edtEtiqueta->setFocus();
  ui::silentStop();
}

// The state picks the field: with a pre-label accepted and the pieces open to the operator the
// text is a quantity, otherwise a new pre-label. The handlers are called directly because setText
// does not emit editingFinished.
void TF_LeituraPreEtiqueta::leituraRecebida(const QString& texto) {
  if (!FNumeroCaixa.isEmpty() && pecasEditaveis()) {
    edtQtdePecas->setText(texto);
    edtQtdePecasExit();
  } else {
    edtEtiqueta->setText(texto);
    edtEtiquetaExit();
  }
}

void TF_LeituraPreEtiqueta::edtEtiquetaExit() {
  if (ocupado_) return;
  Ocupado ocupado(ocupado_);
  const QString texto = edtEtiqueta->text().trimmed();
  if (texto.isEmpty()) return;
  // Enter and the loss of focus after it can both emit editingFinished; without this test the
  // second would repeat the queries and the product entry. After a refusal FNumeroCaixa is empty,
  // so the same label is checked anew.
  if (texto == FEtiqueta && !FNumeroCaixa.isEmpty()) return;   // the same reading, already accepted
  FEtiqueta = texto;
  // Cleared before the checks, so a failing query cannot leave the previous pre-label accepted.
  FNumeroCaixa.clear();
  FProduto.clear();
  const bool alfanumerico = db::toFloat(linha("PRE_ETIQUETA_IDALFANUMERICO")) == 1;
  // 2. The parts of the text; a text of another shape names no pre-label.
  const auto partes = leituras::separarPreEtiqueta(texto, alfanumerico);
  if (!partes) recusar(kNaoGerado);
  QString produto = partes->produto;
  QString id = partes->numeroCaixa;
  db::Connection& c = host::dataBase().connection();
  // Here the pre-label row gives both the product code and the numeric id that step 3 needs. If
  // several rows share the alphanumeric id, the lowest ID_PRE_ETIQUETA is used.
  if (alfanumerico) {
    const db::Rows r = c.select(QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO, PE.ID_PRE_ETIQUETA"
                                               " FROM ZENTA_PCP.PRE_ETIQUETA PE"
                                               " JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PE.SEQUENCIAL_PRODUTO"
                                               " WHERE PE.ID_ALFA = :ID_ALFA ORDER BY PE.ID_PRE_ETIQUETA"),
                                {{QStringLiteral("ID_ALFA"), partes->idAlfa}});
    if (r.empty()) recusar(kNaoGerado);
    produto = db::toText(r.rows[0][0]);
    id = db::toText(r.rows[0][1]);
  }
  // 3. The pre-label of that id and product.
  const db::Rows r = c.select(
      QStringLiteral("SELECT /*PRG# 4902*/ PE.ID_PRE_ETIQUETA, PE.PECAS, PE.AMOSTRA, PE.DATA_COLETA_AMOSTRA,"
                     " NVL(PE.ID_TABELA_PCP, 0), P.CODIGO_PRODUTO, NVL(P.UTILIZA_PRE_PESAGEM, 0)"
                     " FROM ZENTA_PCP.PRE_ETIQUETA PE"
                     " JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PE.SEQUENCIAL_PRODUTO"
                     " WHERE PE.ID_PRE_ETIQUETA = :ID AND P.CODIGO_PRODUTO = :PRODUTO"),
      {{QStringLiteral("ID"), static_cast<double>(leituras::numeroOuZero(id))},
       {QStringLiteral("PRODUTO"), static_cast<double>(leituras::numeroOuZero(produto))}});
  if (r.empty()) recusar(kNaoGerado);
  const auto& pre = r.rows[0];
  // 4. Samples must have been collected first.
  db::Query& par = tela_.Q_Parametros;
  // A parameter query that is closed, empty or lacks the column counts as no sample control.
  const bool coletaAmostra = par.active() && !par.isEmpty() && par.hasField(QStringLiteral("UTILIZA_COLETA_AMOSTRA_LOTE")) &&
                             par.fieldByName(QStringLiteral("UTILIZA_COLETA_AMOSTRA_LOTE")).asFloat() == 1;
  if (coletaAmostra && db::toText(pre[2]) == QLatin1String("S") && db::isNull(pre[3])) recusar(kAmostra);
  // 5. The product goes into the station's product entry.
  FProduto = db::toText(pre[5]);
  tela_.estado.vUtilizaPrePesagem = db::toFloat(pre[6]) == 1;
  // Pre-weighed products lock the pieces before pecasEditaveis is asked in steps 7 and 9, so the
  // count comes from the pre-label and the form goes straight to Confirmar.
  if (tela_.estado.vUtilizaPrePesagem) {
    pecasSomenteLeitura_ = true;
    edtQtdePecas->setReadOnly(true);
    edtQtdePecas->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
  }
  tela_.entrada().entrarProduto(FProduto);
  // 6. A pre-label of another programme.
  const double programa = db::toFloat(pre[4]);
  const double daEstacao = db::toFloat(tela_.ordemSelecionada());
  // A null programme arrives as 0 and fits any order. With 812 on the pre-label and 900 at the
  // station the reading is refused and the message names OP 812.
  if (programa != 0 && programa != daEstacao) recusar(kOutraOp + QString::number(static_cast<qint64>(programa)));
  // 7. The pre-label is taken; a piece field the operator cannot fill takes its pieces.
  FNumeroCaixa = db::toText(pre[0]);
  if (!pecasEditaveis()) {
    edtQtdePecas->setText(db::isNull(pre[1]) ? QString() : QString::number(db::toInteger(pre[1])));
  }
  // 8. Used once.
  const QVariant usada = c.selectValue(QStringLiteral("SELECT /*PRG# 4902*/ COUNT(1) FROM ZENTA_PCP.PRODUCAO_AUTOMATICA"
                                                      " WHERE ID_PRE_ETIQUETA = :ID AND ID_LOTE_ENTRADA IS NOT NULL"),
                                       {{QStringLiteral("ID"), db::toFloat(pre[0])}});
  // Rows not yet tied to an ID_LOTE_ENTRADA do not count as use. The id set in step 7 is taken
  // back by recusar.
  if (db::toInteger(usada) > 0) recusar(kUsada);
  // 9. Without a quantity label the form is done.
  if (db::toFloat(linha("UTILIZA_PRE_ETQ_QUANTIDADE")) != 1 || !pecasEditaveis()) {
    // FQtdePecas has to be filled before Confirmar, which reads it and not the field.
    FQtdePecas = edtQtdePecas->text().trimmed();
    habilitarConfirmar();
    Confirmar();
  } else {
    habilitarConfirmar();
    edtQtdePecas->setFocus();
  }
}

void TF_LeituraPreEtiqueta::edtQtdePecasExit() {
  if (ocupado_ || !pecasEditaveis() || FNumeroCaixa.isEmpty()) return;
  Ocupado ocupado(ocupado_);
  const QString pecas = edtQtdePecas->text().trimmed();
  // A wrong quantity keeps FNumeroCaixa, so only the pieces have to be read again. Empty, 0 and
  // 000 are all refused.
  if (pecas.isEmpty() || leituras::numeroOuZero(pecas) == 0) {
    FQtdePecas.clear();
    habilitarConfirmar();
    ui::prompter().standardMessage(kPecasZero, 15, false);
    edtQtdePecas->clear();
    edtQtdePecas->setFocus();
    ui::silentStop();
  }
  FQtdePecas = pecas;
  habilitarConfirmar();
  if (tela_.estado.vUtilizaPrePesagem) Confirmar();
}

// Repeats the tests behind the button because the handlers also call it directly. Each silentStop
// has to leave by exception, or accept would close the form with incomplete values.
void TF_LeituraPreEtiqueta::Confirmar() {
  if (FNumeroCaixa.isEmpty()) {
    ui::prompter().standardMessage(kSemPreEtiqueta, 15, false);
    ui::silentStop();
  }
  if (leituras::numeroOuZero(FQtdePecas) <= 0) {
    ui::prompter().standardMessage(kSemPecas, 15, false);
    ui::silentStop();
  }
  accept();
}

}  // namespace station
