#include "station/quantidade/formularios_quantidade.h"

#include "host/error_form.h"
#include "station/quantidade/etiquetas_quantidade.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace station {

namespace {

QPushButton* botao(const char* nome, const QString& texto, QWidget* pai) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(QString::fromLatin1(nome));
  b->setMinimumHeight(40);
  QFont f = b->font();
  f.setPointSize(12);
  f.setBold(true);
  b->setFont(f);
  return b;
}

}  // namespace

TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(EtiquetasQuantidade& fluxo, QWidget* parent)
    : QDialog(parent), fluxo_(fluxo) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
  setWindowTitle(QStringLiteral("Informe a Quantidade de Etiquetas....."));
  setModal(true);
  auto* raiz = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  auto* rotulo = new QLabel(QStringLiteral("Quantidade"), this);
  QFont grande = rotulo->font();
  grande.setPointSize(16);
  grande.setBold(true);
  rotulo->setFont(grande);
  nedQtdEtq = new QSpinBox(this);
  nedQtdEtq->setObjectName(QStringLiteral("nedQtdEtq"));
  nedQtdEtq->setRange(0, 999999);
  nedQtdEtq->setButtonSymbols(QAbstractSpinBox::NoButtons);
  nedQtdEtq->setAlignment(Qt::AlignRight);
  nedQtdEtq->setFont(grande);
  nedQtdEtq->setMinimumWidth(160);
  nedQtdEtq->installEventFilter(this);
  rotulo->setBuddy(nedQtdEtq);
  linha->addWidget(rotulo);
  linha->addWidget(nedQtdEtq, 1);
  raiz->addLayout(linha);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont status = Label2->font();
  status.setPointSize(12);
  status.setBold(true);
  Label2->setFont(status);
  raiz->addWidget(Label2);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setRange(0, 1);
  Gauge1->setValue(0);
  Gauge1->setMinimumHeight(28);
  raiz->addWidget(Gauge1);
  auto* botoes = new QHBoxLayout;
  btnImprimir = botao("btnImprimir", QStringLiteral("&Imprimir"), this);
  btnCancela = botao("btnCancela", QStringLiteral("&Cancela"), this);
  btnSair = botao("btnSair", QStringLiteral("&Sair"), this);
  btnImprimir->setDefault(true);
  btnCancela->setAutoDefault(false);
  btnSair->setAutoDefault(false);
  botoes->addWidget(btnImprimir);
  botoes->addWidget(btnCancela);
  botoes->addWidget(btnSair);
  raiz->addLayout(botoes);
  BarEtiquetas = new QStatusBar(this);
  BarEtiquetas->setObjectName(QStringLiteral("BarEtiquetas"));
  BarEtiquetas->setSizeGripEnabled(false);
  raiz->addWidget(BarEtiquetas);
  resize(460, 240);

  auto guardado = [](auto f) { return [f]() { host::guarded(f); }; };
  connect(btnImprimir, &QPushButton::clicked, this, guardado([this] { fluxo_.B_ImprimirClick(); }));
  connect(btnCancela, &QPushButton::clicked, this, guardado([this] { fluxo_.B_CancelaClick(); }));
  connect(btnSair, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TF_ImpressaoEtiquetaQuantidade::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) host::guarded([this] { fluxo_.mostrarDialogo(); });
}

bool TF_ImpressaoEtiquetaQuantidade::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the quantity checks the maximum; "&Imprimir" checks it itself.
  if (watched == nedQtdEtq && event->type() == QEvent::FocusOut && isVisible() && !fechando_ &&
      QApplication::focusWidget() != btnImprimir &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    bool ok = true;
    host::guarded([&] { ok = fluxo_.verificaLimite(); });
    if (!ok) QTimer::singleShot(0, nedQtdEtq, [this] { nedQtdEtq->setFocus(); });
  }
  return QDialog::eventFilter(watched, event);
}

void TF_ImpressaoEtiquetaQuantidade::reject() {
  if (btnCancela->isEnabled()) btnCancela->click();
}

void TF_ImpressaoEtiquetaQuantidade::closeEvent(QCloseEvent* event) {
  if (isVisible()) done(QDialog::Rejected);
  event->accept();
}

void TF_ImpressaoEtiquetaQuantidade::done(int r) {
  // Every way out (Sair, the window's close button) stops the job and waits for it.
  fechando_ = true;
  host::guarded([this] { fluxo_.fecharDialogo(); });
  QDialog::done(r);
  fechando_ = false;
}

// ---- Production balance

TF_ImpressaoEtiquetaSaldoProducao::TF_ImpressaoEtiquetaSaldoProducao(EtiquetasQuantidade& fluxo, QWidget* parent)
    : QDialog(parent), fluxo_(fluxo) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaSaldoProducao"));
  setWindowTitle(QStringLiteral("Saldo Produção"));
  setModal(false);
  auto* raiz = new QVBoxLayout(this);
  grdSaldo = new QTableWidget(this);
  grdSaldo->setObjectName(QStringLiteral("grdSaldo"));
  grdSaldo->setColumnCount(6);
  grdSaldo->setHorizontalHeaderLabels({QStringLiteral("Ordem de Produção"), QStringLiteral("Contrato"),
                                       QStringLiteral("Cliente"), QStringLiteral("Quantidade Estimada"),
                                       QStringLiteral("Produzida"), QStringLiteral("Falta Produzir")});
  grdSaldo->verticalHeader()->setVisible(false);
  // The numbers are always read whole; the contract and the client share the room left, shortened.
  grdSaldo->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grdSaldo->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  grdSaldo->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  grdSaldo->setTextElideMode(Qt::ElideRight);
  grdSaldo->setWordWrap(false);
  grdSaldo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdSaldo->setSelectionMode(QAbstractItemView::NoSelection);
  QFont f = grdSaldo->font();
  f.setPointSize(13);
  grdSaldo->setFont(f);
  raiz->addWidget(grdSaldo);
  resize(900, 160);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(2000);
  connect(Timer1, &QTimer::timeout, this, [this] { host::guarded([this] { fluxo_.atualizaSaldo(); }); });
}

void TF_ImpressaoEtiquetaSaldoProducao::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  host::guarded([this] { fluxo_.atualizaSaldo(); });
  Timer1->start();
}

void TF_ImpressaoEtiquetaSaldoProducao::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) Timer1->stop();
}

}  // namespace station
