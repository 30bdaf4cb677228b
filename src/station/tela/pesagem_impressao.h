#pragma once
// The weigh-and-print transaction: each box leaves the station through one pass of the print
// handler, which checks the box, fixes its values, hands it to the label issue and re-arms the
// station for the next box.
#include <QString>
#include <memory>

class QTimer;

namespace station {

class TF_ImpressaoEtiquetas;
struct EstadoEstacao;

class PesagemImpressao {
 public:
  explicit PesagemImpressao(TF_ImpressaoEtiquetas& tela);
  ~PesagemImpressao();

  // Run for every accepted weight; with automatic weighing it presses the print button.
  void PesagemConfirmada();
  // The print key (F5 or the button): runs the print handler only while the weight shown is the
  // scale's weight now; otherwise the key goes off and nothing is recorded.
  void BitBtn3Click();
  // The print handler. `pelaBalanca`: run by the scale's packet reader (on-demand capture).
  void BitBtn31Click(bool pelaBalanca = false);
  void rearmar();
  bool emPassagem() const { return emPassagem_; }
  // The pause of an on-demand scale before its next request is running.
  bool aguardandoBalancaSobDemanda() const;

  static const char* kDiasLimiteNaoParametrizado;

 private:
  EstadoEstacao& e();
  void recusar(const QString& texto);
  void fimDaPassagem();
  void registrar();
  void fimEsperaSobDemanda();
  TF_ImpressaoEtiquetas& tela_;
  bool emPassagem_ = false;
  // The pause of the on-demand re-arm: a timer, so that the screen paints and the scale lamp
  // lives meanwhile; a request made during the pause is sent when it ends.
  std::unique_ptr<QTimer> esperaSobDemanda_;
  bool pedidoSobDemanda_ = false;
};

}  // namespace station
