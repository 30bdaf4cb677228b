/*
 * Builds a titled group box around a single bold label, whose text is written from outside; it
 * runs no query itself.
 */
#include "station/leituras/painel_rastreabilidade.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>

namespace station {

PainelRastreabilidade::PainelRastreabilidade(QWidget* parent)
    : QGroupBox(QStringLiteral("Rastreabilidade Peças"), parent) {
  setObjectName(QStringLiteral("gbRastreabilidadePc"));
  auto* rastreio = new QHBoxLayout(this);
  rastreio->setContentsMargins(6, 2, 6, 2);
  // Empty until an order item with traceability is loaded.
  lblRastreabilidade = new QLabel(this);
  lblRastreabilidade->setObjectName(QStringLiteral("lblRastreabilidade"));
  QFont f = lblRastreabilidade->font();
  f.setPointSize(12);
  f.setBold(true);
  lblRastreabilidade->setFont(f);
  rastreio->addWidget(lblRastreabilidade);
  // Hidden from the start, so no empty frame shows before mostrarRastreabilidade() has counts to
  // display.
  setVisible(false);
}

}  // namespace station
