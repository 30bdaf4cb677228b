#pragma once
// Label reversal: any label read or typed (F11) and the last label of the station (Alt+F11).
namespace station {

class TF_ImpressaoEtiquetas;

class EstornoEtiqueta {
 public:
  explicit EstornoEtiqueta(TF_ImpressaoEtiquetas& tela);

  void B_EstornoClick();
  void b_EstornaUltimaEtiquetaClick();

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
