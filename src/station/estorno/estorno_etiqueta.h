#pragma once
// Label reversal: any label read or typed (F11) and the last label of the station (Alt+F11).
#include <QString>

namespace station {

class TF_ImpressaoEtiquetas;

class EstornoEtiqueta {
 public:
  explicit EstornoEtiqueta(TF_ImpressaoEtiquetas& tela);

  void B_EstornoClick();
  void b_EstornaUltimaEtiquetaClick();

  // Named operation for the other workflows: reverses the box with this number as F11 does after
  // the number is known (reason asked, every check applied). True when the box was reversed.
  bool estornarCaixa(const QString& numeroCaixa);

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
