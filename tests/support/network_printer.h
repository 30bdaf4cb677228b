#pragma once
// A network label printer for a test or a benchmark: label-sink in process, listening on a free
// local TCP port and storing its jobs in a temporary folder of its own. Header only: the programs
// that use it link label_sink_core.
#include "label_sink.h"

#include <QString>
#include <QTemporaryDir>
#include <stdexcept>

namespace testing_support {

struct NetworkPrinter {
  explicit NetworkPrinter(labelsink::LabelSink::Mode mode = labelsink::LabelSink::Mode::Normal)
      : sink(options(dir, mode)) {
    sink.start();
  }
  // The printer port as the station names it.
  QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(sink.tcpPort()); }

  QTemporaryDir dir;   // before the sink: it stores its jobs here
  labelsink::LabelSink sink;

 private:
  static labelsink::LabelSink::Options options(const QTemporaryDir& dir, labelsink::LabelSink::Mode mode) {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder for the label printer");
    labelsink::LabelSink::Options o;
    o.dir = dir.path();
    o.tcp = true;
    o.mode = mode;
    return o;
  }
};

}  // namespace testing_support
