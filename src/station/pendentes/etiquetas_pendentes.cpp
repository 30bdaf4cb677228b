/*
 * Keeps the operator informed of boxes recorded without a confirmed label and offers three ways to
 * settle each: reprint, reverse or confirm. verificar is the centre: it reads the list from the
 * database, fills the form and opens or closes it, first from iniciar, then on a timer and after
 * the actions. Row n of the grid is entry n of pendentes_, which is how a click finds its box.
 * Boxes being reprinted are held in reimpressoes_ until the station's label jobs end. Separately,
 * the label starter reports each sending, and a notice appears when one takes long.
 */
#include "station/pendentes/etiquetas_pendentes.h"

#include "host/error_form.h"
#include "host/languages.h"
#include "host/session_services.h"
#include "platform/config/settings.h"
#include "platform/db/database.h"
#include "platform/db/value.h"
#include "platform/ui/prompter.h"
#include "station/estorno/estorno_etiqueta.h"
#include "station/iniciador_etiqueta.h"
#include "station/reimpressao/reimpressao_etiqueta.h"
#include "station/sessao_estacao.h"
#include "station/tela/impressao_etiquetas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPendentes, "saida.station.pending")

namespace station {

namespace {

// What is known of the box's label. PENDENTE: the label never went to the printer. INCERTA: it
// was handed to the printer (also when the station stopped meanwhile), which did not confirm it.
// IMPRESSORA: the printer took it and reported a fault.
QString descricaoSituacao(const labels::ImpressaoPendente& p) {
  const auto legenda = [](const char* texto) { return host::caption("TF_EtiquetasPendentes", QString::fromUtf8(texto)); };
  // Tested first, so a reversal awaiting approval hides the print state, whatever that is.
  if (p.estornoAguardandoAprovacao) return legenda("Estorno aguardando aprovação");
  if (p.situacao == QLatin1String("PENDENTE")) return legenda("Etiqueta não enviada");
  if (p.situacao == QLatin1String("INCERTA")) return legenda("Enviada sem confirmação: confira a caixa");
  if (p.situacao == QLatin1String("IMPRESSORA")) return legenda("Falha na impressora: confira a caixa");
  if (p.situacao == QLatin1String("DUVIDA")) return legenda("Em dúvida: confira se a caixa foi pesada de novo");
  // A state not listed above is shown as its raw code rather than left blank.
  return p.situacao;
}

// The label may already be on the box.
bool podeEstarNaCaixa(const labels::ImpressaoPendente& p) { return p.situacao != QLatin1String("PENDENTE"); }

// The question before reprinting a box whose label may be on it, or on another box.
QString perguntaReimpressao(const labels::ImpressaoPendente& p) {
  // DUVIDA gets its own question because the box may carry a different label after a second
  // weighing, not just a copy of this one.
  if (p.situacao == QLatin1String("DUVIDA"))
    return QStringLiteral("A gravação da caixa %1 ficou em dúvida: a caixa pode ter sido pesada de novo e ter outra etiqueta. "
                          "Confira a caixa: imprimir a etiqueta mesmo assim?")
        .arg(p.numeroCaixa);
  return QStringLiteral("A etiqueta da caixa %1 pode já estar na caixa. Confira a caixa: imprimir a etiqueta mesmo assim?")
      .arg(p.numeroCaixa);
}

// Runs a workflow operation of the screen: its refusals (silent stops) and errors end it here.
template <class F>
bool executa(F&& f) {
  // The order of the handlers matters: SilentStop must be caught first, or the general handler
  // would report a refusal as an error. The caller sees false in both cases and cannot tell them
  // apart.
  try {
    return f();
  } catch (const ui::SilentStop&) {
    return false;
  } catch (...) {
    host::handleUncaughtException(std::current_exception());
    return false;
  }
}

}  // namespace

// ---- The list form

TF_EtiquetasPendentes::TF_EtiquetasPendentes(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TF_EtiquetasPendentes"));
  setWindowTitle(QStringLiteral("Etiquetas pendentes"));
  auto* layout = new QVBoxLayout(this);
  lblInstrucao = new QLabel(this);
  lblInstrucao->setObjectName(QStringLiteral("lblInstrucao"));
  lblInstrucao->setWordWrap(true);
  QFont f = lblInstrucao->font();
  f.setPointSize(f.pointSize() + 3);
  f.setBold(true);
  lblInstrucao->setFont(f);
  lblInstrucao->setText(QStringLiteral(
      "As caixas abaixo foram registradas sem a confirmação de que a etiqueta chegou à impressora. "
      "Confira cada caixa antes de agir: uma etiqueta enviada sem confirmação pode já estar na caixa. "
      "Imprima a etiqueta que falta, estorne a caixa ou confirme que a etiqueta está na caixa."));
  layout->addWidget(lblInstrucao);

  gridPendentes = new QTableWidget(this);
  gridPendentes->setObjectName(QStringLiteral("gridPendentes"));
  gridPendentes->setColumnCount(6);
  gridPendentes->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Produto"), QStringLiteral("Peso"),
                                            QStringLiteral("Registro"), QStringLiteral("Situação"), QStringLiteral("Motivo")});
  gridPendentes->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridPendentes->setSelectionMode(QAbstractItemView::SingleSelection);
  gridPendentes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridPendentes->horizontalHeader()->setStretchLastSection(true);
  gridPendentes->verticalHeader()->setVisible(false);
  layout->addWidget(gridPendentes, 1);

  auto* botoes = new QHBoxLayout;
  btnReimprimir = new QPushButton(QStringLiteral("&Reimprimir etiqueta"), this);
  btnReimprimir->setObjectName(QStringLiteral("btnReimprimir"));
  btnEstornar = new QPushButton(QStringLiteral("&Estornar caixa"), this);
  btnEstornar->setObjectName(QStringLiteral("btnEstornar"));
  btnConferida = new QPushButton(QStringLiteral("Caixa &conferida (etiqueta presente)"), this);
  btnConferida->setObjectName(QStringLiteral("btnConferida"));
  btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
  btnFechar->setObjectName(QStringLiteral("btnFechar"));
  for (QPushButton* b : {btnReimprimir, btnEstornar, btnConferida}) {
    b->setMinimumHeight(40);
    botoes->addWidget(b);
  }
  botoes->addStretch(1);
  btnFechar->setMinimumHeight(40);
  botoes->addWidget(btnFechar);
  layout->addLayout(botoes);
  // Closing settles nothing: while boxes remain, the next verificar opens the form again.
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 420);
}

// Refills the whole grid from the list. The selection is kept by row position, not by box, so
// after a box leaves the list the same row may hold another one.
void TF_EtiquetasPendentes::mostra(const std::vector<labels::ImpressaoPendente>& pendentes) {
  const int antes = linhaAtual();
  gridPendentes->setRowCount(static_cast<int>(pendentes.size()));
  for (int i = 0; i < static_cast<int>(pendentes.size()); ++i) {
    const auto& p = pendentes[static_cast<size_t>(i)];
    const QStringList celulas{p.numeroCaixa,
                              p.codigoProduto,
                              QString::number(p.peso, 'f', 3),
                              p.dataRegistro.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                              descricaoSituacao(p),
                              p.motivo};
    // setItem takes ownership of the new cell and deletes the one it replaces, so refilling does
    // not pile up items.
    for (int c = 0; c < celulas.size(); ++c) gridPendentes->setItem(i, c, new QTableWidgetItem(celulas[c]));
  }
  gridPendentes->resizeColumnsToContents();
  // With nothing selected, antes is -1 and row 0 is chosen. If row 4 was selected and only 3 rows
  // remain, row 2 is chosen.
  if (!pendentes.empty()) gridPendentes->selectRow(std::clamp(antes, 0, static_cast<int>(pendentes.size()) - 1));
  const bool algum = !pendentes.empty();
  for (QPushButton* b : {btnReimprimir, btnEstornar, btnConferida}) b->setEnabled(algum);
}

// Returns -1 when no row is selected, which EtiquetasPendentes::linha turns into null, so the
// actions do nothing.
int TF_EtiquetasPendentes::linhaAtual() const {
  const auto sel = gridPendentes->selectionModel() ? gridPendentes->selectionModel()->selectedRows() : QModelIndexList{};
  return sel.isEmpty() ? -1 : sel.first().row();
}

// ---- The workflow

EtiquetasPendentes::EtiquetasPendentes(TF_ImpressaoEtiquetas& tela) : QObject(&tela), tela_(tela), iniciador_(tela.iniciador()) {
  setObjectName(QStringLiteral("EtiquetasPendentes"));
  TimerPendentes = new QTimer(this);
  TimerPendentes->setObjectName(QStringLiteral("TimerPendentes"));
  bool ok = false;
  const int segundos = config::value(QString::fromLatin1(IntervaloKey)).toInt(&ok);
  // A missing, non-numeric, zero or negative setting gives 120 seconds; a setting of 60 gives one
  // minute.
  TimerPendentes->setInterval(std::chrono::seconds(ok && segundos > 0 ? segundos : 120));
  connect(TimerPendentes, &QTimer::timeout, this, [this] { verificar(); });

  lblEnviandoEtiqueta = new QLabel(&tela);
  lblEnviandoEtiqueta->setObjectName(QStringLiteral("lblEnviandoEtiqueta"));
  lblEnviandoEtiqueta->setAlignment(Qt::AlignCenter);
  lblEnviandoEtiqueta->setWordWrap(true);
  lblEnviandoEtiqueta->setStyleSheet(QStringLiteral("QLabel{background:#ffd24d;color:black;border:2px solid #8a6d00;}"));
  QFont f = lblEnviandoEtiqueta->font();
  f.setPointSize(16);
  f.setBold(true);
  lblEnviandoEtiqueta->setFont(f);
  lblEnviandoEtiqueta->hide();
  // A label that goes out at once shows nothing; a printer that keeps the job waiting does.
  atrasoAviso_ = new QTimer(this);
  atrasoAviso_->setSingleShot(true);
  atrasoAviso_->setInterval(500);
  connect(atrasoAviso_, &QTimer::timeout, this, [this] {
    // The sending may have ended before the delay ran out, in which case there is nothing to
    // announce.
    if (enviando_ <= 0) return;
    posicionaAviso();
    lblEnviandoEtiqueta->show();
    lblEnviandoEtiqueta->raise();
  });
  // The callback captures this object and is held by the label starter, so the destructor has to
  // replace it with an empty one.
  iniciador_.aoEnviarEtiqueta([this](const QString& caixa, bool emAndamento) { envioEtiqueta(caixa, emAndamento); });
  fimReimpressao_ = new QTimer(this);
  fimReimpressao_->setInterval(250);
  connect(fimReimpressao_, &QTimer::timeout, this, &EtiquetasPendentes::aoFimReimpressao);

  formulario_ = new TF_EtiquetasPendentes(&tela);
  // The row is read at the moment of the click, not when the connection is made.
  connect(formulario_->btnReimprimir, &QPushButton::clicked, this, [this] { reimprimir(formulario_->linhaAtual()); });
  connect(formulario_->btnEstornar, &QPushButton::clicked, this, [this] { estornar(formulario_->linhaAtual()); });
  connect(formulario_->btnConferida, &QPushButton::clicked, this, [this] { conferir(formulario_->linhaAtual()); });
}

EtiquetasPendentes::~EtiquetasPendentes() { iniciador_.aoEnviarEtiqueta({}); }

// The first check runs at once, so boxes left from an earlier session show up without waiting a
// full interval.
void EtiquetasPendentes::iniciar() {
  verificar();
  TimerPendentes->start();
}

// Returns the number of boxes in the list. On a failed read the previous list and the grid both
// stay as they were, so rows and entries still match, and the count returned is the old one.
int EtiquetasPendentes::verificar() {
  try {
    // The workstation's name, also when the screen's opening stopped before it was taken.
    const QString estacao = tela_.estado.nomeTerminal.isEmpty() ? host::NomeEstacao() : tela_.estado.nomeTerminal;
    pendentes_ = labels::ListaImpressoesPendentes(host::dataBase(), estacao);
  } catch (const std::exception& e) {
    qCWarning(lcPendentes) << "the boxes waiting for their labels could not be read:" << e.what();
    return static_cast<int>(pendentes_.size());
  }
  formulario_->mostra(pendentes_);
  // The form is opened only if it is not on display already, and closes by itself when the list
  // becomes empty. If the operator closes it with boxes still listed, the next timer run brings it
  // back.
  if (!pendentes_.empty() && !formulario_->isVisible()) {
    // Window-modal without a nested loop: the screen stays painted and its timers run.
    formulario_->open();
    formulario_->raise();
  } else if (pendentes_.empty() && formulario_->isVisible()) {
    formulario_->accept();
  }
  return static_cast<int>(pendentes_.size());
}

// The pointer is good only until verificar replaces pendentes_. The actions therefore copy the
// entry before they do anything else.
const labels::ImpressaoPendente* EtiquetasPendentes::linha(int n) const {
  if (n < 0 || n >= static_cast<int>(pendentes_.size())) return nullptr;
  return &pendentes_[static_cast<size_t>(n)];
}

// Returns true when the reprint has started, not when the label is printed. The steps run in
// order: release, question where the label may already be on the box, then the reprint; a refusal
// at any step ends it with nothing printed.
bool EtiquetasPendentes::reimprimir(int n) {
  const labels::ImpressaoPendente* p = linha(n);
  if (!p) return false;
  const labels::ImpressaoPendente alvo = *p;
  // The number is trimmed here and when it is stored, so "1234 " and "1234" are the same box.
  if (reimpressoes_.count(alvo.numeroCaixa.trimmed())) {
    // The list was not read again since (the database did not answer): the box's reprint runs.
    ui::prompter().message(QStringLiteral("A etiqueta da caixa %1 já está sendo reimpressa: aguarde o fim da impressão.")
                               .arg(alvo.numeroCaixa),
                           ui::MessageType::Warning, {ui::Button::Ok});
    return false;
  }
  // The box's first label (not a second copy), released as the last-label reprint is. A label
  // that may already be on the box is printed only once the operator has looked.
  const bool iniciou = executa([&] {
    if (!tela_.reimpressao().liberarReimpressao()) return false;
    if (podeEstarNaCaixa(alvo) &&
        ui::prompter().message(perguntaReimpressao(alvo), ui::MessageType::Confirmation, {ui::Button::Yes, ui::Button::No}) !=
            ui::Button::Yes)
      return false;
    // The label job that prints it deletes the row once the printer took the label.
    return tela_.reimpressao().reimprimirCaixa(alvo.numeroCaixa);
  });
  if (iniciou) {
    // Off the list until its job has ended: a second click never prints the box twice.
    const QString caixa = alvo.numeroCaixa.trimmed();
    reimpressoes_.emplace(caixa, labels::EntradaEmImpressao(caixa));
    // Starts the polling that notices the end of the jobs. Starting it again for a second box only
    // begins a new 250 ms period.
    fimReimpressao_->start();
  }
  // Read again after the box was entered in reimpressoes_, so the new list already takes the
  // running reprint into account. It also runs after a refusal.
  verificar();
  return iniciou;
}

void EtiquetasPendentes::aoFimReimpressao() {
  // Waits for all label jobs of the station, not just the reprints, so ordinary printing can delay
  // this.
  if (iniciador_.jobsEmAndamento()) return;
  // The jobs ended: the rows say what became of the boxes.
  fimReimpressao_->stop();
  // Cleared before the list is read, so that a box whose reprint failed can appear again.
  reimpressoes_.clear();
  verificar();
}

// Returns whether the reversal itself went through, also when it still awaits approval.
bool EtiquetasPendentes::estornar(int n) {
  const labels::ImpressaoPendente* p = linha(n);
  if (!p) return false;
  const labels::ImpressaoPendente alvo = *p;
  const bool estornou = executa([&] { return tela_.estorno().estornarCaixa(alvo.numeroCaixa); });
  if (estornou) {
    // Runs under its own executa: an error while closing the pending entry is reported, but
    // estornou stays true because the box's reversal has been accepted.
    executa([&] {
      // A reversal sent for approval (ESTORNO 2) keeps the box listed until it is decided: a
      // refused one leaves the box waiting for its label.
      const double estorno = db::toFloat(host::dataBase().connection().selectValue(
          QStringLiteral("SELECT /*PRG# 4902*/ NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"),
          {{QStringLiteral("ID_LOTE_ENTRADA"), db::toFloat(alvo.idLoteEntrada)}}));
      // With ESTORNO 1 the pending entry is closed in the current user's name; with 2 it is left
      // alone.
      if (estorno == 1) labels::EstornaImpressaoPendente(host::dataBase(), alvo.idLoteEntrada, tela_.sessao().current_user());
      return true;
    });
  }
  verificar();
  return estornou;
}

bool EtiquetasPendentes::conferir(int n) {
  const labels::ImpressaoPendente* p = linha(n);
  if (!p) return false;
  const labels::ImpressaoPendente alvo = *p;
  const ui::Button b = ui::prompter().message(
      QStringLiteral("Confirma que a caixa %1 está com a etiqueta?").arg(alvo.numeroCaixa), ui::MessageType::Confirmation,
      {ui::Button::Yes, ui::Button::No});
  // Answering no leaves both the database and the list untouched.
  if (b != ui::Button::Yes) return false;
  const bool feito = executa([&] {
    labels::ConfereImpressaoPendente(host::dataBase(), alvo.idLoteEntrada, tela_.sessao().current_user());
    return true;
  });
  verificar();
  return feito;
}

// Called once when a sending begins and once when it ends; enviando_ counts those under way. With
// two overlapping, it goes 1, 2, 1, 0, and the notice goes away only at 0. The text names the box
// whose sending began last.
void EtiquetasPendentes::envioEtiqueta(const QString& numeroCaixa, bool emAndamento) {
  if (emAndamento) {
    ++enviando_;
    lblEnviandoEtiqueta->setText(
        host::caption("TF_ImpressaoEtiquetas", QStringLiteral("Enviando a etiqueta da caixa %1 para a impressora...")).arg(numeroCaixa));
    // The delay is not restarted while it runs, since a steady flow of sendings would otherwise
    // keep pushing the notice back.
    if (!atrasoAviso_->isActive() && !lblEnviandoEtiqueta->isVisible()) atrasoAviso_->start();
    return;
  }
  // Held at zero, so an end without a matching beginning cannot make the next sending count as
  // none.
  enviando_ = std::max(0, enviando_ - 1);
  if (enviando_ == 0) {
    // Stopping the delay keeps the notice from appearing for a sending that ended in under 500 ms.
    atrasoAviso_->stop();
    lblEnviandoEtiqueta->hide();
  }
}

// Worked out each time the notice is about to appear, so it follows the current size of the
// screen. A screen of 1024 by 768 gives a width of 760 at x 132 and y 344, centred both ways; one
// 600 wide gives 560 with a margin of 20 on each side.
void EtiquetasPendentes::posicionaAviso() {
  const int largura = std::min(tela_.width() - 40, 760);
  lblEnviandoEtiqueta->setGeometry((tela_.width() - largura) / 2, tela_.height() / 2 - 40, largura, 80);
}

}  // namespace station
