#pragma once
// TF_ImpressaoEtiquetaConferencia, "Etiquetas Lidas": the internal (unit) labels that go into the
// next box are read one by one, typed, read as QR codes or read by its own serial reader; each is
// checked against the plant database and the station's order item. What is confirmed becomes the
// box's internal labels and its piece count.
#include "labels/etiqueta.h"

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace ui {
class SoundPlayer;
}

namespace station {

class TF_ImpressaoEtiquetas;
class LeitorCodigoBarras;

class TF_ImpressaoEtiquetaConferencia : public QDialog {
  Q_OBJECT
 public:
  TF_ImpressaoEtiquetaConferencia(TF_ImpressaoEtiquetas& tela, double idItemTabelaPcp, QWidget* parent = nullptr);
  ~TF_ImpressaoEtiquetaConferencia() override;

  QLineEdit* edtCodBarManual = nullptr;   // "Etiqueta "
  QTableWidget* gridEtiquetas = nullptr;  // "Código de Barras"
  QLabel* lblLidas = nullptr;             // "Lidas"
  QPushButton* btnOk = nullptr;           // "&F5 - OK"
  QPushButton* btnCancela = nullptr;      // "&ESC - Cancela"
  QTimer* TimerLimpaCampo = nullptr;      // 1 s after the last key the typed text is cleared
  LeitorCodigoBarras* leitor = nullptr;   // ComPortLeitor with DataPacketLeitor

  bool vConfirmado = false;

  // The labels read so far (qEtq): filled before showing with what was confirmed earlier.
  std::vector<labels::TEtiquetaInterna> lidas;
  void preencher(const std::vector<labels::TEtiquetaInterna>& anteriores);

  // The check of one code (leaving the field with text, or a reader packet).
  void conferir(const QString& codigo);
  void DataPacketLeitorPacket(const QString& pacote);
  void Ok();
  void Cancela();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void recusar(const QString& texto);
  void atualizaContador();
  void fimDaLeitura();
  bool teclaDigitada(QKeyEvent* k);

  TF_ImpressaoEtiquetas& tela_;
  double idItemTabelaPcp_ = 0;
  ui::SoundPlayer* somOk_ = nullptr;
  bool lendoQr_ = false;
  QString qr_;
  bool conferindo_ = false;
};

}  // namespace station
