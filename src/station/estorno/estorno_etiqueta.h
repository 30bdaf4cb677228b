#pragma once
// Label reversal: any label read or typed (F11) and the last label of the station (Alt+F11).
#include <QString>
#include <QVariant>
#include <memory>

namespace station {

class TF_ImpressaoEtiquetas;
class TF_ImpressaoEtiquetasDetalhe;
struct CaixaEmitida;

class EstornoEtiqueta {
 public:
  explicit EstornoEtiqueta(TF_ImpressaoEtiquetas& tela);
  ~EstornoEtiqueta();

  void B_EstornoClick();
  void b_EstornaUltimaEtiquetaClick();

  // Named operation for the other workflows: reverses the box with this number as F11 does after
  // the number is known (the F11 right "T", reason asked, every check applied). True when the
  // reversal was done (or sent for approval).
  bool estornarCaixa(const QString& numeroCaixa);

  // FORMA_LEITURA of the session user's reversal rights for the line's company ("" when none).
  QString formaLeitura();
  // The detail form of a reversal, set up but not started.
  std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> criarDetalhe(bool paraEstorno);

 private:
  bool verificarFormaLeitura();
  // The right of F11 ("T"): refused with the permission warning otherwise.
  bool verificarDireitoEstornoQualquer();
  void iniciar();     // weighing stopped, Estorno on, action buttons disabled
  void finalizar();   // Estorno off, production mode restored, station idle
  // Steps after the box is known: the checks, the pallet question, the statements, the notice
  // and the refreshes. True when the box was reversed.
  bool estornarComFormulario(TF_ImpressaoEtiquetasDetalhe& detalhe);
  bool verificarOrigemSituacao(const CaixaEmitida& caixa);

  TF_ImpressaoEtiquetas& tela_;
  bool pesagemAntes_ = false;
};

}  // namespace station
