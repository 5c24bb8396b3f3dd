// The Python classes of single events: CloseApproach, ProximityEvent, ManeuverEvent,
// HorizonAccess and FieldOfViewCandidate. None has a constructor; the searches and reports
// create them. Getters return new objects holding copies.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/events/event_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

// Registers CloseApproach, whose four attributes are read-only.
void bind_close_approach(pybind11::module_& m) {
  using W = PyCloseApproach;
  kit::Class<W> c(m, "CloseApproach");
  c.no_constructor();
  c.getter("primary_id", [](const W& w) { return w.inner.primary_id; });
  c.getter("secondary_id", [](const W& w) { return w.inner.secondary_id; });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch); });
  c.getter("distance", [](const W& w) { return w.inner.distance; });
}

void bind_proximity_event(pybind11::module_& m) {
  using W = PyProximityEvent;
  kit::Class<W> c(m, "ProximityEvent");
  c.no_constructor();
  c.getter("primary_id", [](const W& w) { return w.inner.primary_id; });
  c.getter("secondary_id", [](const W& w) { return w.inner.secondary_id; });
  c.getter("start_epoch", [](const W& w) { return wrap(w.inner.start_epoch); });
  c.getter("end_epoch", [](const W& w) { return wrap(w.inner.end_epoch); });
  // minimum_distance and maximum_distance are plain floats; no ordering between them is enforced
  // here.
  c.getter("minimum_distance", [](const W& w) { return w.inner.minimum_distance; });
  c.getter("maximum_distance", [](const W& w) { return w.inner.maximum_distance; });
}

// ManeuverEvent exposes its satellite, epoch and delta_v, all read-only.
void bind_maneuver_event(pybind11::module_& m) {
  using W = PyManeuverEvent;
  kit::Class<W> c(m, "ManeuverEvent");
  c.no_constructor();
  c.getter("satellite_id", [](const W& w) { return w.inner.satellite_id; });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch); });
  c.getter("delta_v", [](const W& w) { return wrap(w.inner.delta_v); });
}

// HorizonAccess is the only class here with settable attributes, start and end; the rest are
// read-only.
void bind_horizon_access(pybind11::module_& m) {
  using W = PyHorizonAccess;
  kit::Class<W> c(m, "HorizonAccess");
  c.no_constructor();
  c.getter("satellite_id", [](const W& w) { return w.inner.satellite_id; });
  c.getter("observatory_id", [](const W& w) { return w.inner.observatory_id; });
  // The setter copies the given state's value while holding a shared borrow of that object, so
  // later changes to that object do not reach this access; an object exclusively borrowed at that
  // moment makes the assignment fail with RuntimeError.
  c.property<PyHorizonState*>(
      "start", [](const W& w) { return wrap(w.inner.start); },
      [](W& w, PyHorizonState* v) { w.inner.start = kit::Ref<PyHorizonState>(*v)->inner; });
  // end follows the same rule as start; to change either one, assign a whole state, since changing
  // a read-out copy does not write back.
  c.property<PyHorizonState*>(
      "end", [](const W& w) { return wrap(w.inner.end); },
      [](W& w, PyHorizonState* v) { w.inner.end = kit::Ref<PyHorizonState>(*v)->inner; });
}

void bind_field_of_view_candidate(pybind11::module_& m) {
  using W = PyFieldOfViewCandidate;
  kit::Class<W> c(m, "FieldOfViewCandidate");
  c.no_constructor();
  c.getter("satellite_id", [](const W& w) { return w.inner.satellite_id; });
  c.getter("direction", [](const W& w) { return wrap(w.inner.direction); });
}

}  // namespace orv
