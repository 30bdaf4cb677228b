#include "station/widgets_estacao.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

Lampada::Lampada(const QString& objectName, QWidget* parent, int diametro)
    : QLabel(parent), diametro_(diametro), corLigada_(QColor(0, 200, 0)) {
  setObjectName(objectName);
  setFixedSize(diametro + 4, diametro + 4);
  pintar();
}

void Lampada::setLigada(bool ligada) {
  if (ligada == ligada_) return;
  ligada_ = ligada;
  pintar();
}

void Lampada::setCorLigada(const QColor& cor) {
  corLigada_ = cor;
  pintar();
}

void Lampada::pintar() {
  QPixmap pix(diametro_ + 4, diametro_ + 4);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(ligada_ ? corLigada_ : QColor(70, 70, 70));
  p.drawEllipse(2, 2, diametro_, diametro_);
  p.end();
  setPixmap(pix);
  setToolTip(ligada_ ? tr("Ligada") : tr("Desligada"));
}

TF_ImpressaoEtiquetasTara::TF_ImpressaoEtiquetasTara(QWidget* parent) : ui::TFilter5(parent) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasTara"));
  setWindowTitle(QStringLiteral("Informe a Tara..."));
  NumEdit2 = new QDoubleSpinBox(this);
  NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
  NumEdit2->setDecimals(3);
  NumEdit2->setRange(-999999, 999999);
  QFont f = NumEdit2->font();
  f.setPointSize(20);
  NumEdit2->setFont(f);
  clientLayout()->addWidget(NumEdit2);
  Ok1 = new QAction(QStringLiteral("&Ok"), this);
  Ok1->setShortcut(Qt::Key_Return);
  connect(Ok1, &QAction::triggered, SpeedButton2, &QToolButton::click);
  Cancel1 = new QAction(QStringLiteral("&Cancel"), this);
  Cancel1->setShortcut(Qt::Key_Escape);
  connect(Cancel1, &QAction::triggered, SpeedButton1, &QToolButton::click);
  addAction(Ok1);
  addAction(Cancel1);
}

}  // namespace station
