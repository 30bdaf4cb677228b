#include "host/station_link.h"

namespace host {

namespace {
StationFactory& factory() {
  static StationFactory f;
  return f;
}
}  // namespace

void setStationFactory(StationFactory f) { factory() = std::move(f); }
const StationFactory& stationFactory() { return factory(); }

}  // namespace host
