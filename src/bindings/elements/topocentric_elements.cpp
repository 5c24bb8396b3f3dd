// The Python class TopocentricElements: TEME right ascension and declination (read-write;
// setting either recomputes the line-of-sight direction), optional range and rates
// (read-write, None when absent), the direction (read-only copy) and from_j2000.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

// Right ascension and declination are reached only through accessor methods, while range and the
// three rates are plain optional fields; from_j2000 is the only other way to build an instance.
void bind_topocentric_elements(pybind11::module_& m) {
  using W = PyTopocentricElements;
  kit::Class<W> c(m, "TopocentricElements", "TopocentricElements(right_ascension, declination)");
  c.constructor({"right_ascension", "declination"}, 2, [](kit::Args& a) {
    return wrap(TopocentricElements(a.get<double>(0), a.get<double>(1)));
  });
  // Writes go through set_right_ascension and set_declination rather than a field store, so the
  // next observed_direction read matches the new angle.
  c.property<double>(
      "right_ascension", [](const W& w) { return w.inner.right_ascension(); },
      [](W& w, double v) { w.inner.set_right_ascension(v); });
  c.property<double>(
      "declination", [](const W& w) { return w.inner.declination(); },
      [](W& w, double v) { w.inner.set_declination(v); });
// The optional fields are stored directly; setting one leaves the angles and the direction
// unchanged, and None clears it.
#define ORV_OPTIONAL_FIELD(field)                                 \
  c.property<std::optional<double>>(                              \
      #field, [](const W& w) { return w.inner.field; },           \
      [](W& w, std::optional<double> v) { w.inner.field = v; })
  ORV_OPTIONAL_FIELD(range);
  ORV_OPTIONAL_FIELD(range_rate);
  ORV_OPTIONAL_FIELD(right_ascension_rate);
  ORV_OPTIONAL_FIELD(declination_rate);
#undef ORV_OPTIONAL_FIELD
  // Each read calls observed_direction() and wraps the result in a new object.
  c.getter("observed_direction", [](const W& w) { return wrap(w.inner.observed_direction()); });
  c.static_method("from_j2000", "from_j2000(epoch, right_ascension, declination)",
                  {"epoch", "right_ascension", "declination"}, 3, [](kit::Args& a) {
                    // The epoch is needed because the step from J2000 to TEME depends on time; the
                    // two angles are passed on as given.
                    Epoch epoch = copy_arg<PyEpoch>(a, 0);
                    return wrap(TopocentricElements::from_j2000(epoch, a.get<double>(1), a.get<double>(2)));
                  });
}

}  // namespace orv
