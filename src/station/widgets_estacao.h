#pragma once
// Small widgets of the station screen: the lamps (scale connection and weight confirmation) and
// the tare dialog.
#include "platform/ui/base_forms.h"

#include <QLabel>

class QAction;
class QDoubleSpinBox;

namespace station {

// A round lamp with a caption under it, unmistakable from a metre away: bright green when on,
// dark grey when off.
class Lampada : public QLabel {
  Q_OBJECT
 public:
  explicit Lampada(const QString& objectName, QWidget* parent = nullptr, int diametro = 34);
  bool ligada() const { return ligada_; }
  void setLigada(bool ligada);
  void setCorLigada(const QColor& cor);

 private:
  void pintar();
  bool ligada_ = false;
  int diametro_;
  QColor corLigada_;
};

// "Informe a Tara...": one weight field; Enter confirms, Esc cancels. Every tare computation
// writes the packaging weight into it.
class TF_ImpressaoEtiquetasTara : public ui::TFilter5 {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasTara(QWidget* parent = nullptr);
  QDoubleSpinBox* NumEdit2 = nullptr;
  QAction* Ok1 = nullptr;
  QAction* Cancel1 = nullptr;
};

}  // namespace station
