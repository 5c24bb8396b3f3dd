// The report and query methods of the Python class Satellite. The manoeuvre, proximity and
// access reports run without the interpreter lock; the satellites they borrowed stay
// borrowed meanwhile (exclusively: another call on them fails at once). Every other method
// holds the lock.
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/events/event_types.h"
#include "src/bindings/time/report_args.h"
#include "src/bindings/time/time_types.h"
#include "src/bodies/satellite_queries.h"
#include "src/bodies/satellite_reports.h"

namespace orv {

namespace py = pybind11;

namespace {

using W = PySatellite;

// An optional record as a new Python object or None; an error text raises ValueError.
template <class T>
py::object report_to_py(Result<std::optional<T>> r) {
  // The error check comes first because a failed result holds no optional to dereference; only
  // then is an empty success mapped to None.
  if (!r) throw kit::value_error(r.error());
  if (!*r) return py::none();
  return kit::to_py(wrap(std::move(**r)));
}

}  // namespace

// Adds the report and query methods to the Satellite class object passed in; bind_satellite calls
// it partway through its own method list.
void add_satellite_reports(kit::Class<PySatellite>& c) {
  // Read-only method: it runs with the lock held and only reads self.
  c.method("get_plot_data", "get_plot_data($self, start, end, step)", {"start", "end", "step"}, 3,
           [](const W& w, kit::Args& a) {
             const ReportArgs r(a, {.start = 0, .end = 1, .step = 2});
             return report_to_py(get_plot_data(w.inner, r.start, r.end, r.step));
           });
  c.method_mut("get_close_approach", "get_close_approach($self, other, start_epoch, end_epoch, distance_threshold)",
               {"other", "start_epoch", "end_epoch", "distance_threshold"}, 4, [](W& w, kit::Args& a) {
                 // The other satellite is borrowed exclusively until the lambda returns, because
                 // the search is given its inner value as a mutable Satellite.
                 kit::RefMut<W> other(a.obj<W>(0));
                 // start and end come from arguments 1 and 2 and the distance threshold from 3;
                 // that threshold is dereferenced here, while the maneuver report passes its
                 // velocity threshold through unchanged.
                 const ReportArgs r(a, {.start = 1, .end = 2, .distance_threshold = 3});
                 // This search runs with the interpreter lock held, unlike the proximity, maneuver
                 // and access reports.
                 return report_to_py(get_close_approach(w.inner, other->inner, r.start, r.end, *r.distance_threshold));
               });
  c.method_mut("get_proximity_report",
               "get_proximity_report($self, other, start_epoch, end_epoch, distance_threshold)",
               {"other", "start_epoch", "end_epoch", "distance_threshold"}, 4, [](W& w, kit::Args& a) {
                 kit::RefMut<W> other(a.obj<W>(0));
                 const ReportArgs r(a, {.start = 1, .end = 2, .distance_threshold = 3});
                 // The inner reference is taken while the lock is still held; the RefMut guard
                 // outlives the unlocked call, so the other satellite stays borrowed for the whole
                 // search.
                 Satellite& other_sat = other->inner;
                 return report_to_py(kit::without_gil(
                     [&] { return get_proximity_report(w.inner, other_sat, r.start, r.end, *r.distance_threshold); }));
               });
  c.method_mut("get_maneuver_event",
               "get_maneuver_event($self, future_sat, start, end, distance_threshold, velocity_threshold)",
               {"future_sat", "start", "end", "distance_threshold", "velocity_threshold"}, 5,
               [](W& w, kit::Args& a) {
                 kit::RefMut<W> future(a.obj<W>(0));
                 const ReportArgs r(a, {.start = 1, .end = 2, .distance_threshold = 3, .velocity_threshold = 4});
                 // The future satellite is handled like other in the proximity report: exclusive
                 // borrow first, plain reference into the unlocked lambda.
                 Satellite& future_sat = future->inner;
                 return report_to_py(kit::without_gil([&] {
                   return get_maneuver_event(w.inner, future_sat, r.start, r.end, *r.distance_threshold,
                                             r.velocity_threshold);
                 }));
               });
  c.method_mut("get_observatory_access_report",
               "get_observatory_access_report($self, observatories, start, end, min_el, min_duration)",
               {"observatories", "start", "end", "min_el", "min_duration"}, 5, [](W& w, kit::Args& a) {
                 // The observatories are copied into a C++ vector before the lock is released, so
                 // the search reads no Python list.
                 const std::vector<Observatory> observatories = observatory_list_arg(a, 0);
                 // min_el is read as the angle threshold from argument 3 and min_duration from
                 // argument 4.
                 const ReportArgs r(a, {.start = 1, .end = 2, .angle_threshold = 3, .min_duration = 4});
                 return report_to_py(kit::without_gil([&] {
                   return get_observatory_access_report(w.inner, observatories, r.start, r.end, r.angle_threshold,
                                                        r.min_duration);
                 }));
               });
  c.method("get_relative_state_at_epoch", "get_relative_state_at_epoch($self, origin, epoch)", {"origin", "epoch"},
           2, [](const W& w, kit::Args& a) -> py::object {
             // Shared borrow only: the relative state is read-only, and a failed computation
             // returns None instead of raising.
             kit::Ref<W> origin(a.obj<W>(0));
             auto rel = w.inner.get_relative_state_at_epoch(origin->inner, copy_arg<PyEpoch>(a, 1));
             if (!rel) return py::none();
             return kit::to_py(wrap(*rel));
           });
  c.method("get_body_angles_at_epoch", "get_body_angles_at_epoch($self, other, epoch)", {"other", "epoch"}, 2,
           [](const W& w, kit::Args& a) -> py::object {
             kit::Ref<W> other(a.obj<W>(0));
             // None when no angles can be computed for that epoch.
             auto angles = get_body_angles_at_epoch(w.inner, other->inner, copy_arg<PyEpoch>(a, 1));
             if (!angles) return py::none();
             return kit::to_py(wrap(*angles));
           });
}

}  // namespace orv
