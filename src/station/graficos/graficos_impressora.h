#pragma once
// Printer graphics from the station: the "Carregar GRF" button and the upload forms.
namespace station {

class TF_ImpressaoEtiquetas;

class GraficosImpressora {
 public:
  explicit GraficosImpressora(TF_ImpressaoEtiquetas& tela);

  // After a product is entered: whether the button is offered.
  void reabrirGRF();
  void btnCarregarGRFClick();

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
