#include "station/pallets/painel_pallet.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace station {

namespace {

QLabel* rotulo(const char* nome, const QString& texto, QWidget* pai, int tamanho = 10, bool negrito = false) {
  auto* l = new QLabel(texto, pai);
  if (nome) l->setObjectName(QString::fromLatin1(nome));
  QFont f = l->font();
  f.setPointSize(tamanho);
  f.setBold(negrito);
  l->setFont(f);
  return l;
}

QPushButton* botao(const char* nome, const QString& texto, QWidget* pai) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(QString::fromLatin1(nome));
  b->setFocusPolicy(Qt::NoFocus);
  b->setMinimumHeight(32);
  QFont f = b->font();
  f.setPointSize(10);
  f.setBold(true);
  b->setFont(f);
  return b;
}

}  // namespace

PainelPallet::PainelPallet(QWidget* parent) : QGroupBox(QStringLiteral("Pallet"), parent) {
  setObjectName(QStringLiteral("PnlPallet"));
  auto* pl = new QGridLayout(this);
  pl->setContentsMargins(6, 2, 6, 4);
  pl->setVerticalSpacing(1);
  lb_Pallet = rotulo("lb_Pallet", QString(), this, 14, true);
  pl->addWidget(lb_Pallet, 0, 0, 1, 3);
  pl->addWidget(rotulo(nullptr, QStringLiteral("Programado"), this), 1, 0);
  lblPalletProgramado = rotulo("lblPalletProgramado", QString(), this, 12, true);
  pl->addWidget(lblPalletProgramado, 2, 0);
  lb_UndProgramado = rotulo("lb_UndProgramado", QString(), this);
  pl->addWidget(lb_UndProgramado, 3, 0);
  pl->addWidget(rotulo(nullptr, QStringLiteral("Produzido"), this), 1, 1);
  lblPalletProduzido = rotulo("lblPalletProduzido", QString(), this, 12, true);
  pl->addWidget(lblPalletProduzido, 2, 1);
  lb_UndProduzido = rotulo("lb_UndProduzido", QString(), this);
  pl->addWidget(lb_UndProduzido, 3, 1);
  pl->addWidget(rotulo(nullptr, QStringLiteral("Saldo"), this), 1, 2);
  lblPalletSaldo = rotulo("lblPalletSaldo", QString(), this, 12, true);
  pl->addWidget(lblPalletSaldo, 2, 2);
  lb_UndSaldo = rotulo("lb_UndSaldo", QString(), this);
  pl->addWidget(lb_UndSaldo, 3, 2);
  b_pallet = botao("b_pallet", QStringLiteral("<F4>Encerrar"), this);
  b_reabrirpallet = botao("b_reabrirpallet", QStringLiteral("<F6> Reabrir"), this);
  pl->addWidget(b_pallet, 4, 0, 1, 2);
  pl->addWidget(b_reabrirpallet, 4, 2);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  setVisible(false);

  btnEtqPallet = new QToolButton(this);
  btnEtqPallet->setObjectName(QStringLiteral("btnEtqPallet"));
  btnEtqPallet->setText(QStringLiteral("Etq. Pallet"));
  btnEtqPallet->setToolTip(QStringLiteral("Segunda via etiqueta pallet"));
  btnEtqPallet->setVisible(false);
}

void PainelPallet::mostrarUnidade(const QString& unidade) {
  for (QLabel* l : {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo}) l->setText(unidade);
}

void PainelPallet::teclaDe(QPushButton* botao) {
  if (isVisible() && botao->isVisible() && botao->isEnabled()) botao->click();
}

}  // namespace station
