#pragma once
// The label issue of the station: builds the label record from the station's state, issues the
// first box number and starts the label job without waiting for it; the layouts of the label and
// the printed-date permission after each label.
#include "labels/etiqueta.h"

#include <QString>

namespace station {

class TF_ImpressaoEtiquetas;
struct EstadoEstacao;

class EmissaoEtiqueta {
 public:
  explicit EmissaoEtiqueta(TF_ImpressaoEtiquetas& tela);

  // Returns the box number of the first label (empty when no product is entered).
  QString ImprimeEtiqueta(int qtdEtiquetas, const QString& numeroCaixa, bool somenteImprime);
  bool ImprimirEtiqueta(const QString& codigoProduto);
  double buscaLayoutImpressao();
  double buscaLayoutImpressaoSecundario();
  void AtualizaPermissaoDataImpressa();
  void AbreRastreabilidadePecas(const QString& codigoProduto, double idItem);

  // The record as the last ImprimeEtiqueta built it (kept for the screen's own checks).
  const labels::TEtiqueta& ultimaEtiqueta() const { return ultima_; }

 private:
  EstadoEstacao& e();
  QString primeiroNumeroCaixa();
  TF_ImpressaoEtiquetas& tela_;
  labels::TEtiqueta ultima_;
};

}  // namespace station
