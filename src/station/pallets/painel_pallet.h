#pragma once
// The pallet panel of the station screen ("Pallet", PnlPallet): the current pallet with its
// programmed, produced and remaining quantities, "<F4>Encerrar" and "<F6> Reabrir"; and the
// "Etq. Pallet" tool-bar button. The pallet workflow builds and fills it; the screen places it.
#include <QGroupBox>

class QLabel;
class QPushButton;
class QToolButton;

namespace station {

class PainelPallet : public QGroupBox {
  Q_OBJECT
 public:
  explicit PainelPallet(QWidget* parent = nullptr);

  QLabel* lb_Pallet = nullptr;
  QLabel* lblPalletProgramado = nullptr;
  QLabel* lb_UndProgramado = nullptr;
  QLabel* lblPalletProduzido = nullptr;
  QLabel* lb_UndProduzido = nullptr;
  QLabel* lblPalletSaldo = nullptr;
  QLabel* lb_UndSaldo = nullptr;
  QPushButton* b_pallet = nullptr;          // "<F4>Encerrar"
  QPushButton* b_reabrirpallet = nullptr;   // "<F6> Reabrir <previous pallet>"
  // "Etq. Pallet" (second copy of the pallet label); the screen puts it on its tool bar.
  QToolButton* btnEtqPallet = nullptr;

  // The unit ("Cx" or "Kg") under each of the three quantities.
  void mostrarUnidade(const QString& unidade);
  // The function key of `botao` (F4, F6): clicks it when the panel and the button are shown and
  // the button is enabled.
  void teclaDe(QPushButton* botao);
};

}  // namespace station
