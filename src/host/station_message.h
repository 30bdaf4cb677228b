#pragma once
// The station message box: a borderless 896 × 130 window with a label above a large panel text
// and a subset of the buttons "&Sim", "&OK" and "&Não". One instance is shared by the station's
// workflows. A text that does not fit makes the box taller (long words wrap anywhere) and, at
// the screen's height, the panel font smaller.
#include "platform/ui/prompter.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {
class SoundPlayer;
}

namespace host {

class TF_ImpressaoEtiquetasMensagem : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Largura = 896;
  static constexpr int Altura = 130;
  static QColor corPadraoPainel() { return QColor(128, 0, 0); }   // dark red
  static constexpr int tamanhoPadraoPainel = 21;

  explicit TF_ImpressaoEtiquetasMensagem(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;   // word-wrapped, centred, above the panel
  QLabel* Panel1 = nullptr;   // Times New Roman bold 21, dark red by default
  QPushButton* B_Sim = nullptr;
  QPushButton* B_OK = nullptr;
  QPushButton* B_Nao = nullptr;
  ui::SoundPlayer* MediaPlayer1 = nullptr;   // file: the "sounds/station_message" setting
  int resultado = 0;   // 6 Sim, 7 Não, 1 OK

  // Sets the texts, the visible buttons and the panel's colour and size (defaults when not given).
  void prepara(const ui::StationMessage& message);
  // Shows modally; returns `resultado`. The modal result is Accepted for Sim and OK, Rejected
  // for Não.
  int mostra(const ui::StationMessage& message);
  // The modal result in the platform's terms: OK for Sim and OK, Cancel for Não, None before a
  // button was pressed.
  ui::Button modalResult() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void pressiona(int valor);
  void ajustaAoTexto();
};

// The shared instance, created on first use and freed by freeStationMessage().
TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem();
void freeStationMessage();

}  // namespace host
