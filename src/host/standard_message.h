#pragma once
// The standard message: a large modal message with a font size and an optional error sound.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace ui {
class SoundPlayer;
}

namespace host {

class TF_MensagemPadrao : public QDialog {
  Q_OBJECT
 public:
  explicit TF_MensagemPadrao(QWidget* parent = nullptr);

  QLabel* lblMsg = nullptr;
  QPushButton* btnOk = nullptr;    // "Ok", default, result OK (1)
  QPushButton* btnSim = nullptr;   // "&Sim", result Yes (6)
  QPushButton* btnNao = nullptr;   // "&Não", result No (7)
  ui::SoundPlayer* PlayerErro = nullptr;   // file: the "sounds/error" setting
  bool DisparaSomErro = false;

  // Sets the text (trimmed), the font size and the sound, and shows only the OK button.
  void prepara(const QString& texto, int tamanhoFonte, bool som);

  // A fresh form, shown modally with the OK button only and freed when it closes.
  static void exibe(const QString& texto, int tamanhoFonte, bool som);

 protected:
  void showEvent(QShowEvent* event) override;
};

// MensagemPadrao of the station: goes through the process-wide prompter, which shows
// TF_MensagemPadrao in the application and records the text in tests.
void MensagemPadrao(const QString& texto, int tamanhoFonte, bool som);

}  // namespace host
