/*
 * Builds the panel holding the stop button, without margins so it lines up in its bar, and leaves
 * it hidden until a caller shows it.
 */
#include "station/paradas/painel_parar.h"

#include "station/widgets_estacao.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace station {

PainelParar::PainelParar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlParar"));
  auto* parar = new QHBoxLayout(this);
  parar->setContentsMargins(0, 0, 0, 0);
  b_parar = botao("b_parar", QStringLiteral("<F12> Parar"), this);
  parar->addWidget(b_parar);
  setVisible(false);
}

}  // namespace station
