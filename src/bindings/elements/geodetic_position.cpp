// The Python class GeodeticPosition: latitude, longitude (degrees) and altitude (km),
// read-only and held as given.
#include "src/bindings/elements/element_types.h"

namespace orv {

void bind_geodetic_position(pybind11::module_& m) {
  using W = PyGeodeticPosition;
  kit::Class<W> c(m, "GeodeticPosition", "GeodeticPosition(latitude, longitude, altitude)");
  c.constructor({"latitude", "longitude", "altitude"}, 3, [](kit::Args& a) {
    return wrap(GeodeticPosition{a.get<double>(0), a.get<double>(1), a.get<double>(2)});
  });
  c.getter("latitude", [](const W& w) { return w.inner.latitude; });
  c.getter("longitude", [](const W& w) { return w.inner.longitude; });
  c.getter("altitude", [](const W& w) { return w.inner.altitude; });
}

}  // namespace orv
