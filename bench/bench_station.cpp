// The station screen on a plant of BENCH_BOXES boxes (default 2 million):
//   BM_MostrarTela          the station screen created and shown (the station's share of "login OK
//                           to station shown": every showing step with its queries)
//   BM_ListaCaixas          the box list of the workstation for a running order
//   BM_PainelProdutos       the products panel of a process, with its produced weights
// The products panel and the box list run on the demo plant's deboning order, to which the
// benchmark adds a day of that order: 4 000 boxes of this workstation, as many as the history
// generator gives each of its orders (kept in the benchmark plant).
#include "bench/bench_plant.h"
#include "host/data_module.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "station/impressao_etiquetas.h"
#include "station/iniciador_etiqueta.h"
#include "station/sessao_estacao.h"
#include "weighing/fonte_balancas_db.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

class SemJob : public station::IniciadorEtiqueta {
 public:
  void CriarEtq(const labels::TEtiqueta&, bool) override {}
};

struct Planta {
  Planta() {
    qputenv("ClientName", "DEMO-STATION");
    path = bench_support::benchPlantPath();
    session = db::Session::trusted(path, QStringLiteral("DEMO"));
    modulo = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = modulo.get();
    modulo->Database1.attachHandle(session->handle());
    db::Connection& c = session->connection();
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE) WHERE ID_TABELA_PCP <= 7"));
    const qint64 existentes = db::toInteger(c.selectValue(QStringLiteral(
        "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_TABELA_PCP = 1 AND NOME_TERMINAL = 'DEMO-STATION'")));
    c.begin();
    const qint64 base = db::toInteger(c.selectValue(QStringLiteral("SELECT NVL(MAX(ID_LOTE_ENTRADA), 0) FROM ZENTA_PCP.LOTE_ENTRADA")));
    for (qint64 i = 1; i <= 4000 - existentes; ++i)
      c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                               " ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_PROCESSO, NOME_TERMINAL, PRODUCAO, DATA_PRODUCAO,"
                               " DATA_ETIQUETA) VALUES (:ID, :CX, :SEQ, 20.5, 1, :ITEM, 1, 'DEMO-STATION', 1, SYSDATE, SYSDATE)"),
                {{QStringLiteral("ID"), base + i},
                 {QStringLiteral("CX"), QStringLiteral("B%1").arg(base + i)},
                 {QStringLiteral("SEQ"), 1 + i % 3},
                 {QStringLiteral("ITEM"), 11 + i % 3}});
    c.commit();
    fonte = std::make_shared<weighing::FonteBalancasBanco>(modulo->Database1, 1, QStringLiteral("DEMO-STATION"));
  }
  ~Planta() { host::DataModule_Library = nullptr; }
  std::unique_ptr<station::TF_ImpressaoEtiquetas> tela(station::SessaoEstacaoBanco& s) {
    return std::make_unique<station::TF_ImpressaoEtiquetas>(s, iniciador);
  }
  QString path;
  std::unique_ptr<db::Session> session;
  std::unique_ptr<host::TDataModule_Library> modulo;
  std::shared_ptr<weighing::FonteBalancasBanco> fonte;
  SemJob iniciador;
};

Planta& planta() {
  static Planta p;
  return p;
}

void BM_MostrarTela(benchmark::State& state) {
  Planta& p = planta();
  station::SessaoEstacaoBanco sessao(p.modulo->Database1, QStringLiteral("DEMO"), 101, 1, p.fonte);
  for (auto _ : state) {
    auto tela = p.tela(sessao);
    tela->aplicarRegraProcesso(true, 1);
    tela->show();
    QCoreApplication::processEvents();
    tela->close();
    state.PauseTiming();
    tela.reset();
    state.ResumeTiming();
  }
}

void BM_ListaCaixas(benchmark::State& state) {
  Planta& p = planta();
  station::SessaoEstacaoBanco sessao(p.modulo->Database1, QStringLiteral("DEMO"), 101, 1, p.fonte);
  auto tela = p.tela(sessao);
  tela->aplicarRegraProcesso(true, 1);
  tela->show();
  for (auto _ : state) tela->BuscaResumoProducao(QStringLiteral("DEMO"), 1);
  state.counters["linhas"] = tela->Q_Resumo.recordCount();
  tela->close();
}

void BM_PainelProdutos(benchmark::State& state) {
  Planta& p = planta();
  station::SessaoEstacaoBanco sessao(p.modulo->Database1, QStringLiteral("DEMO"), 101, 1, p.fonte);
  auto tela = p.tela(sessao);
  tela->aplicarRegraProcesso(true, 1);
  tela->show();
  for (auto _ : state)
    tela->atualizarGridProdutosProcessos(1, 1, false, QStringLiteral("DEMO-STATION"),
                                         station::TOrdemProdutosProcesso::DESCRICAO);
  state.counters["produtos"] = tela->Q_ProdutosProcessos.recordCount();
  tela->close();
}

BENCHMARK(BM_MostrarTela)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ListaCaixas)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PainelProdutos)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
