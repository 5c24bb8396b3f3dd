// The Python class HorizonState: a horizon measurement at an epoch. The epoch, the
// elements (as a whole) and each of their fields are read-write; from_teme_states computes
// one from a sensor's and a target's TEME states, from_topocentric_state from a topocentric
// state seen from an observatory.
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

// HorizonState offers its elements two ways: the `elements` property swaps the whole set, and the
// flattened properties below read and write single fields of the held elements in place.
void bind_horizon_state(pybind11::module_& m) {
  using W = PyHorizonState;
  kit::Class<W> c(m, "HorizonState", "HorizonState(epoch, elements)");
  c.constructor({"epoch", "elements"}, 2, [](kit::Args& a) {
    // Both values are taken out of their argument wrappers before the state is built, so the new
    // state does not keep the Python objects passed in.
    Epoch epoch = copy_arg<PyEpoch>(a, 0);
    HorizonElements elements = copy_arg<PyHorizonElements>(a, 1);
    return wrap(HorizonState(epoch, elements));
  });
  // Each read builds a new wrapper, so changing a field on the returned object leaves this state
  // alone; assign the property to change the epoch.
  c.property<PyEpoch*>(
      "epoch", [](const W& w) { return wrap(w.inner.epoch); },
      [](W& w, PyEpoch* e) {
        kit::Ref<PyEpoch> r(*e);
        w.inner.epoch = r->inner;
      });
  // The getter returns a new PyHorizonElements holding its own copy of the elements, so
  // `s.elements.azimuth = x` has no effect on `s`; use `s.azimuth = x` or assign a whole
  // HorizonElements.
  c.property<PyHorizonElements*>(
      "elements", [](const W& w) { return wrap(w.inner.elements); },
      [](W& w, PyHorizonElements* e) {
        kit::Ref<PyHorizonElements> r(*e);
        w.inner.elements = r->inner;
      });
// The properties go through inner.elements, so for example `s.range = 5.0` edits the held elements
// directly, and a later `s.elements` read shows the change.
#define ORV_FIELD(T, field)                                                \
  c.property<T>(                                                           \
      #field, [](const W& w) { return w.inner.elements.field; },           \
      [](W& w, T v) { w.inner.elements.field = v; })
  ORV_FIELD(double, azimuth);
  ORV_FIELD(double, elevation);
  // The last four fields are optional: an absent value reads as None, and assigning None clears
  // it.
  ORV_FIELD(std::optional<double>, range);
  ORV_FIELD(std::optional<double>, range_rate);
  ORV_FIELD(std::optional<double>, azimuth_rate);
  ORV_FIELD(std::optional<double>, elevation_rate);
#undef ORV_FIELD
  // Argument order matters: position 0 is the sensor state and position 1 the target state, handed
  // to HorizonState::from_teme_states in that order.
  c.static_method("from_teme_states", "from_teme_states(sensor_teme, target_teme)",
                  {"sensor_teme", "target_teme"}, 2, [](kit::Args& a) {
                    CartesianState sensor = copy_arg<PyCartesianState>(a, 0);
                    CartesianState target = copy_arg<PyCartesianState>(a, 1);
                    return wrap(HorizonState::from_teme_states(sensor, target));
                  });
  c.static_method("from_topocentric_state", "from_topocentric_state(state, observer)", {"state", "observer"}, 2,
                  [](kit::Args& a) {
                    const TopocentricState state = copy_arg<PyTopocentricState>(a, 0);
                    // Only the observatory's latitude, longitude and altitude are used; no other
                    // observatory field affects the result.
                    const Observatory observer = copy_arg<PyObservatory>(a, 1);
                    return wrap(HorizonState::from_topocentric_state(state, observer.latitude, observer.longitude,
                                                                     observer.altitude));
                  });
}

}  // namespace orv
