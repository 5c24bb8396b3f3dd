// A constellation from a TLE catalog: one member per catalog key (the TLE's satellite id),
// each a satellite made from that TLE, and the catalog's name.
#include "src/bodies/constellation.h"
#include "src/catalogs/tle_catalog.h"

namespace orv {

Constellation constellation_from_tle_catalog(const TLECatalog& catalog) {
  Constellation constellation;
  for (const std::string& key : catalog.keys()) {
    auto tle = catalog.get(key);
    if (!tle) continue;
    constellation.add(key, Satellite(std::move(*tle)));
  }
  constellation.name = catalog.name();
  return constellation;
}

}  // namespace orv
