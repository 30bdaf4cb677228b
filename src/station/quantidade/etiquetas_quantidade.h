#pragma once
// Quantity labels ("Múltiplas Etiquetas") and the production balance window.
#include "labels/etiqueta.h"
#include "platform/db/query.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace station {

class TF_ImpressaoEtiquetas;
class TF_ImpressaoEtiquetaQuantidade;
class TF_ImpressaoEtiquetaSaldoProducao;
class JobEstacao;

class EtiquetasQuantidade {
 public:
  explicit EtiquetasQuantidade(TF_ImpressaoEtiquetas& tela);
  ~EtiquetasQuantidade();

  // Shows the quantity-label dialog modally (it prints the requested labels through
  // ImprimeEtiqueta). False when no dialog was shown: the screen then issues one box.
  bool etiquetasQuantidade();
  void fecharEtiquetasQuantidade();
  void B_SaldoProducaoClick();
  // The quantity dialog's gauge and status bar in the label record (quantity-label mode).
  void progressoEtiqueta(labels::TEtiqueta& etiqueta);
  // The production balance in the label record while its window shows (reopened after each label).
  void saldoEtiqueta(labels::TEtiqueta& etiqueta);

  // The dialog's operations.
  void mostrarDialogo();   // on showing
  void B_ImprimirClick();
  void B_CancelaClick();
  void fecharDialogo();    // "&Sair" and closing
  // The leaving-the-field check of the quantity; false after the refusal message.
  bool verificaLimite();

  // The production balance: reopened for the current programme and product.
  void atualizaSaldo();
  // The window shows the query's rows again (after the label job reopened it).
  void mostraSaldo();
  db::Query& Q_SaldoProducao() { return Q_SaldoProducao_; }

  TF_ImpressaoEtiquetaQuantidade& F_ImpressaoEtiquetaQuantidade();
  TF_ImpressaoEtiquetaSaldoProducao& F_ImpressaoEtiquetaSaldoProducao();
  // How the modal quantity dialog is shown (default exec()).
  std::function<void(TF_ImpressaoEtiquetaQuantidade&)> mostraDialogo;

  int qtde_etiquetas = 0;                     // labels requested
  std::shared_ptr<JobEstacao> v_gera_etiqueta;   // the job the dialog started

 private:
  double maximoEtiquetas();
  TF_ImpressaoEtiquetas& tela_;
  QPointer<TF_ImpressaoEtiquetaQuantidade> dialogo_;
  QPointer<TF_ImpressaoEtiquetaSaldoProducao> saldo_;
  db::Query Q_SaldoProducao_;
  double maximo_ = 0;
};

}  // namespace station
