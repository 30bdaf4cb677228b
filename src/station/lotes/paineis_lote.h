#pragma once
// The panels of the slaughter lots on the station screen: the lots of the box being weighed
// ("Lote Abate (F3)", pnlLoteAbate: the grid of sequence and pieces with its confirmation) and the
// lots of the box selected in the list of issued boxes (pnlResumoLote). The lots workflow builds
// and fills them; the screen places them.
#include <QGroupBox>

class QPushButton;
class QTableWidget;

namespace station {

class PainelLoteAbate : public QGroupBox {
  Q_OBJECT
 public:
  explicit PainelLoteAbate(QWidget* parent = nullptr);

  QTableWidget* gridLoteAbate = nullptr;   // rows of (sequence, pieces)
  QPushButton* b_confirmaLote = nullptr;   // "Confirma (F5)"
};

class PainelResumoLote : public QGroupBox {
  Q_OBJECT
 public:
  explicit PainelResumoLote(QWidget* parent = nullptr);

  QTableWidget* gridResumoLote = nullptr;  // rows of (slaughter lot, quantity)
};

}  // namespace station
