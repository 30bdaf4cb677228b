#pragma once
// A scale list with fixed rows for the scale-connection tests; records every call. Also the
// frame layout of the generic routine that the scale records of the tests use.
#include "weighing/fonte_balancas.h"

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace weighing_test {

// The frame of the generic routine as scale-sim sends it: STX, the weight in 6 characters with 3
// decimals from position 2, the stability character at position 8, ETX.
inline void quadroGenerico(weighing::TParametrizacaoPeriferico& p) {
  p.CaracterInicio = 2;
  p.CaracterFim = 3;
  p.PosicoesInicioPeso = 2;
  p.TamanhoString = 6;
  p.NumeroDecimais = 3;
  p.PosicoesInicioEstab = 8;
}

class FakeFonte : public weighing::FonteBalancas {
 public:
  std::vector<weighing::LinhaBalanca> linhas;
  std::vector<weighing::LinhaListaBalanca> lista;
  std::map<qint64, weighing::TParametrizacaoPeriferico> registros;
  std::vector<qint64> carregados;
  std::vector<std::pair<std::optional<qint64>, QString>> portasGravadas;
  bool falharCarga = false;

  std::vector<weighing::LinhaBalanca> balancas() override { return linhas; }
  std::vector<weighing::LinhaListaBalanca> listaBalancas() override { return lista; }
  weighing::TParametrizacaoPeriferico carregarParametrizacao(qint64 id) override {
    carregados.push_back(id);
    if (falharCarga) throw std::runtime_error("database unavailable");
    const auto it = registros.find(id);
    return it == registros.end() ? weighing::TParametrizacaoPeriferico{} : it->second;
  }
  void setarPortaSerialBalanca(std::optional<qint64> id, const QString& porta) override {
    portasGravadas.emplace_back(id, porta);
  }
};

}  // namespace weighing_test
