#pragma once
// Fills a plant file with a plant-scale production history for benchmarks: closed production
// orders over many days and lines, their items, and `boxes` production entries spread over them.
#include <QString>
#include <functional>

namespace erp {

using Progress = std::function<void(qint64 done, qint64 total)>;

void generateHistory(const QString& path, qint64 boxes, const Progress& progress = {});

}  // namespace erp
