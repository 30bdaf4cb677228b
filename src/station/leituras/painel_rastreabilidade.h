#pragma once
// The piece-traceability panel of the station screen ("Rastreabilidade Peças",
// gbRastreabilidadePc): the pieces produced and remaining for the order item. The readings
// workflow builds and fills it; the screen places it in its header.
#include <QGroupBox>

class QLabel;

namespace station {

class PainelRastreabilidade : public QGroupBox {
  Q_OBJECT
 public:
  explicit PainelRastreabilidade(QWidget* parent = nullptr);

  QLabel* lblRastreabilidade = nullptr;   // "Produzidas: n\nRestantes: m"
};

}  // namespace station
