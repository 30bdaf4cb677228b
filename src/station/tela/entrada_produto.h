#pragma once
// Product entry and production-order resolution: the production day, the order lists and their
// tie-breaks, the codes read in the product box, the product details, the default pieces, the
// weight limits, the default label date and the conclusion of an item whose quantity is reached.
#include <QDate>
#include <QString>
#include <QVariant>

namespace station {

class TF_ImpressaoEtiquetas;
struct EstadoEstacao;

class EntradaProduto {
 public:
  explicit EntradaProduto(TF_ImpressaoEtiquetas& tela);

  // The production day of the server's current time (read now, not when the parameters were
  // opened) and the start-of-day hour of the open parameters.
  QDate diaProducao();
  void LocalizaOrdemProducao(const QString& codigo_produto);
  void LocalizaProximaOrdem();
  void VerificaQuantidadeProduzida();
  void AjustaDataProducao();
  // Before a label is issued: parameters reread, production day and label date of this moment.
  // A label date the operator typed (the editor no longer shows the proposed one) is kept.
  void RenovaDatasProducao();

  // Product box events.
  void Edit2Enter();
  // The operator typed in the product box: the change step and the keyboard reader's timer.
  void Edit2Change();
  // The product in the box changed, whichever road brought it (typing, a reader, a label, a
  // list): weighing pauses, "Fixar" lets its date go, and where the scale must go back to zero
  // before another product, the confirmation is disarmed until it does.
  void produtoAlterado();
  // A product put into the box by a reading, a label or a list: the change step once when the
  // text changes (`anterior`: the text before the road touched the box), then product entry.
  void entrarProduto(const QString& texto);
  void entrarProduto(const QString& texto, const QString& anterior);
  // A key typed in the product box; true when the key is consumed (not inserted).
  bool Edit2KeyPress(QChar tecla, bool enter);
  // Product entry (leaving the product box; also run by the products panel and readers).
  void Edit2Exit();
  void cmbPrioridadeOPClick();
  void SpeedButton1Click();
  void AdrockSpinEdit1Enter();

  // Reopens Q_DetalhesProduto for an order (0 = none), its item, the product and the origin.
  void abrirDetalhes(const QVariant& ordem, const QVariant& item, const QString& produto);

 private:
  EstadoEstacao& e();
  void rejeitar(const QString& texto, int painel, bool limparOrdem);
  // A product refused: nothing of the product before it stays on the screen (description,
  // weights, lamp, print button, details).
  void limparProdutoRecusado();
  // A text that cannot be a product code (digits only) gets the not-found message without
  // reaching the database.
  bool recusarTextoNaoProduto(const QString& texto);
  // The product entry's checks and defaults once the details of the order's item are open.
  void detalhesAbertos(const QString& tipo, bool comArquivo);
  // "Sim" to replacing the order: the product entered on the order found for it; false when none.
  bool substituirOrdem();
  // The closing steps every product entry runs, also an empty one.
  void passosFinais();
  void definirPecasPadrao();
  void pecasSomenteLeitura(bool somenteLeitura);
  void loteDoItem();
  void regraControlePecas();
  bool temEtiquetasInternasLidas();
  void datasProducao(bool manterDataDoOperador);

  TF_ImpressaoEtiquetas& tela_;
  bool emEntrada_ = false;
  QDate dataEtiquetaProposta_;   // the label date the station last put into the date editor
};

}  // namespace station
