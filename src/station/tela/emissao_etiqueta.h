#pragma once
// The label issue of the station: builds the label record from the station's state, issues the
// first box number and starts the label job without waiting for it; the layouts of the label and
// the printed-date permission after each label.
#include "labels/etiqueta.h"
#include "labels/numeracao_caixa.h"

#include <QObject>
#include <QString>

namespace station {

class TF_ImpressaoEtiquetas;
struct EstadoEstacao;

class EmissaoEtiqueta {
 public:
  explicit EmissaoEtiqueta(TF_ImpressaoEtiquetas& tela);
  ~EmissaoEtiqueta();
  EmissaoEtiqueta(const EmissaoEtiqueta&) = delete;
  EmissaoEtiqueta& operator=(const EmissaoEtiqueta&) = delete;

  // Returns the box number of the first label (empty when no product is entered).
  QString ImprimeEtiqueta(int qtdEtiquetas, const QString& numeroCaixa, bool somenteImprime);
  bool ImprimirEtiqueta(const QString& codigoProduto);
  double buscaLayoutImpressao();
  double buscaLayoutImpressaoSecundario();
  void AtualizaPermissaoDataImpressa();
  void AbreRastreabilidadePecas(const QString& codigoProduto, double idItem);

  // The record as the last ImprimeEtiqueta built it (kept for the screen's own checks).
  const labels::TEtiqueta& ultimaEtiqueta() const { return ultima_; }

  // What a box reads that cannot change while the station keeps its product, order and lot
  // (layouts, printing flags, lot and box-number parameters, ...) is read at the first box and
  // kept (labels/leituras_guardadas.h). It is forgotten when the product box changes (a product
  // named again, also the same one) and when a box is for another plant, product, order, item,
  // lot, company, line, process or user than the last; esquecerLeiturasDoProduto forgets it at once.
  void esquecerLeiturasDoProduto();

 private:
  EstadoEstacao& e();
  QString primeiroNumeroCaixa(const labels::ParametrosNumeroCaixa& parametros);
  void renovaLeiturasDoProduto();
  bool listaMostraCaixa(const QString& numero);
  TF_ImpressaoEtiquetas& tela_;
  labels::TEtiqueta ultima_;
  QString chaveLeituras_;
  QObject vigiaProduto_;   // holds the watch on the product box for as long as this object lives
  bool vigiando_ = false;
};

}  // namespace station
