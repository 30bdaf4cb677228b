#pragma once
// The tare of a box: packaging, plastic packaging, trolley and hook, container and rods; the
// group "Taras" of the station screen and the tare dialog.
#include <QString>

namespace station {

class TF_ImpressaoEtiquetas;

class CalculoTara {
 public:
  explicit CalculoTara(TF_ImpressaoEtiquetas& tela);

  // Recomputes every tare value and the displays. A negative total shows the warning and ends
  // the calling operation with a silent stop.
  void Atualiza_Tara();
  void ConfigurarRecipienteIndustrial(const QString& codigoProduto);
  void RestaurarRecipienteIndustrial();
  void AtualizaTaraRecipiente();
  // The three above in their order, for the screen's show and for product entry.
  void configurarRecipiente(const QString& codigoProduto);
  void B_TaraClick();
  void edtVarasEnter();

  static QString mensagemTaraNegativa();

 private:
  void preencherRecipientes();
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
