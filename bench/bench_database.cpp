// Session services on a plant-scale database: a sequence number, a lookup by key and a
// configuration read, each through the full query path the station uses. Then the layer's own
// cost side by side: a point lookup by key on raw SQLite (one prepared statement) against the
// same lookup through the layer, on the plant file and on a plant server (BENCH_SERVER, or a
// private server; BENCH_NO_SERVER=1 leaves the server out), with the ratio server/file at the end.
// The raw and the layer lookups run as a pair in the same state of the file: first before any
// benchmark writes (/Antes), then after the sequence benchmarks' draws (/AposSorteios).
// BM_LookupAposSorteios/N draws N numbers as a station does (one per box) and then times the
// layer's lookup: the write-ahead log the draws leave (wal_mb) and what it costs the readers.
// --boxes N (or BENCH_BOXES) sets the size of the plant, 2 million by default.
#include "bench_plant.h"
#include "host/data_module.h"
#include "host/session_services.h"
#include "platform/db/session.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

namespace {

struct BoundPlant {
  BoundPlant() {
    session = db::Session::trusted(bench_support::benchPlantPath(), QStringLiteral("DEMO"));
    module = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = module.get();
    module->Database1.attachHandle(session->handle());
    session->connection().execute(
        QStringLiteral("INSERT OR IGNORE INTO ZENTA.CONFIG_ZENTA (ID_CONFIG, ARQUIVO_BALANCA) VALUES (1, NULL)"));
    lastEntry = db::toInteger(session->connection().selectValue(QStringLiteral("SELECT MAX(ID_LOTE_ENTRADA) FROM ZENTA_PCP.LOTE_ENTRADA")));
  }
  std::unique_ptr<db::Session> session;
  std::unique_ptr<host::TDataModule_Library> module;
  qint64 lastEntry = 0;
};

BoundPlant& plant() {
  static BoundPlant p;
  return p;
}

void BM_NextVal(benchmark::State& state) {
  plant();
  for (auto _ : state) benchmark::DoNotOptimize(host::ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_NUMERO_CAIXA")));
}

void BM_BuscaValorByKey(benchmark::State& state) {
  auto& p = plant();
  qint64 key = p.lastEntry;
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::BuscaValor(QStringLiteral("ZENTA_PCP.LOTE_ENTRADA"), QStringLiteral("PESO"),
                                              QStringLiteral("ID_LOTE_ENTRADA"), key));
    key = key > 1000 ? key - 997 : p.lastEntry;
  }
}

void BM_LeConfiguracao(benchmark::State& state) {
  plant();
  for (auto _ : state) benchmark::DoNotOptimize(host::LeConfiguracao(QStringLiteral("arquivo_balanca")));
}

// The same point lookup on raw SQLite: one prepared statement, bound and stepped.
void BM_PointLookupRawSqlite(benchmark::State& state) {
  auto& p = plant();
  sqlite3* db = nullptr;
  sqlite3_open_v2(bench_support::benchPlantPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT PESO FROM ZENTA_PCP__LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?1", -1, &st, nullptr);
  qint64 key = p.lastEntry;
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, key);
    if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
    sqlite3_reset(st);
    key = key > 1000 ? key - 997 : p.lastEntry;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Through the layer: Oracle SQL with a named parameter on a connection of the plant.
void pointLookupLayer(benchmark::State& state, const QString& address) {
  auto session = db::Session::trusted(address, QStringLiteral("DEMO"));
  auto& c = session->connection();
  const qint64 last = db::toInteger(c.selectValue(QStringLiteral("SELECT MAX(ID_LOTE_ENTRADA) FROM ZENTA_PCP.LOTE_ENTRADA")));
  qint64 key = last;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.selectValue(QStringLiteral("SELECT PESO FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID"),
                                           {{QStringLiteral("ID"), key}}));
    key = key > 1000 ? key - 997 : last;
  }
}

void nextValLayer(benchmark::State& state, const QString& address) {
  auto session = db::Session::trusted(address, QStringLiteral("DEMO"));
  auto& c = session->connection();
  for (auto _ : state)
    benchmark::DoNotOptimize(c.selectValue(QStringLiteral("SELECT ZENTA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL")));
}

double walMb() {
  return QFileInfo(bench_support::benchPlantPath() + QStringLiteral("-wal")).size() / (1024.0 * 1024.0);
}

// `sorteios` numbers drawn through the session service (the station's path), then the point
// lookup through the layer on the file in the state they leave.
void lookupAposSorteios(benchmark::State& state, int sorteios) {
  plant();
  for (int i = 0; i < sorteios; ++i) host::ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_NUMERO_CAIXA"));
  state.counters["wal_mb"] = walMb();
  pointLookupLayer(state, bench_support::benchPlantPath());
  state.counters["wal_mb_fim"] = walMb();
}

template <class F>
void registra(const std::string& nome, F f) {
  benchmark::RegisterBenchmark(nome.c_str(), f)->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::takeBoxesOption(argc, argv);
  QCoreApplication app(argc, argv);
  const bool servidor = qEnvironmentVariableIntValue("BENCH_NO_SERVER") == 0;
  // The benchmarks run in the order they are registered.
  auto parDeLookups = [&](const char* estado) {
    registra(std::string("BM_PointLookupRawSqlite/") + estado, [](benchmark::State& s) {
      s.counters["wal_mb"] = walMb();
      BM_PointLookupRawSqlite(s);
    });
    registra(std::string("BM_PointLookupLayer/File/") + estado, [](benchmark::State& s) {
      s.counters["wal_mb"] = walMb();
      pointLookupLayer(s, bench_support::benchPlantPath());
    });
  };
  parDeLookups("Antes");
  if (servidor)
    registra("BM_PointLookupLayer/Server/Antes", [](benchmark::State& s) { pointLookupLayer(s, bench_support::benchServerPlant()); });
  registra("BM_NextVal", BM_NextVal);
  registra("BM_BuscaValorByKey", BM_BuscaValorByKey);
  registra("BM_LeConfiguracao", BM_LeConfiguracao);
  registra("BM_NextValLayer/File", [](benchmark::State& s) { nextValLayer(s, bench_support::benchPlantPath()); });
  if (servidor)
    registra("BM_NextValLayer/Server", [](benchmark::State& s) { nextValLayer(s, bench_support::benchServerPlant()); });
  parDeLookups("AposSorteios");
  for (const int sorteios : {10000, 100000})
    benchmark::RegisterBenchmark(("BM_LookupAposSorteios/" + std::to_string(sorteios)).c_str(),
                                 [sorteios](benchmark::State& s) { lookupAposSorteios(s, sorteios); })
        ->Iterations(200000);
  benchmark::Initialize(&argc, argv);
  bench_support::RatioReporter report;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  return 0;
}
