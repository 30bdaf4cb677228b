#pragma once
// Printer graphics from the station: the "Carregar GRF" button and the upload forms.
#include "labels/grf_ordem.h"

#include <functional>

class QToolButton;
class TF_ImpressaoEtiquetaInternaGRF;

namespace station {

class TF_ImpressaoEtiquetas;

class GraficosImpressora {
 public:
  // Builds the "Carregar GRF" tool-bar button (hidden) as a child of the screen; the screen
  // places it.
  explicit GraficosImpressora(TF_ImpressaoEtiquetas& tela);

  QToolButton* btnCarregarGRF = nullptr;
  // A product change withdraws the button until the graphics of the new order are found.
  void esconderBotao();

  // After a product is entered: the graphics query of the current order; the button is offered
  // once the order has items.
  void reabrirGRF();
  void btnCarregarGRFClick();

  const labels::ConsultaGRF& Q_GRF() const { return Q_GRF_; }
  // How the package dialog is shown (default exec()).
  std::function<void(TF_ImpressaoEtiquetaInternaGRF&)> mostraPacotes;

 private:
  TF_ImpressaoEtiquetas& tela_;
  labels::ConsultaGRF Q_GRF_;
};

}  // namespace station
