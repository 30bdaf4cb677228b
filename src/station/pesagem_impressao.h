#pragma once
// The weigh-and-print transaction: each box leaves the station through one pass of the print
// handler, which checks the box, fixes its values, hands it to the label issue and re-arms the
// station for the next box.
#include <QString>

namespace station {

class TF_ImpressaoEtiquetas;
struct EstadoEstacao;

class PesagemImpressao {
 public:
  explicit PesagemImpressao(TF_ImpressaoEtiquetas& tela);

  // Run for every accepted weight; with automatic weighing it presses the print button.
  void PesagemConfirmada();
  // The print handler. `pelaBalanca`: run by the scale's packet reader (on-demand capture).
  void BitBtn31Click(bool pelaBalanca = false);
  void rearmar();
  bool emPassagem() const { return emPassagem_; }

  static const char* kDiasLimiteNaoParametrizado;

 private:
  EstadoEstacao& e();
  void recusar(const QString& texto);
  void fimDaPassagem();
  void registrar();
  TF_ImpressaoEtiquetas& tela_;
  bool emPassagem_ = false;
};

}  // namespace station
