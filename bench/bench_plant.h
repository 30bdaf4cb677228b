#pragma once
// The plant the benchmarks run on: the demo plant plus a generated history of
// BENCH_BOXES boxes (default 2 million), built once and kept in the build folder.
#include "erp/history_generator.h"
#include "erp/plant.h"
#include "erp/stored_units.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <string>
#include <QProcess>
#include <QUuid>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace bench_support {

inline QString benchPlantPath() {
  const qint64 boxes = qEnvironmentVariableIsSet("BENCH_BOXES") ? qEnvironmentVariable("BENCH_BOXES").toLongLong() : 2000000;
  const QString dir = QDir::currentPath() + QStringLiteral("/bench-data");
  QDir().mkpath(dir);
  const QString path = QStringLiteral("%1/plant-%2.db").arg(dir).arg(boxes);
  erp::registerStoredUnits();
  if (!QFileInfo::exists(path)) {
    std::fprintf(stderr, "building the benchmark plant %s (%lld boxes)...\n", qPrintable(path), static_cast<long long>(boxes));
    const QString partial = path + QStringLiteral(".building");
    QFile::remove(partial);
    erp::createPlant(partial);
    erp::loadDemoPlant(partial, QStringLiteral("bench"));
    erp::generateHistory(partial, boxes);
    QFile::rename(partial, path);
  }
  return path;
}

// The same plant on a PostgreSQL server: BENCH_SERVER (the address of a role that may create
// databases on an existing server; the plant database is kept there for the next run), else a
// private server started for this run (tools/pg-private.sh, removed when the program ends).
inline QString benchServerPlant() {
  static QString plant;
  if (!plant.isEmpty()) return plant;
  const qint64 boxes = qEnvironmentVariableIsSet("BENCH_BOXES") ? qEnvironmentVariable("BENCH_BOXES").toLongLong() : 2000000;
  QString server = qEnvironmentVariable("BENCH_SERVER");
  if (server.isEmpty()) {
    static const QString dir = QDir::tempPath() + QStringLiteral("/plantdb-bench-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    static struct Stop {
      ~Stop() { QProcess::execute(QStringLiteral("bash"), {QStringLiteral(SAIDA_SOURCE_DIR "/tools/pg-private.sh"), QStringLiteral("stop"), dir}); }
    } stop;
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(SAIDA_SOURCE_DIR "/tools/pg-private.sh"), QStringLiteral("start"), dir,
                                     QStringLiteral("--watch"), QString::number(::getpid())});
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
      throw std::runtime_error("cannot start a private PostgreSQL server: " + p.readAllStandardError().toStdString());
    server = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split('\n').last();
  }
  const QString name = QStringLiteral("bench_plant_%1").arg(boxes);
  const QString base = server.left(server.lastIndexOf('/'));
  plant = base + '/' + name;
  erp::registerStoredUnits();
  QProcess q;
  q.start(QStringLiteral("psql"), {QStringLiteral("-qtAc"),
                                   QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name), server});
  if (!q.waitForFinished(60000) || q.exitCode() != 0) throw std::runtime_error("cannot reach the benchmark server");
  if (q.readAllStandardOutput().trimmed() != "1")
    QProcess::execute(QStringLiteral("psql"), {QStringLiteral("-qc"), QStringLiteral("CREATE DATABASE %1").arg(name), server});
  if (!erp::plantExists(plant)) {
    std::fprintf(stderr, "building the benchmark plant on the server (%lld boxes)...\n", static_cast<long long>(boxes));
    erp::createPlant(plant);
    erp::loadDemoPlant(plant, QStringLiteral("bench"));
    erp::generateHistory(plant, boxes);
  }
  return plant;
}

// `--boxes N` on the command line: the size of the benchmark plant (else BENCH_BOXES, else 2
// million). Taken out of the arguments before the benchmark library reads them.
inline void takeBoxesOption(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const bool joined = std::strncmp(argv[i], "--boxes=", 8) == 0;
    if (!joined && std::strcmp(argv[i], "--boxes") != 0) continue;
    const char* value = joined ? argv[i] + 8 : (i + 1 < argc ? argv[i + 1] : nullptr);
    if (!value || QByteArray(value).toLongLong() <= 0) {
      std::fprintf(stderr, "--boxes needs a positive number of boxes\n");
      std::exit(2);
    }
    qputenv("BENCH_BOXES", value);
    const int taken = joined ? 1 : 2;
    for (int k = i; k + taken < argc; ++k) argv[k] = argv[k + taken];
    argc -= taken;
    return;
  }
}

// The console report, then for every benchmark run on both backends (".../File..." and
// ".../Server...", otherwise named alike) the ratio server/file of their mean times.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
      if (r.run_type == Run::RT_Aggregate && !mean) continue;
      std::string name = r.run_name.function_name;
      for (const char* backend : {"/File", "/Server"}) {
        const auto at = name.find(backend);
        if (at == std::string::npos) continue;
        // The pair is the name without its backend: ".../File/X" goes with ".../Server/X".
        auto& pair = times_[name.substr(0, at) + name.substr(at + std::strlen(backend))];
        (backend[1] == 'F' ? pair.first : pair.second) = r.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [name, t] : times_) {
      if (t.first <= 0 || t.second <= 0) continue;
      if (!header) std::printf("\nserver/file (mean time on the server over the mean on the plant file)\n");
      header = true;
      std::printf("  %-40s %8.2f\n", name.c_str(), t.second / t.first);
    }
    std::fflush(stdout);
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace bench_support
