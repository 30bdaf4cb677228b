// A label reversal on a plant of BENCH_BOXES boxes (default 2 million), the F11 path without its
// dialogs: the detail form's box lookup (with the programme's state), the box read, the pallet
// read, the reversal statements each committed on its own, and the approval-workflow setting.
// Each iteration reverses another box of the history; the box is put back (outside the timing)
// so that the plant stays as it was. Goal: under 10 ms median.
#include "bench/bench_plant.h"
#include "host/data_module.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "station/estorno/caixa_emitida.h"
#include "station/estorno/detalhe_etiqueta.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

struct Planta {
  Planta() {
    path = bench_support::benchPlantPath();
    session = db::Session::trusted(path, QStringLiteral("DEMO"));
    modulo = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = modulo.get();
    modulo->Database1.attachHandle(session->handle());
    const db::Rows r = session->connection().select(QStringLiteral(
        "SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NVL(ESTORNO, 0) = 0 AND NVL(EXPEDIDO, 0) = 0"
        " AND ID_PALLET IS NULL AND ID_ITEM_PEDIDO_LOTE IS NULL AND MOD(ID_LOTE_ENTRADA, 499) = 0 FETCH FIRST 4000 ROWS ONLY"));
    for (const auto& linha : r.rows) caixas.push_back(db::toText(linha[0]));
  }
  ~Planta() { host::DataModule_Library = nullptr; }
  QString path;
  std::unique_ptr<db::Session> session;
  std::unique_ptr<host::TDataModule_Library> modulo;
  std::vector<QString> caixas;
};

Planta& planta() {
  static Planta p;
  return p;
}

void BM_EstornoF11(benchmark::State& state) {
  Planta& p = planta();
  if (p.caixas.empty()) {
    state.SkipWithError("no reversible box in the plant");
    return;
  }
  db::Database& banco = p.modulo->Database1;
  db::Query etiqueta(banco);
  etiqueta.setSql(station::TF_ImpressaoEtiquetasDetalhe::sqlEtiqueta());
  size_t n = 0;
  for (auto _ : state) {
    const QString numero = p.caixas[n++ % p.caixas.size()];
    // The detail form: the box and its programme.
    etiqueta.close();
    etiqueta.paramByName(QStringLiteral("PRE_ETIQUETA")).setInteger(0);
    etiqueta.paramByName(QStringLiteral("NUMERO")).setText(numero);
    etiqueta.open();
    host::BuscaValor(QStringLiteral("ZENTA_PCP.TABELA_PCP"), QStringLiteral("SITUACAO"), QStringLiteral("ID_TABELA_PCP"),
                     etiqueta.fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
    // The reversal.
    const station::CaixaEmitida c = station::lerCaixaEmitida(banco, numero);
    station::lerPalletCaixa(banco, c.idLoteEntrada);
    station::executarEstorno(banco, {c.idLoteEntrada, 1, false, {}});
    benchmark::DoNotOptimize(host::LeConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO")));
    state.PauseTiming();
    p.session->connection().execute(
        QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 0, PRODUCAO = 1, ID_MOTIVO_ESTORNO = NULL,"
                       " DATA_ESTORNO = NULL, USUARIO_ESTORNO = NULL WHERE ID_LOTE_ENTRADA = :ID"),
        {{QStringLiteral("ID"), c.idLoteEntrada}});
    state.ResumeTiming();
  }
  state.counters["caixas"] = static_cast<double>(p.caixas.size());
}
BENCHMARK(BM_EstornoF11)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The floor of any reversal: one durable commit of one changed row on the same plant file.
void BM_UmCommit(benchmark::State& state) {
  Planta& p = planta();
  if (p.caixas.empty()) return;
  db::Connection& c = p.session->connection();
  int n = 0;
  for (auto _ : state)
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET SEGUNDA_VIA = :V WHERE NUMERO_CAIXA = :N"),
              {{QStringLiteral("V"), ++n % 2}, {QStringLiteral("N"), p.caixas[0]}});
  c.execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET SEGUNDA_VIA = 0 WHERE NUMERO_CAIXA = :N"),
            {{QStringLiteral("N"), p.caixas[0]}});
}
BENCHMARK(BM_UmCommit)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
