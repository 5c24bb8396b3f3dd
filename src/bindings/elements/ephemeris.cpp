// The Python class Ephemeris: a one-state ephemeris from Python, or a shared handle from
// the bodies; state lookup and the close-approach and horizon-access searches. The
// searches run with the interpreter lock held.
#include "src/bindings/elements/ephemeris_type.h"

#include "src/bindings/elements/element_types.h"
#include "src/bindings/events/event_types.h"
#include "src/bindings/time/report_args.h"
#include "src/bindings/time/time_types.h"
#include "src/events/close_approach_search.h"
#include "src/events/horizon_access_search.h"

namespace orv {

namespace py = pybind11;

void bind_ephemeris(pybind11::module_& m) {
  using W = PyEphemeris;
  kit::Class<W> c(m, "Ephemeris", "Ephemeris(satellite_id, norad_id, state)");
  c.constructor({"satellite_id", "norad_id", "state"}, 3, [](kit::Args& a) {
    std::string id = a.get<std::string>(0);
    // The NORAD id may be None and is passed on as an empty optional.
    std::optional<int> norad = a.get<std::optional<int>>(1);
    CartesianState state = copy_arg<PyCartesianState>(a, 2);
    // create checks its inputs; a rejected id or state raises ValueError and no object is made.
    auto e = Ephemeris::create(std::move(id), norad, state);
    if (!e) throw kit::value_error(e.error());
    return wrap(*e);
  });
  // The state count is narrowed to a 32-bit integer before it reaches Python.
  c.getter("number_of_states",
           [](const W& w) { return static_cast<std::int32_t>(w.inner.get_number_of_states()); });
  c.method("get_satellite_id", "get_satellite_id($self)", {}, 0,
           [](const W& w, kit::Args&) { return w.inner.satellite_id(); });
  c.method("get_norad_id", "get_norad_id($self)", {}, 0, [](const W& w, kit::Args&) { return w.inner.norad_id(); });
  c.method("get_state_at_epoch", "get_state_at_epoch($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             const Epoch epoch = copy_arg<PyEpoch>(a, 0);
             auto s = w.inner.get_state_at_epoch(epoch);
             if (!s) return py::none();
             return kit::to_py(wrap(*s));
           });
  // The other ephemeris is held under a shared borrow, and the search runs with the interpreter
  // lock held.
  c.method("get_close_approach", "get_close_approach($self, other, distance_threshold)",
           {"other", "distance_threshold"}, 2, [](const W& w, kit::Args& a) -> py::object {
             kit::Ref<W> other(a.obj<W>(0));
             const ReportArgs r(a, {.distance_threshold = 1});
             // Three outcomes: ValueError on an error result, None when no approach is found,
             // otherwise a new record.
             auto ca = get_close_approach(w.inner, other->inner, *r.distance_threshold);
             if (!ca) throw kit::value_error(ca.error());
             if (!*ca) return py::none();
             return kit::to_py(wrap(**ca));
           });
  c.method("get_horizon_accesses", "get_horizon_accesses($self, sensor, min_el, min_duration)",
           {"sensor", "min_el", "min_duration"}, 3, [](const W& w, kit::Args& a) -> py::object {
             // The sensor argument is an Ephemeris, not a Sensor object, borrowed shared for the
             // search.
             kit::Ref<W> sensor(a.obj<W>(0));
             // min_el is read as the angle threshold from argument 1 and min_duration from
             // argument 2.
             const ReportArgs r(a, {.angle_threshold = 1, .min_duration = 2});
             auto found = get_horizon_accesses(w.inner, sensor->inner, r.angle_threshold, r.min_duration);
             if (!found) throw kit::value_error(found.error());
             if (!*found) return py::none();
             // The found accesses are returned as a Python list of records; an empty success gives
             // None instead.
             return records_to_list(**found);
           });
}

}  // namespace orv
