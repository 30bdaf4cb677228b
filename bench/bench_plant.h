#pragma once
// The plant the benchmarks run on: the demo plant plus a generated history of
// BENCH_BOXES boxes (default 2 million), built once and kept in the build folder.
#include "erp/history_generator.h"
#include "erp/plant.h"
#include "erp/stored_units.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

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

}  // namespace bench_support
