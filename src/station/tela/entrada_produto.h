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
  void Edit2Change();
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
