#pragma once
// The port used for printer graphics uploads: the dialog in which the operator chooses it and
// the file `.\PORT.INI` (in the current directory) that keeps it, one line "[PORTA] <port>"
// written without a line end.
#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace print {

QString graphicsPortFilePath();                // PORT.INI in the current directory
std::optional<QString> readGraphicsPort();     // nullopt when the file does not exist
// Replaces the file with "[PORTA] " + port. Throws std::runtime_error when it cannot be written.
void writeGraphicsPort(const QString& port);

}  // namespace print

// Caption "Porta Impressão": the combo box "Porta" and the button "&OK".
class TF_PortaImpressao : public QDialog {
  Q_OBJECT
 public:
  explicit TF_PortaImpressao(QWidget* parent = nullptr);

  QLabel* lblPorta = nullptr;
  QComboBox* cbPorta = nullptr;
  QPushButton* btnOk = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void okClicked();
};
