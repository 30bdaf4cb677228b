#pragma once
// Second copy of a label (F10) and the reprint of the station's last label (F8).
namespace station {

class TF_ImpressaoEtiquetas;

class ReimpressaoEtiqueta {
 public:
  explicit ReimpressaoEtiqueta(TF_ImpressaoEtiquetas& tela);

  void B_SegundaViaClick();
  void B_UltimaEtiquetaClick();

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
