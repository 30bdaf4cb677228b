#pragma once
// TF_LeituraPreEtiqueta, "Leitura de Pré-Etiqueta": reads the pre-label stuck on a box (and, on
// lines that print one, the quantity label with its pieces), checks it against the plant
// database and the station, and hands the product to the station's product entry.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace station {

class TF_ImpressaoEtiquetas;

class TF_LeituraPreEtiqueta : public QDialog {
  Q_OBJECT
 public:
  TF_LeituraPreEtiqueta(TF_ImpressaoEtiquetas& tela, bool pecasSomenteLeitura, QWidget* parent = nullptr);

  QLineEdit* edtEtiqueta = nullptr;     // "Pré-Etiqueta"
  QLineEdit* edtQtdePecas = nullptr;    // "Quantidade Peças"
  QPushButton* btnConfirmar = nullptr;  // "&Confirmar"
  QPushButton* btnCancelar = nullptr;   // "Cancela&r"

  // What was read.
  QString FProduto;        // product code of the pre-label
  QString FNumeroCaixa;    // pre-label id (empty until a pre-label was accepted)
  QString FQtdePecas;      // pieces
  QString FEtiqueta;       // the text read

  // Leaving the fields (also run by Enter); Confirmar is "&Confirmar".
  void edtEtiquetaExit();
  void edtQtdePecasExit();
  void Confirmar();
  // A reading from a serial reader: into the field being read, which is then left.
  void leituraRecebida(const QString& texto);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void recusar(const QString& texto);
  void habilitarConfirmar();
  bool pecasEditaveis() const;
  QVariant linha(const char* coluna) const;

  TF_ImpressaoEtiquetas& tela_;
  bool pecasSomenteLeitura_ = false;
  bool ocupado_ = false;
};

}  // namespace station
