// The Python class TopocentricState: a topocentric measurement at an epoch, every
// attribute read-only (the elements as a copy); from_horizon_state converts a horizon
// state seen from an observatory.
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

// Registers TopocentricState on the given module. Every getter reads the wrapped state, and the
// epoch and elements getters return new wrappers, so changing what they return leaves this state
// as it was.
void bind_topocentric_state(pybind11::module_& m) {
  using W = PyTopocentricState;
  kit::Class<W> c(m, "TopocentricState", "TopocentricState(epoch, elements)");
  // Both arguments are copied out of their Python wrappers, so the new state shares nothing with
  // the epoch or elements objects passed in.
  c.constructor({"epoch", "elements"}, 2, [](kit::Args& a) {
    Epoch epoch = copy_arg<PyEpoch>(a, 0);
    TopocentricElements elements = copy_arg<PyTopocentricElements>(a, 1);
    return wrap(TopocentricState(epoch, elements));
  });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch); });
  c.getter("elements", [](const W& w) { return wrap(w.inner.elements); });
  // Right ascension and declination come from accessor calls on the elements, while range and the
  // three rates are read straight from stored fields.
  c.getter("right_ascension", [](const W& w) { return w.inner.elements.right_ascension(); });
  c.getter("declination", [](const W& w) { return w.inner.elements.declination(); });
  c.getter("range", [](const W& w) { return w.inner.elements.range; });
  c.getter("range_rate", [](const W& w) { return w.inner.elements.range_rate; });
  c.getter("right_ascension_rate", [](const W& w) { return w.inner.elements.right_ascension_rate; });
  c.getter("declination_rate", [](const W& w) { return w.inner.elements.declination_rate; });
  c.static_method("from_horizon_state", "from_horizon_state(state, observer)", {"state", "observer"}, 2,
                  [](kit::Args& a) {
                    const HorizonState state = copy_arg<PyHorizonState>(a, 0);
                    const Observatory observer = copy_arg<PyObservatory>(a, 1);
                    // Only the observatory's latitude, longitude and altitude take part in the
                    // conversion, which yields either a state or an error text.
                    auto topo = TopocentricState::from_horizon_state(state, observer.latitude, observer.longitude,
                                                                     observer.altitude);
                    // A failed conversion raises RuntimeError carrying that error text.
                    if (!topo) throw kit::runtime_error(topo.error());
                    return wrap(*topo);
                  });
}

}  // namespace orv
