// The Python class OrbitPlotState: one plot sample, read-only, with no constructor.
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

// No constructor is registered, so Python code can only get these objects from C++ functions that
// return them, and every attribute is read-only.
void bind_orbit_plot_state(pybind11::module_& m) {
  using W = PyOrbitPlotState;
  kit::Class<W> c(m, "OrbitPlotState");
  c.no_constructor();
  // Each read wraps the stored epoch in a new object.
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch); });
#define ORV_FIELD(field) c.getter(#field, [](const W& w) { return w.inner.field; })
  ORV_FIELD(latitude);
  ORV_FIELD(longitude);
  ORV_FIELD(altitude);
  ORV_FIELD(semi_major_axis);
  ORV_FIELD(eccentricity);
  ORV_FIELD(inclination);
  ORV_FIELD(raan);
  ORV_FIELD(radius);
  ORV_FIELD(apogee_radius);
  ORV_FIELD(perigee_radius);
#undef ORV_FIELD
}

}  // namespace orv
