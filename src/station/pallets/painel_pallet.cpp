/*
 * Lays out the pallet panel as a grid of three quantity columns (caption, value, unit) under the
 * pallet number, with the two buttons below. Values start empty and the panel starts hidden; its
 * owner fills the labels and connects the buttons. Function keys are turned into button clicks, so
 * key and mouse end in the same handler.
 */
#include "station/pallets/painel_pallet.h"

#include "station/widgets_estacao.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace station {

PainelPallet::PainelPallet(QWidget* parent) : QGroupBox(QStringLiteral("Pallet"), parent) {
  setObjectName(QStringLiteral("PnlPallet"));
  auto* pl = new QGridLayout(this);
  pl->setContentsMargins(6, 2, 6, 4);
  pl->setVerticalSpacing(1);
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
  b_pallet = botao("b_pallet", QStringLiteral("<F4>Encerrar"), this, 32);
  b_reabrirpallet = botao("b_reabrirpallet", QStringLiteral("<F6> Reabrir"), this, 32);
  pl->addWidget(b_pallet, 4, 0, 1, 2);
  pl->addWidget(b_reabrirpallet, 4, 2);
  // The size hint is the upper limit of the height, so spare vertical room on the screen goes to
  // other widgets.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  setVisible(false);

  // Child of the panel but in none of its layouts: the panel owns it until another parent takes
  // it.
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
  // isVisible() is false also when a parent is hidden, so the key does nothing while the panel is
  // off the screen.
  if (isVisible() && botao->isVisible() && botao->isEnabled()) botao->click();
}

}  // namespace station
