#pragma once
// The stop key of the station screen's bottom bar (pnlParar with "<F12> Parar"), shown while the
// workstation controls production stops. The stop workflow builds it; the screen places it.
#include <QWidget>

class QPushButton;

namespace station {

class PainelParar : public QWidget {
  Q_OBJECT
 public:
  explicit PainelParar(QWidget* parent = nullptr);

  QPushButton* b_parar = nullptr;
};

}  // namespace station
