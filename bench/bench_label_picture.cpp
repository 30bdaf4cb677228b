// Label pictures: one box label of the demo plant's ZPL template (layout 2) drawn to a picture
// at 203, 300 and 600 dpi, with the placeholders of a real box filled in and the logo in the
// printer's memory. Goal: under 20 ms a label at 203 dpi (the station draws the last label it
// printed off its screen thread; the label sink and the preview draw every label).
#include "erp/plant.h"
#include "erp/stored_units.h"
#include "labels/render/zpl_render.h"
#include "platform/db/session.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

struct Modelos {
  Modelos() {
    erp::registerStoredUnits();
    const QString plant = dir.filePath(QStringLiteral("demo.plant"));
    erp::createPlant(plant);
    erp::loadDemoPlant(plant, QStringLiteral("bench-pass"));
    const auto session = db::Session::trusted(plant, QStringLiteral("SYSTEM"));
    auto& c = session->connection();
    const db::Rows r = c.select(QStringLiteral("SELECT LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI "
                                               "FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2"));
    const std::map<QString, QString> valores{
        {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("ZENTA ALIMENTOS S.A.")}, {QStringLiteral("SIF"), QStringLiteral("1234")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("CONTRA FILÉ BOVINO RESFRIADO")}, {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("1001")},
        {QStringLiteral("NUMERO_LOTE"), QStringLiteral("2401")}, {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("18/12/2026")},
        {QStringLiteral("DATA_VALIDADE"), QStringLiteral("16/02/2027")}, {QStringLiteral("QUANTIDADE"), QStringLiteral("4")},
        {QStringLiteral("TARA"), QStringLiteral("0,950")}, {QStringLiteral("PESO_LIQUIDO"), QStringLiteral("18,500")},
        {QStringLiteral("PESO_BRUTO"), QStringLiteral("19,450")}, {QStringLiteral("EAN12"), QStringLiteral("789100000001")},
        {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("000000001007")}, {QStringLiteral("LINHA"), QStringLiteral("DESOSSA BOVINOS")},
        {QStringLiteral("NOME_TERMINAL"), QStringLiteral("DEMO-STATION")}};
    for (int i = 0; i < 3; ++i) {
      QString zpl = db::toText(r.rows.at(0).at(static_cast<size_t>(i)));
      for (const auto& [nome, valor] : valores) zpl.replace(QStringLiteral("<<") + nome + QStringLiteral(">>"), valor);
      porDpi[i == 0 ? 203 : i == 1 ? 300 : 600] = zpl.toUtf8();
    }
    const QString grf = db::toText(c.selectValue(QStringLiteral("SELECT ARQUIVO FROM ZENTA_PCP.ARQUIVOS_GRF WHERE ID_ARQUIVOS_GRF = 1")));
    memoria.load(grf.toUtf8());
  }
  QTemporaryDir dir;
  std::map<int, QByteArray> porDpi;
  zpl::GraphicStore memoria;
};

Modelos& modelos() {
  static Modelos m;
  return m;
}

void BM_DesenhaEtiquetaCaixa(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  Modelos& m = modelos();
  const QByteArray& zpl = m.porDpi.at(dpi);
  for (auto _ : state) {
    const zpl::Rendering r = zpl::render(zpl, {.dpi = dpi, .graphics = &m.memoria});
    if (r.labels.size() != 1 || !r.warnings.isEmpty()) {
      state.SkipWithError("the demo label did not draw cleanly");
      break;
    }
    benchmark::DoNotOptimize(r.labels.front().image.constBits());
  }
  state.counters["goal_ms"] = dpi == 203 ? 20 : 0;
  state.SetLabel(QStringLiteral("%1 dpi").arg(dpi).toStdString());
}
BENCHMARK(BM_DesenhaEtiquetaCaixa)->Arg(203)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  modelos();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
