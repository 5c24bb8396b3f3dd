// The Python class KeplerianElements: the six elements (read-write, held as given),
// apoapsis and periapsis, mean motion by element type, mean and equinoctial forms.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/enums/enums.h"

namespace orv {

// Every element is a plain read-write property that stores the value as given, with no range
// check; apoapsis, periapsis and mean motion are computed from the current values each time they
// are asked for.
void bind_keplerian_elements(pybind11::module_& m) {
  using W = PyKeplerianElements;
  kit::Class<W> c(m, "KeplerianElements",
                  "KeplerianElements(semi_major_axis, eccentricity, inclination, raan, "
                  "argument_of_perigee, mean_anomaly)");
  // All six arguments are required; they go to the C++ constructor in the listed order, so
  // positional callers must keep that order.
  c.constructor({"semi_major_axis", "eccentricity", "inclination", "raan", "argument_of_perigee",
                 "mean_anomaly"},
                6, [](kit::Args& a) {
                  return wrap(KeplerianElements(a.get<double>(0), a.get<double>(1), a.get<double>(2),
                                                a.get<double>(3), a.get<double>(4), a.get<double>(5)));
                });
  c.property<double>("semi_major_axis", [](const W& w) { return w.inner.semi_major_axis; },
                     [](W& w, double v) { w.inner.semi_major_axis = v; });
  c.property<double>("eccentricity", [](const W& w) { return w.inner.eccentricity; },
                     [](W& w, double v) { w.inner.eccentricity = v; });
  c.property<double>("inclination", [](const W& w) { return w.inner.inclination; },
                     [](W& w, double v) { w.inner.inclination = v; });
  c.property<double>("raan", [](const W& w) { return w.inner.raan; }, [](W& w, double v) { w.inner.raan = v; });
  c.property<double>("argument_of_perigee", [](const W& w) { return w.inner.argument_of_perigee; },
                     [](W& w, double v) { w.inner.argument_of_perigee = v; });
  c.property<double>("mean_anomaly", [](const W& w) { return w.inner.mean_anomaly; },
                     [](W& w, double v) { w.inner.mean_anomaly = v; });
  // These call apoapsis() and periapsis() on every read, so they follow any earlier property
  // assignment.
  c.getter("apoapsis", [](const W& w) { return w.inner.apoapsis(); });
  c.getter("periapsis", [](const W& w) { return w.inner.periapsis(); });
  c.method("get_mean_motion", "get_mean_motion($self, element_type)", {"element_type"}, 1,
           [](const W& w, kit::Args& a) {
             // The element type comes from the value field of a KeplerianType argument, and the
             // result depends on which type is passed for the same six numbers.
             return w.inner.get_mean_motion(a.obj<PyKeplerianType>(0).value);
           });
  // Both conversions return new wrapped objects; the held elements stay as they are, since the
  // lambdas only see a const wrapper.
  c.method("to_mean", "to_mean($self)", {}, 0, [](const W& w, kit::Args&) { return wrap(w.inner.to_mean()); });
  c.method("to_equinoctial", "to_equinoctial($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.to_equinoctial()); });
}

}  // namespace orv
