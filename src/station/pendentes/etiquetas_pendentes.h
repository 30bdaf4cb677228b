#pragma once
// Boxes of this workstation whose label is not known to be on the box: recorded by a station that
// stopped before sending the label, sent to a printer that did not confirm it, or taken by a
// printer that reported a fault (labels/impressao_pendente.h). The station lists them when the
// screen opens and on a timer, in a list of their own, so that the operator checks each box and
// reprints its label, reverses the box or confirms that its label is there.
//
// It also tells the operator when a label is being sent to a printer that keeps the job waiting
// (up to the write timeout).
#include "labels/impressao_pendente.h"

#include <QDialog>
#include <QObject>
#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace station {

class TF_ImpressaoEtiquetas;
class IniciadorEtiqueta;

// The list form ("Etiquetas pendentes").
class TF_EtiquetasPendentes : public QDialog {
  Q_OBJECT
 public:
  explicit TF_EtiquetasPendentes(QWidget* parent = nullptr);

  void mostra(const std::vector<labels::ImpressaoPendente>& pendentes);
  // Row of the grid selected, -1 when none.
  int linhaAtual() const;

  QLabel* lblInstrucao = nullptr;
  QTableWidget* gridPendentes = nullptr;
  QPushButton* btnReimprimir = nullptr;
  QPushButton* btnEstornar = nullptr;
  QPushButton* btnConferida = nullptr;
  QPushButton* btnFechar = nullptr;
};

class EtiquetasPendentes : public QObject {
  Q_OBJECT
 public:
  // Interval of the check while the screen is open (setting station/pending_labels_check_s,
  // default 120 s).
  static constexpr const char* IntervaloKey = "station/pending_labels_check_s";

  explicit EtiquetasPendentes(TF_ImpressaoEtiquetas& tela);
  ~EtiquetasPendentes() override;

  // The screen opened: the first check, then the timer.
  void iniciar();
  // Reads the workstation's pending boxes; opens the list when there are any, refreshes it when
  // it is open (and closes it when none is left). Errors are logged, never raised: the check
  // runs on a timer. Returns the boxes listed.
  int verificar();

  // The actions on row `linha` of the list; false when nothing was done.
  // The screen's reprint of the box. A box whose reprint from the list is under way is left out
  // of the list and refused until the label jobs have ended; the list is read again then.
  bool reimprimir(int linha);
  bool estornar(int linha);     // the screen's reversal of the box
  bool conferir(int linha);     // the operator saw the label on the box (asks first)

  const std::vector<labels::ImpressaoPendente>& pendentes() const { return pendentes_; }
  TF_EtiquetasPendentes* formulario() const { return formulario_; }
  QTimer* TimerPendentes = nullptr;
  // "Enviando etiqueta ..." over the screen while a label is being sent.
  QLabel* lblEnviandoEtiqueta = nullptr;

 private:
  void envioEtiqueta(const QString& numeroCaixa, bool emAndamento);
  void posicionaAviso();
  const labels::ImpressaoPendente* linha(int n) const;

  TF_ImpressaoEtiquetas& tela_;
  IniciadorEtiqueta& iniciador_;   // outlives the screen
  TF_EtiquetasPendentes* formulario_ = nullptr;
  std::vector<labels::ImpressaoPendente> pendentes_;
  QTimer* atrasoAviso_ = nullptr;
  int enviando_ = 0;
  // Boxes reprinted from the list whose job has not been seen to end, and the check for that end.
  std::map<QString, labels::EntradaEmImpressao> reimpressoes_;
  QTimer* fimReimpressao_ = nullptr;
  void aoFimReimpressao();
};

}  // namespace station
