// The Python class BoreToBodyAngles: boresight angles (degrees) to the Earth, the Sun and
// the Moon, read-only and held as given.
#include "src/bindings/elements/element_types.h"

namespace orv {

void bind_bore_to_body_angles(pybind11::module_& m) {
  using W = PyBoreToBodyAngles;
  kit::Class<W> c(m, "BoreToBodyAngles", "BoreToBodyAngles(earth_angle, sun_angle, moon_angle)");
  c.constructor({"earth_angle", "sun_angle", "moon_angle"}, 3, [](kit::Args& a) {
    return wrap(BoreToBodyAngles{a.get<double>(0), a.get<double>(1), a.get<double>(2)});
  });
  c.getter("earth_angle", [](const W& w) { return w.inner.earth_angle; });
  c.getter("sun_angle", [](const W& w) { return w.inner.sun_angle; });
  c.getter("moon_angle", [](const W& w) { return w.inner.moon_angle; });
}

}  // namespace orv
