// The Python class Constellation: satellites keyed by strings, with the mapping protocol,
// states and ephemerides of every member, and the constellation-wide screening reports.
// Satellites go in and come out as copies. The batch state and ephemeris methods and the
// reports run without the interpreter lock; the objects they borrowed stay borrowed
// meanwhile, so a conflicting call from another thread fails at once.
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/catalogs/catalog_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/ephemeris_type.h"
#include "src/bindings/elements/tle_type.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/events/cross_tag_types.h"
#include "src/bindings/events/event_types.h"
#include "src/bindings/propagation/propagation_types.h"
#include "src/bindings/time/report_args.h"
#include "src/bindings/time/time_types.h"
#include "src/bodies/constellation_cross_tags.h"
#include "src/bodies/constellation_ephemerides.h"
#include "src/bodies/constellation_reports.h"
#include "src/bodies/constellation_states.h"

namespace orv {

namespace py = pybind11;

namespace {

using W = PyConstellation;

// A value or None.
template <class T>
py::object optional_to_py(const std::optional<T>& v) {
  // A present value is copied into a fresh wrapper with an unborrowed flag, so the Python object
  // shares no state with the source.
  if (!v) return py::none();
  return kit::to_py(wrap(*v));
}

template <class T>
py::dict keyed_to_dict(const Keyed<T>& rows) {
  py::dict out;
  // Keys become Python strings and each value is wrapped as a copy; if a key repeats, the later
  // value replaces the earlier.
  for (const auto& [key, value] : rows) out[py::str(key)] = kit::to_py(wrap(value));
  return out;
}

template <class T>
py::dict keyed_optional_to_dict(const Keyed<std::optional<T>>& rows) {
  py::dict out;
  for (const auto& [key, value] : rows) out[py::str(key)] = optional_to_py(value);
  return out;
}

// Builds one list per key, with None where a state is absent.
py::dict keyed_rows_to_dict(const Keyed<std::vector<std::optional<CartesianState>>>& rows) {
  py::dict out;
  for (const auto& [key, states] : rows) {
    // The list is created at its final size with empty slots, and PyList_SET_ITEM takes over the
    // reference that release() hands it, so every slot must be filled before the list is used.
    py::list row(states.size());
    for (std::size_t i = 0; i < states.size(); ++i)
      PyList_SET_ITEM(row.ptr(), static_cast<Py_ssize_t>(i), optional_to_py(states[i]).release().ptr());
    out[py::str(key)] = row;
  }
  return out;
}

// The value of a result, or ValueError with its text.
template <class T>
T value_or_raise(Result<T> r) {
  // The Result is taken by value so the success value can be moved out rather than copied.
  if (!r) throw kit::value_error(r.error());
  return std::move(*r);
}

// Refuses a `backend` argument that is neither absent, None nor a PropagationBackend; its
// value does not change the work.
void check_backend(kit::Args& a, std::size_t i) { (void)a.opt<PyPropagationBackend*>(i); }

void add_mapping(kit::Class<W>& c) {
  // Each slot holds a shared borrow of the constellation only while it reads the members.
  c.slot("__len__", [](py::handle self) {
    kit::Ref<W> r(self.cast<W&>());
    return r->inner.count();
  });
  c.slot("__getitem__", [](py::handle self, py::handle key) {
    // The key is converted before the borrow is taken, so a non-string key fails with a message
    // naming satellite_id without touching the flag.
    const std::string k = kit::From<std::string>::convert(key, "satellite_id");
    kit::Ref<W> r(self.cast<W&>());
    auto satellite = r->inner.get(k);
    // A missing key raises KeyError, unlike get, which returns None.
    if (!satellite) throw kit::key_error("Invalid key: " + k);
    return kit::to_py(wrap(std::move(*satellite)));
  });
  c.slot("__setitem__", [](py::handle self, py::handle key, py::handle value) {
    std::string k = kit::From<std::string>::convert(key, "satellite_id");
    PySatellite* sat = kit::From<PySatellite*>::convert(value, "state");
    // The Ref temporary ends with this statement, so the satellite is released before the
    // constellation is borrowed mutably; the constellation keeps its own copy.
    Satellite copy = kit::Ref<PySatellite>(*sat)->inner;
    kit::RefMut<W> r(self.cast<W&>());
    r->inner.add(std::move(k), std::move(copy));
  });
  // Subscript deletion always raises NotImplementedError; remove is the way to drop a member.
  c.slot("__delitem__", [](py::handle, py::handle) {
    throw kit::PyError(PyExc_NotImplementedError, "can't delete item");
  });
  c.slot("__contains__", [](py::handle self, py::handle key) {
    // A non-string key raises during conversion rather than giving False.
    const std::string k = kit::From<std::string>::convert(key, "key");
    kit::Ref<W> r(self.cast<W&>());
    return r->inner.contains(k);
  });
  c.slot("__iter__", [](py::handle self) {
    kit::Ref<W> r(self.cast<W&>());
    py::list keys;
    // The keys are copied into a list under the borrow, so the iterator walks that snapshot and
    // later changes to the constellation do not affect it.
    for (const auto& key : r->inner.keys()) keys.append(py::str(key));
    return py::iter(keys);
  });
}

void add_membership(kit::Class<W>& c) {
  // Assigning None clears the name.
  c.property<std::optional<std::string>>(
      "name", [](const W& w) { return w.inner.name; },
      [](W& w, std::optional<std::string> v) { w.inner.name = std::move(v); });
  c.getter("count", [](const W& w) { return w.inner.count(); });
  c.method_mut("add", "add($self, satellite_id, sat)", {"satellite_id", "sat"}, 2, [](W& w, kit::Args& a) {
    std::string key = a.get<std::string>(0);
    // The satellite is copied under a shared borrow that ends with the statement, so later changes
    // to sat do not reach the member.
    Satellite copy = kit::Ref<PySatellite>(a.obj<PySatellite>(1))->inner;
    w.inner.add(std::move(key), std::move(copy));
  });
  c.method("get", "get($self, satellite_id)", {"satellite_id"}, 1, [](const W& w, kit::Args& a) {
    // Returns None for a missing key.
    return optional_to_py(w.inner.get(a.get<std::string>(0)));
  });
  c.method_mut("remove", "remove($self, satellite_id)", {"satellite_id"}, 1,
               [](W& w, kit::Args& a) { w.inner.remove(a.get<std::string>(0)); });
  c.method_mut("clear", "clear($self)", {}, 0, [](W& w, kit::Args&) { w.inner.clear(); });
  c.method("keys", "keys($self)", {}, 0, [](const W& w, kit::Args&) {
    py::list out;
    // Each call builds a new list of the keys.
    for (const auto& key : w.inner.keys()) out.append(py::str(key));
    return out;
  });
  // Changes the constellation in place and returns the wrapped result of step_to_epoch.
  c.method_mut("step_to_epoch", "step_to_epoch($self, epoch)", {"epoch"}, 1,
               [](W& w, kit::Args& a) { return wrap(w.inner.step_to_epoch(copy_arg<PyEpoch>(a, 0))); });
}

// The span and step of a grid call: start, end, step.
constexpr ReportArgIndices kGrid{.start = 0, .end = 1, .step = 2};

void add_states(kit::Class<W>& c) {
  // Runs with the interpreter lock held, unlike the batch calls below; a failed result raises
  // ValueError.
  c.method("get_plot_data", "get_plot_data($self, start, end, step)", {"start", "end", "step"}, 3,
           [](const W& w, kit::Args& a) {
             const ReportArgs r(a, kGrid);
             return keyed_to_dict(value_or_raise(get_plot_data(w.inner, r.start, r.end, r.step)));
           });
  c.method("get_states_at_epoch", "get_states_at_epoch($self, epoch)", {"epoch"}, 1, [](const W& w, kit::Args& a) {
    // There is no failure path here: a member without a state at the epoch maps to None.
    return keyed_optional_to_dict(get_states_at_epoch(w.inner, copy_arg<PyEpoch>(a, 0)));
  });
  c.method("get_states_at_epochs", "get_states_at_epochs($self, epochs, backend=None)", {"epochs", "backend"}, 1,
           [](const W& w, kit::Args& a) {
             // The epochs are converted while the lock is still held, since reading Python objects
             // needs it; the unlocked work then sees only this C++ vector.
             const std::vector<Epoch> epochs = epoch_list_arg(a, 0);
             // The backend is checked after the epochs, so a bad epochs argument is reported
             // first.
             check_backend(a, 1);
             auto rows = kit::without_gil([&] { return get_states_at_epochs(w.inner, epochs); });
             return keyed_rows_to_dict(rows);
           });
  c.method("get_batch_ephemeris", "get_batch_ephemeris($self, start, end, step, backend=None)",
           {"start", "end", "step", "backend"}, 3, [](const W& w, kit::Args& a) {
             // Here the backend is checked before the span, so a bad backend is reported ahead of
             // a bad start, end or step.
             check_backend(a, 3);
             const ReportArgs r(a, kGrid);
             auto rows = kit::without_gil([&] { return get_batch_ephemeris(w.inner, r.start, r.end, r.step); });
             return keyed_rows_to_dict(value_or_raise(std::move(rows)));
           });
  c.method_mut("cache_ephemeris", "cache_ephemeris($self, start, end, step)", {"start", "end", "step"}, 3,
               [](W& w, kit::Args& a) {
                 const ReportArgs r(a, kGrid);
                 // Fills the constellation's cache for the span and returns None; a failure raises
                 // ValueError.
                 auto done = kit::without_gil([&] { return cache_ephemeris(w.inner, r.start, r.end, r.step); });
                 if (!done) throw kit::value_error(done.error());
               });
  c.method_mut("get_ephemeris", "get_ephemeris($self, start_epoch, end_epoch, step_size)",
               {"start_epoch", "end_epoch", "step_size"}, 3, [](W& w, kit::Args& a) {
                 const ReportArgs r(a, kGrid);
                 // Each key maps to its ephemeris or None; a failed span raises ValueError.
                 auto rows = kit::without_gil([&] { return get_ephemeris(w.inner, r.start, r.end, r.step); });
                 return keyed_optional_to_dict(value_or_raise(std::move(rows)));
               });
}

void add_reports(kit::Class<W>& c) {
  c.method_mut("get_ca_report_vs_one", "get_ca_report_vs_one($self, sat, start, end, distance_threshold)",
               {"sat", "start", "end", "distance_threshold"}, 4, [](W& w, kit::Args& a) {
                 // The target satellite is borrowed mutably for the whole report, including the
                 // unlocked part, because the report receives it by non-const reference.
                 kit::RefMut<PySatellite> sat(a.obj<PySatellite>(0));
                 // The span and threshold positions shift by one because the satellite comes
                 // first.
                 const ReportArgs r(a, {.start = 1, .end = 2, .distance_threshold = 3});
                 Satellite& target = sat->inner;
                 return wrap(value_or_raise(kit::without_gil([&] {
                   return get_ca_report_vs_one(w.inner, target, r.start, r.end, *r.distance_threshold);
                 })));
               });
  c.method_mut("get_ca_report_vs_many", "get_ca_report_vs_many($self, start, end, distance_threshold)",
               {"start", "end", "distance_threshold"}, 3, [](W& w, kit::Args& a) {
                 // Screens the members against each other, with the span and threshold at
                 // positions 0..2.
                 const ReportArgs r(a, {.start = 0, .end = 1, .distance_threshold = 2});
                 return wrap(value_or_raise(kit::without_gil(
                     [&] { return get_ca_report_vs_many(w.inner, r.start, r.end, *r.distance_threshold); })));
               });
  c.method_mut("get_proximity_report_vs_one",
               "get_proximity_report_vs_one($self, sat, start, end, distance_threshold)",
               {"sat", "start", "end", "distance_threshold"}, 4, [](W& w, kit::Args& a) {
                 kit::RefMut<PySatellite> sat(a.obj<PySatellite>(0));
                 const ReportArgs r(a, {.start = 1, .end = 2, .distance_threshold = 3});
                 Satellite& target = sat->inner;
                 return wrap(value_or_raise(kit::without_gil([&] {
                   return get_proximity_report_vs_one(w.inner, target, r.start, r.end, *r.distance_threshold);
                 })));
               });
  c.method_mut("get_proximity_report_vs_many",
               "get_proximity_report_vs_many($self, start, end, distance_threshold)",
               {"start", "end", "distance_threshold"}, 3, [](W& w, kit::Args& a) {
                 const ReportArgs r(a, {.start = 0, .end = 1, .distance_threshold = 2});
                 // The argument positions match those of get_ca_report_vs_many.
                 return wrap(value_or_raise(kit::without_gil(
                     [&] { return get_proximity_report_vs_many(w.inner, r.start, r.end, *r.distance_threshold); })));
               });
  c.method_mut("get_horizon_access_report",
               "get_horizon_access_report($self, site, start, end, min_el, min_duration)",
               {"site", "start", "end", "min_el", "min_duration"}, 5, [](W& w, kit::Args& a) {
                 // The site is only read, so a shared borrow is enough and other readers of it are
                 // not blocked.
                 kit::Ref<PyObservatory> site(a.obj<PyObservatory>(0));
                 // min_el fills the angle-threshold slot; it and min_duration pass on as
                 // ReportArgs holds them.
                 const ReportArgs r(a, {.start = 1, .end = 2, .angle_threshold = 3, .min_duration = 4});
                 const Observatory& observatory = site->inner;
                 return wrap(value_or_raise(kit::without_gil([&] {
                   return get_horizon_access_report(w.inner, observatory, r.start, r.end, r.angle_threshold,
                                                    r.min_duration);
                 })));
               });
  c.method_mut("get_maneuver_events",
               "get_maneuver_events($self, future_sats, start, end, distance_threshold, velocity_threshold)",
               {"future_sats", "start", "end", "distance_threshold", "velocity_threshold"}, 5,
               [](W& w, kit::Args& a) {
                 // future_sats is a second Constellation, borrowed mutably for the whole report
                 // alongside this one.
                 kit::RefMut<W> future(a.obj<W>(0));
                 const ReportArgs r(a, {.start = 1, .end = 2, .distance_threshold = 3, .velocity_threshold = 4});
                 Constellation& later = future->inner;
                 return wrap(value_or_raise(kit::without_gil([&] {
                   return get_maneuver_events(w.inner, later, r.start, r.end, *r.distance_threshold,
                                              r.velocity_threshold);
                 })));
               });
  // Cross-tag detection: a span the proximity report refuses is refused with its text;
  // None thresholds select 10 km and 0.75; the confidence threshold is taken as given.
  c.method_mut("detect_cross_tags",
               "detect_cross_tags($self, uct, observations, start, end, proximity_threshold, confidence_threshold)",
               {"uct", "observations", "start", "end", "proximity_threshold", "confidence_threshold"}, 6,
               [](W& w, kit::Args& a) {
                 kit::RefMut<PySatellite> uct(a.obj<PySatellite>(0));
                 // The observations are copied into a vector before the lock is released.
                 const std::vector<Observation> observations = observation_list_arg(a, 1);
                 // The confidence is read straight from position 5 as an optional, apart from
                 // ReportArgs.
                 const std::optional<double> confidence = a.get<std::optional<double>>(5);
                 const ReportArgs r(
                     a, {.start = 2, .end = 3, .distance_threshold = 4, .distance_threshold_or_none = true});
                 Satellite& track = uct->inner;
                 return wrap(value_or_raise(kit::without_gil([&] {
                   // The distance threshold is passed as an optional, so None reaches
                   // detect_cross_tags.
                   return detect_cross_tags(w.inner, track, observations, r.start, r.end, r.distance_threshold,
                                            confidence);
                 })));
               });
  // One association report per collection, in the given order.
  c.method("get_association_reports", "get_association_reports($self, collections)", {"collections"}, 1,
           [](const W& w, kit::Args& a) {
             // The collections are copied under the lock; the reports are built without it, then
             // wrapped one by one into a list of the same length.
             const std::vector<ObservationCollection> collections = collection_list_arg(a, 0);
             auto reports = kit::without_gil([&] { return get_association_reports(w.inner, collections); });
             py::list out(reports.size());
             for (std::size_t i = 0; i < reports.size(); ++i)
               PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i),
                               kit::to_py(wrap(std::move(reports[i]))).release().ptr());
             return out;
           });
}

}  // namespace

void bind_constellation(pybind11::module_& m) {
  kit::Class<W> c(m, "Constellation", "Constellation()");
  // The constructor takes no arguments and starts an empty constellation.
  c.constructor({}, 0, [](kit::Args&) { return W{}; });
  c.static_method("from_tle_catalog", "from_tle_catalog(catalog)", {"catalog"}, 1, [](kit::Args& a) {
    // The catalog is read under a shared borrow while the constellation is built; the result
    // starts with a fresh borrow flag.
    kit::Ref<PyTLECatalog> catalog(a.obj<PyTLECatalog>(0));
    return W{{}, constellation_from_tle_catalog(catalog->inner)};
  });
  // Always returns False.
  c.static_method("is_gpu_available", "is_gpu_available()", {}, 0, [](kit::Args&) { return false; });
  // The four groups register their methods on the same class object.
  add_mapping(c);
  add_membership(c);
  add_states(c);
  add_reports(c);
}

}  // namespace orv
