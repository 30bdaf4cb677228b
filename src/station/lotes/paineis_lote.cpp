/*
 * Builds the two slaughter-lot group boxes as plain widgets: a two-column table in each, plus the
 * confirm button beside the grid of the box being weighed. No signal is connected and no row is
 * added here; whoever builds the panels reaches the controls through their public pointers.
 */
#include "station/lotes/paineis_lote.h"

#include "station/widgets_estacao.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace station {

PainelLoteAbate::PainelLoteAbate(QWidget* parent) : QGroupBox(QStringLiteral("Lote Abate (F3)"), parent) {
  setObjectName(QStringLiteral("pnlLoteAbate"));
  auto* la = new QHBoxLayout(this);
  la->setContentsMargins(6, 2, 6, 4);
  // Parented to the group box, which deletes the table with itself; the member pointer does not
  // own it.
  gridLoteAbate = new QTableWidget(0, 2, this);
  gridLoteAbate->setObjectName(QStringLiteral("gridLoteAbate"));
  gridLoteAbate->setHorizontalHeaderLabels({QStringLiteral("Número Lote"), QStringLiteral("Qtd de peças")});
  gridLoteAbate->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  gridLoteAbate->verticalHeader()->setDefaultSectionSize(24);
  gridLoteAbate->setMinimumHeight(90);
  la->addWidget(gridLoteAbate, 1);
  b_confirmaLote = botao("b_confirmaLote", QStringLiteral("Confirma (F5)"), this);
  la->addWidget(b_confirmaLote, 0, Qt::AlignBottom);
  // Hidden explicitly, so showing the parent window does not bring the panel up; it takes a
  // setVisible(true) of its own.
  setVisible(false);
}

PainelResumoLote::PainelResumoLote(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("pnlResumoLote"));
  auto* rl = new QVBoxLayout(this);
  rl->setContentsMargins(4, 2, 4, 2);
  gridResumoLote = new QTableWidget(0, 2, this);
  gridResumoLote->setObjectName(QStringLiteral("gridResumoLote"));
  gridResumoLote->setHorizontalHeaderLabels({QStringLiteral("Lote Abate"), QStringLiteral("Quantidade")});
  gridResumoLote->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  gridResumoLote->verticalHeader()->setDefaultSectionSize(22);
  gridResumoLote->setMinimumHeight(80);
  rl->addWidget(gridResumoLote);
  setVisible(false);
}

}  // namespace station
