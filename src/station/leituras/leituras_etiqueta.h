#pragma once
// Readings at the station: pre-labels, the internal labels of a box (conference) and the
// barcode readers.
namespace station {

class TF_ImpressaoEtiquetas;

class LeiturasEtiqueta {
 public:
  explicit LeiturasEtiqueta(TF_ImpressaoEtiquetas& tela);

  void btnLerPreEtiquetaClick();   // F9
  // F3 outside the slaughter-lot panel: true when the internal-label reading took over.
  bool leituraEtiquetasInternasF3();
  void iniciarLeituraEtiquetasInternas();
  // The internal labels read for a box are forgotten (box issued or product changed).
  void esquecerEtiquetasInternas();

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
