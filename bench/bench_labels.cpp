// One box label rendered and sent to a network label printer (label-sink, in process), on a
// plant-scale history: the demo field-table layout (formatting SELECT, print file, port road) and
// the demo ZPL template (parameter list, placeholders, text road). Each iteration reads the layout
// row and renders a different box, as a label job does.
#include "bench_plant.h"
#include "host/data_module.h"
#include "labels/layout_exp.h"
#include "labels/layout_fixed.h"
#include "labels/layout_template.h"
#include "labels/parametros_etiqueta.h"
#include "label_sink.h"
#include "platform/db/session.h"
#include "platform/db/stored_units.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct BenchPlant {
  BenchPlant() {
    // The print folder and the workstation name, without touching the settings file.
    qputenv("SAIDA_FOLDERS_TEMP", (printDir.path() + QStringLiteral("/")).toLocal8Bit());
    qputenv("ClientName", "DEMO-STATION");
    session = db::Session::trusted(bench_support::benchPlantPath(), QStringLiteral("DEMO"));
    module = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = module.get();
    module->Database1.attachHandle(session->handle());
    installLayoutStampWhenMissing();

    labelsink::LabelSink::Options o;
    o.dir = sinkDir.path();
    o.tcp = true;
    sink = std::make_unique<labelsink::LabelSink>(o);
    sink->start();
    porta = QStringLiteral("tcp://127.0.0.1:%1").arg(sink->tcpPort());

    // Boxes spread over the whole history.
    auto& c = session->connection();
    const qint64 last = db::toInteger(c.selectValue(QStringLiteral("SELECT MAX(ID_LOTE_ENTRADA) FROM ZENTA_PCP.LOTE_ENTRADA")));
    for (qint64 k = last; k > 0 && caixas.size() < 512; k -= std::max<qint64>(1, last / 512)) {
      const QString numero = db::toText(c.selectValue(
          QStringLiteral("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :k"), {{QStringLiteral("k"), k}}));
      if (!numero.isEmpty()) caixas.push_back(numero);
    }
    if (caixas.empty()) throw std::runtime_error("the benchmark plant has no boxes");
  }

  // The layout-use stamp belongs to the ERP stand-in; an equivalent is installed when it has none.
  static void installLayoutStampWhenMissing() {
    const QString name = QStringLiteral("ZENTA_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO");
    if (db::StoredUnits::instance().find(name)) return;
    db::StoredUnits::instance().addProcedure(name, [](db::UnitCall& call) -> QVariant {
      call.connection.execute(QStringLiteral("UPDATE ZENTA_VEN.LAYOUT_EXP SET DATA_ULTIMA_UTILIZACAO = SYSDATE WHERE ID_LAYOUT_EXP = :id"),
                              {{QStringLiteral("id"), call.arg(0)}});
      return {};
    });
  }

  labels::TEtiqueta etiqueta(size_t i) const {
    labels::TEtiqueta e;
    e.numeroCaixa = caixas[i % caixas.size()];
    e.codigoEmpresa = 1;
    e.idLinhaProducao = 101;
    e.idIdioma = 1;
    e.portaImpressora = porta;
    return e;
  }

  QTemporaryDir printDir;
  QTemporaryDir sinkDir;
  std::unique_ptr<db::Session> session;
  std::unique_ptr<host::TDataModule_Library> module;
  std::unique_ptr<labelsink::LabelSink> sink;
  QString porta;
  std::vector<QString> caixas;
};

BenchPlant& plant() {
  static BenchPlant p;
  return p;
}

void BM_LayoutCampos(benchmark::State& state) {
  auto& p = plant();
  db::Database& database = p.module->Database1;
  size_t i = 0;
  for (auto _ : state) {
    const labels::TEtiqueta e = p.etiqueta(i++);
    const auto layout = labels::LeLayoutExp(database, 1);
    if (!layout) {
      state.SkipWithError("layout 1 not found");
      break;
    }
    labels::CanalJob canal;
    QString falha;
    canal.mostraMensagem = [&](const QString& texto, int, bool) { falha = texto; };
    const auto r = labels::ImprimeLayoutCampos(database, e, *layout, canal);
    if (!r.impresso) {
      state.SkipWithError(("not printed: " + falha).toStdString().c_str());
      break;
    }
  }
  state.counters["labels"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LayoutModelo(benchmark::State& state) {
  auto& p = plant();
  db::Database& database = p.module->Database1;
  size_t i = 0;
  for (auto _ : state) {
    const labels::TEtiqueta e = p.etiqueta(i++);
    const auto layout = labels::LeLayoutExp(database, 2);
    if (!layout) {
      state.SkipWithError("layout 2 not found");
      break;
    }
    try {
      labels::MontaParametrosModelo(e, layout->SQL).ImprimeModelo(e.portaImpressora, e.sqlFixaImpressao, layout->ID_LAYOUT_EXP);
    } catch (const labels::ErroModelo& erro) {
      state.SkipWithError(erro.what());
      break;
    }
  }
  state.counters["labels"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LayoutCampos)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LayoutModelo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
