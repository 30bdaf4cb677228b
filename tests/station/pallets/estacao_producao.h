#pragma once
// The station in production for the tests of lots and pallets: the screen with a product entered,
// and the labels that reached the printer.
#include "label_sink.h"
#include "station/estacao_fixture.h"

#include <QByteArray>
#include <vector>

namespace station_test {

// The labels received by `impressora` whose bytes hold `trecho`.
inline std::vector<QByteArray> etiquetasCom(const labelsink::LabelSink& impressora, const QByteArray& trecho) {
  std::vector<QByteArray> r;
  for (const auto& j : impressora.jobs())
    if (j.data.contains(trecho)) r.push_back(j.data);
  return r;
}

// Waits, serving the screen's events (the label job calls the screen), until `n` labels arrived.
inline bool etiquetasRecebidas(const labelsink::LabelSink& impressora, int n, int ms = 15000) {
  return aguardar([&] { return impressora.jobCount() >= n; }, ms);
}

class EstacaoProducao : public EstacaoFixture {
 protected:
  // The screen on a line of the DEMO user, production started (F1) and the product entered.
  void produzir(qint64 linha, const QString& codigo) {
    abrir(linha);
    iniciarProducao();
    if (HasFatalFailure()) return;
    entrarProduto(codigo);
    ASSERT_TRUE(tela->produtoCarregado()) << codigo.toStdString();
  }
};

}  // namespace station_test
