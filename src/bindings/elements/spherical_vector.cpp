// The Python class SphericalVector: range, right ascension and declination (degrees),
// read-write and held as given, and the Cartesian form.
#include "src/bindings/elements/element_types.h"

namespace orv {

void bind_spherical_vector(pybind11::module_& m) {
  using W = PySphericalVector;
  kit::Class<W> c(m, "SphericalVector", "SphericalVector(range, right_ascension, declination)");
  c.constructor({"range", "right_ascension", "declination"}, 3, [](kit::Args& a) {
    return wrap(SphericalVector{a.get<double>(0), a.get<double>(1), a.get<double>(2)});
  });
  c.property<double>("range", [](const W& w) { return w.inner.range; },
                     [](W& w, double v) { w.inner.range = v; });
  c.property<double>("right_ascension", [](const W& w) { return w.inner.right_ascension; },
                     [](W& w, double v) { w.inner.right_ascension = v; });
  c.property<double>("declination", [](const W& w) { return w.inner.declination; },
                     [](W& w, double v) { w.inner.declination = v; });
  c.method("to_cartesian", "to_cartesian($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.to_cartesian()); });
}

}  // namespace orv
