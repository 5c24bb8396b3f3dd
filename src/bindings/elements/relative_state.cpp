// The Python class RelativeState: the secondary satellite's position and velocity relative
// to the origin satellite, with both ids. The constructor takes origin_id/secondary_id;
// the attributes are origin_satellite_id/secondary_satellite_id.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

void bind_relative_state(pybind11::module_& m) {
  using W = PyRelativeState;
  kit::Class<W> c(m, "RelativeState", "RelativeState(epoch, position, velocity, origin_id, secondary_id)");
  c.constructor({"epoch", "position", "velocity", "origin_id", "secondary_id"}, 5, [](kit::Args& a) {
    RelativeState s;
    s.epoch = copy_arg<PyEpoch>(a, 0);
    s.position = copy_arg<PyCartesianVector>(a, 1);
    s.velocity = copy_arg<PyCartesianVector>(a, 2);
    s.origin_id = a.get<std::string>(3);
    s.secondary_id = a.get<std::string>(4);
    return wrap(s);
  });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch); });
  c.getter("position", [](const W& w) { return wrap(w.inner.position); });
  c.getter("velocity", [](const W& w) { return wrap(w.inner.velocity); });
  c.getter("origin_satellite_id", [](const W& w) { return w.inner.origin_id; });
  c.getter("secondary_satellite_id", [](const W& w) { return w.inner.secondary_id; });
}

}  // namespace orv
