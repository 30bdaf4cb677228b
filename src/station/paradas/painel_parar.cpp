#include "station/paradas/painel_parar.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>

namespace station {

PainelParar::PainelParar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlParar"));
  auto* parar = new QHBoxLayout(this);
  parar->setContentsMargins(0, 0, 0, 0);
  b_parar = new QPushButton(QStringLiteral("<F12> Parar"), this);
  b_parar->setObjectName(QStringLiteral("b_parar"));
  b_parar->setFocusPolicy(Qt::NoFocus);
  b_parar->setMinimumHeight(40);
  QFont f = b_parar->font();
  f.setPointSize(10);
  f.setBold(true);
  b_parar->setFont(f);
  parar->addWidget(b_parar);
  setVisible(false);
}

}  // namespace station
