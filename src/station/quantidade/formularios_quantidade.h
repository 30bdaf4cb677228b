#pragma once
// The forms of the quantity labels and of the production balance.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableWidget;
class QTimer;

namespace station {

class EtiquetasQuantidade;

// "Informe a Quantidade de Etiquetas.....": the number of labels, the job's gauge and status
// bar; "&Imprimir" (Enter), "&Cancela" (Esc), "&Sair".
class TF_ImpressaoEtiquetaQuantidade : public QDialog {
  Q_OBJECT
 public:
  TF_ImpressaoEtiquetaQuantidade(EtiquetasQuantidade& fluxo, QWidget* parent);

  QSpinBox* nedQtdEtq = nullptr;
  QLabel* Label2 = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QStatusBar* BarEtiquetas = nullptr;
  QPushButton* btnImprimir = nullptr;
  QPushButton* btnCancela = nullptr;
  QPushButton* btnSair = nullptr;

  void done(int r) override;
  void reject() override;   // Esc cancels the job; it does not close

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EtiquetasQuantidade& fluxo_;
  bool fechando_ = false;
};

// "Saldo Produção": planned, produced and remaining quantity of the current product in the
// current programme; refreshes itself every 2 seconds while it shows.
class TF_ImpressaoEtiquetaSaldoProducao : public QDialog {
  Q_OBJECT
 public:
  TF_ImpressaoEtiquetaSaldoProducao(EtiquetasQuantidade& fluxo, QWidget* parent);

  QTableWidget* grdSaldo = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  EtiquetasQuantidade& fluxo_;
};

}  // namespace station
