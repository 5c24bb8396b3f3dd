// The Python classes of reports: the parameters of one run and the events found. The list
// attributes return new lists of new objects; the settable ones replace the whole list with
// copies of the given records.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/enums/enums.h"
#include "src/bindings/events/event_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

void bind_close_approach_report(pybind11::module_& m) {
  using W = PyCloseApproachReport;
  kit::Class<W> c(m, "CloseApproachReport", "CloseApproachReport(start, end, distance_threshold)");
  // Three required parameters; start and end are copied out of their Epoch objects before the
  // report is built.
  c.constructor({"start", "end", "distance_threshold"}, 3, [](kit::Args& a) {
    // Converting start and end into locals first fixes the order of conversion, since C++ leaves
    // the evaluation order of call arguments unspecified; a bad start is thus reported before a
    // bad end or threshold.
    const Epoch start = copy_arg<PyEpoch>(a, 0);
    const Epoch end = copy_arg<PyEpoch>(a, 1);
    return wrap(CloseApproachReport(start, end, a.get<double>(2)));
  });
  c.getter("start", [](const W& w) { return wrap(w.inner.start); });
  c.getter("end", [](const W& w) { return wrap(w.inner.end); });
  c.getter("distance_threshold", [](const W& w) { return w.inner.distance_threshold; });
  // The getter builds a new list of copies, so appending to it changes nothing; the setter
  // replaces the whole vector with copies of the given records, each read under a shared borrow,
  // and an empty list clears it.
  c.property<std::vector<PyCloseApproach*>>(
      "close_approaches", [](const W& w) { return records_to_list(w.inner.close_approaches); },
      [](W& w, std::vector<PyCloseApproach*> v) { w.inner.close_approaches = records_from(v); });
}

void bind_proximity_report(pybind11::module_& m) {
  using W = PyProximityReport;
  kit::Class<W> c(m, "ProximityReport", "ProximityReport(start, end, distance_threshold)");
  c.constructor({"start", "end", "distance_threshold"}, 3, [](kit::Args& a) {
    const Epoch start = copy_arg<PyEpoch>(a, 0);
    const Epoch end = copy_arg<PyEpoch>(a, 1);
    return wrap(ProximityReport(start, end, a.get<double>(2)));
  });
  c.getter("start", [](const W& w) { return wrap(w.inner.start); });
  c.getter("end", [](const W& w) { return wrap(w.inner.end); });
  c.getter("distance_threshold", [](const W& w) { return w.inner.distance_threshold; });
  // events works as close_approaches does: a read gives new copies, and assignment replaces the
  // whole list.
  c.property<std::vector<PyProximityEvent*>>(
      "events", [](const W& w) { return records_to_list(w.inner.events); },
      [](W& w, std::vector<PyProximityEvent*> v) { w.inner.events = records_from(v); });
}

void bind_maneuver_report(pybind11::module_& m) {
  using W = PyManeuverReport;
  kit::Class<W> c(m, "ManeuverReport", "ManeuverReport(start, end, distance_threshold, velocity_threshold)");
  c.constructor({"start", "end", "distance_threshold", "velocity_threshold"}, 4, [](kit::Args& a) {
    const Epoch start = copy_arg<PyEpoch>(a, 0);
    const Epoch end = copy_arg<PyEpoch>(a, 1);
    // distance is read into a local for the same reason as start and end, so the distance
    // threshold is converted before the velocity threshold.
    const double distance = a.get<double>(2);
    return wrap(ManeuverReport(start, end, distance, a.get<double>(3)));
  });
  c.getter("start", [](const W& w) { return wrap(w.inner.start); });
  c.getter("end", [](const W& w) { return wrap(w.inner.end); });
  c.getter("distance_threshold", [](const W& w) { return w.inner.distance_threshold; });
  c.getter("velocity_threshold", [](const W& w) { return w.inner.velocity_threshold; });
  // maneuvers is replaced as a whole on assignment, like the lists of the other two reports.
  c.property<std::vector<PyManeuverEvent*>>(
      "maneuvers", [](const W& w) { return records_to_list(w.inner.maneuvers); },
      [](W& w, std::vector<PyManeuverEvent*> v) { w.inner.maneuvers = records_from(v); });
}

void bind_horizon_access_report(pybind11::module_& m) {
  using W = PyHorizonAccessReport;
  // No constructor and no setters: accesses is read-only here, unlike the list attributes of the
  // reports above.
  kit::Class<W> c(m, "HorizonAccessReport");
  c.no_constructor();
  c.getter("start", [](const W& w) { return wrap(w.inner.start); });
  c.getter("end", [](const W& w) { return wrap(w.inner.end); });
  c.getter("elevation_threshold", [](const W& w) { return w.inner.elevation_threshold; });
  // duration_threshold is wrapped like the epochs, while elevation_threshold is returned as a
  // plain number.
  c.getter("duration_threshold", [](const W& w) { return wrap(w.inner.duration_threshold); });
  c.getter("accesses", [](const W& w) { return records_to_list(w.inner.accesses); });
}

void bind_field_of_view_report(pybind11::module_& m) {
  using W = PyFieldOfViewReport;
  kit::Class<W> c(m, "FieldOfViewReport",
                  "FieldOfViewReport(epoch, sensor_position, sensor_direction, fov_angle, reference_frame)");
  c.constructor({"epoch", "sensor_position", "sensor_direction", "fov_angle", "reference_frame"}, 5,
                [](kit::Args& a) {
                  const Epoch epoch = copy_arg<PyEpoch>(a, 0);
                  const CartesianVector position = copy_arg<PyCartesianVector>(a, 1);
                  const TopocentricElements direction = copy_arg<PyTopocentricElements>(a, 2);
                  const double angle = a.get<double>(3);
                  // The frame object is taken through Args::obj, without a borrow, and its value
                  // is copied; reference-frame wrappers hold a `value` member rather than `inner`.
                  const ReferenceFrame frame = a.obj<PyReferenceFrame>(4).value;
                  return wrap(FieldOfViewReport(epoch, position, direction, angle, frame));
                });
  // FieldOfViewReport exposes its parameters through accessor methods, not public fields; only
  // candidates is read as a field.
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch()); });
  c.getter("sensor_position", [](const W& w) { return wrap(w.inner.sensor_position()); });
  c.getter("sensor_direction", [](const W& w) { return wrap(w.inner.sensor_direction()); });
  c.getter("fov_angle", [](const W& w) { return w.inner.fov_angle(); });
  // Each read builds a new ReferenceFrame wrapper holding a fresh, unborrowed flag and the stored
  // frame.
  c.getter("reference_frame", [](const W& w) { return PyReferenceFrame{{}, w.inner.reference_frame()}; });
  c.getter("candidates", [](const W& w) { return records_to_list(w.inner.candidates); });
}

}  // namespace orv
