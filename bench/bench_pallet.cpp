// The pallet refresh on a plant of BENCH_BOXES boxes (default 2 million): the current pallet of an
// order item with its produced quantity and balance (Q_BuscaPallet) and the previous pallet with
// its produced quantity (Q_BuscaPalletAnterior), as the station runs them after every label and
// every box. The item has a long pallet history: PALLETS closed pallets of 5 boxes each and an
// open one with 3 boxes, added for the run and removed afterwards.
#include "bench_plant.h"
#include "host/data_module.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "station/pallets/pallet_banco.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int Pallets = 20000;
constexpr qint64 PrimeiroPallet = 70000000;
constexpr qint64 PrimeiraCaixa = 90000000;
constexpr qint64 Item = 21;

struct Planta {
  Planta() {
    sessao = db::Session::trusted(bench_support::benchPlantPath(), QStringLiteral("DEMO"));
    modulo = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = modulo.get();
    modulo->Database1.attachHandle(sessao->handle());
    db::Connection& c = sessao->connection();
    limpa();
    c.begin();
    qint64 caixa = PrimeiraCaixa;
    for (int p = 0; p <= Pallets; ++p) {
      const qint64 id = PrimeiroPallet + p;
      const bool aberto = p == Pallets;
      c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SITUACAO, ID_ITEM_TABELA_PCP, ORIGEM, NOME_TERMINAL)"
                               " VALUES (:ID, :S, :ITEM, 'P', 'BENCH')"),
                {{QStringLiteral("ID"), id}, {QStringLiteral("S"), aberto ? QStringLiteral("I") : QStringLiteral("C")},
                 {QStringLiteral("ITEM"), Item}});
      for (int b = 0; b < (aberto ? 3 : 5); ++b, ++caixa)
        c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                                 " ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_PALLET, NOME_TERMINAL) VALUES (:ID, :N, 5, 12.5, 2, :ITEM,"
                                 " :P, 'BENCH')"),
                  {{QStringLiteral("ID"), caixa}, {QStringLiteral("N"), QStringLiteral("B%1").arg(caixa)},
                   {QStringLiteral("ITEM"), Item}, {QStringLiteral("P"), id}});
    }
    c.commit();
  }
  ~Planta() {
    limpa();
    host::DataModule_Library = nullptr;
  }
  void limpa() {
    db::Connection& c = sessao->connection();
    c.execute(QStringLiteral("DELETE FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA >= :C"), {{QStringLiteral("C"), PrimeiraCaixa}});
    c.execute(QStringLiteral("DELETE FROM ZENTA_PCP.PALLET WHERE ID_PALLET >= :P"), {{QStringLiteral("P"), PrimeiroPallet}});
  }
  std::unique_ptr<db::Session> sessao;
  std::unique_ptr<host::TDataModule_Library> modulo;
};

Planta& planta() {
  static Planta p;
  return p;
}

void BM_AtualizaPallet(benchmark::State& state) {
  Planta& planta = ::planta();
  db::Query atual(planta.modulo->Database1);
  atual.setSql(station::pallet::sqlBuscaPallet());
  db::Query anterior(planta.modulo->Database1);
  anterior.setSql(station::pallet::sqlBuscaPalletAnterior());
  for (auto _ : state) {
    atual.close();
    atual.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(Item);
    atual.paramByName(QStringLiteral("NOME_TERMINAL")).setText(QStringLiteral("BENCH"));
    atual.open();
    if (atual.isEmpty() || atual.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat() != 3) {
      state.SkipWithError("the open pallet was not found with its 3 boxes");
      break;
    }
    anterior.close();
    anterior.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(Item);
    anterior.paramByName(QStringLiteral("ID_PALLET")).setFloat(atual.fieldByName(QStringLiteral("ID_PALLET")).asFloat());
    anterior.paramByName(QStringLiteral("UNIDADE")).setText(QStringLiteral("Cx"));
    anterior.paramByName(QStringLiteral("PALLET_DISTINTO")).setFloat(0);
    anterior.paramByName(QStringLiteral("NOME_TERMINAL")).setText(QStringLiteral("BENCH"));
    anterior.open();
    if (anterior.isEmpty() || anterior.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat() != 5) {
      state.SkipWithError("the previous pallet was not found with its 5 boxes");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_AtualizaPallet)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.5);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
