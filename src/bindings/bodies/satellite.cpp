// The Python class Satellite: identity, elements and force properties, the propagated
// state, the cached ephemeris, stepping and conversion back to a TLE. The reports and
// queries are added by satellite_reports.cpp; the association, residual and RMS queries
// come last.
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/ephemeris_type.h"
#include "src/bindings/elements/tle_type.h"
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/propagation/propagation_types.h"
#include "src/bindings/time/report_args.h"
#include "src/bindings/time/time_types.h"
#include "src/bodies/satellite_queries.h"
#include "src/bodies/satellite_residuals.h"

namespace orv {

namespace py = pybind11;

// Registers Satellite; add_satellite_reports runs after the ephemeris method and before the
// association, residual and RMS queries, so the methods are added to the class in that order.
void bind_satellite(pybind11::module_& m) {
  using W = PySatellite;
  kit::Class<W> c(m, "Satellite", "Satellite()");
  c.constructor({}, 0, [](kit::Args&) { return wrap(Satellite()); });
  c.static_method("from_tle", "from_tle(tle)", {"tle"}, 1,
                  [](kit::Args& a) { return wrap(Satellite(copy_arg<PyTLE>(a, 0))); });

  c.property<std::string>(
      "id", "satellite_id", [](const W& w) { return w.inner.id; },
      [](W& w, std::string v) { w.inner.id = std::move(v); });
  c.property<std::optional<std::string>>(
      "name", [](const W& w) { return w.inner.name; },
      [](W& w, std::optional<std::string> v) { w.inner.name = std::move(v); });
  c.property<int>(
      "norad_id", [](const W& w) { return w.inner.norad_id; }, [](W& w, int v) { w.inner.norad_id = v; });
  // The property is typed as a KeplerianState pointer, but the getter returns None when the
  // satellite has no Keplerian state.
  c.property<PyKeplerianState*>(
      "keplerian_state",
      [](const W& w) -> py::object {
        if (!w.inner.keplerian_state()) return py::none();
        return kit::to_py(wrap(*w.inner.keplerian_state()));
      },
      [](W& w, PyKeplerianState* k) {
        // The new state is copied under a shared borrow of the Python object before it is handed
        // to set_keplerian_state; a rejected state raises ValueError with the returned error text.
        const KeplerianState state = kit::Ref<PyKeplerianState>(*k)->inner;
        auto set = w.inner.set_keplerian_state(state);
        if (!set) throw kit::value_error(set.error());
      });
  c.property<PyForceProperties*>(
      "force_properties", [](const W& w) { return wrap(w.inner.force_properties()); },
      [](W& w, PyForceProperties* f) {
        const ForceProperties properties = kit::Ref<PyForceProperties>(*f)->inner;
        if (auto st = w.inner.set_force_properties(properties); !st) throw kit::value_error(st.error());
      });
  c.getter("periapsis", [](const W& w) { return w.inner.periapsis(); });
  c.getter("apoapsis", [](const W& w) { return w.inner.apoapsis(); });
  // Computed on each read; None whenever get_geodetic_position returns a failed result.
  c.getter("geodetic_position", [](const W& w) -> py::object {
    auto g = get_geodetic_position(w.inner);
    if (!g) return py::none();
    return kit::to_py(wrap(*g));
  });

  // Two outcomes are kept apart: an error result raises ValueError, while a success holding no TLE
  // returns None.
  c.method("to_tle", "to_tle($self)", {}, 0, [](const W& w, kit::Args&) -> py::object {
    auto tle = w.inner.to_tle();
    if (!tle) throw kit::value_error(tle.error());
    if (!*tle) return py::none();
    return kit::to_py(wrap(**tle));
  });
  c.method("get_state_at_epoch", "get_state_at_epoch($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             // Any failed state lookup gives None rather than an exception, whereas step_to_epoch
             // below raises ValueError.
             auto s = w.inner.get_state_at_epoch(copy_arg<PyEpoch>(a, 0));
             if (!s) return py::none();
             return kit::to_py(wrap(*s));
           });
  c.method_mut("step_to_epoch", "step_to_epoch($self, epoch)", {"epoch"}, 1, [](W& w, kit::Args& a) {
    auto st = w.inner.step_to_epoch(copy_arg<PyEpoch>(a, 0));
    if (!st) throw kit::value_error(st.error());
  });
  // Registered as mutating because it works on the satellite's cached ephemeris; start, end and
  // step are read from arguments 0, 1 and 2.
  c.method_mut("get_ephemeris", "get_ephemeris($self, start_epoch, end_epoch, step)",
               {"start_epoch", "end_epoch", "step"}, 3, [](W& w, kit::Args& a) -> py::object {
                 const ReportArgs r(a, {.start = 0, .end = 1, .step = 2});
                 auto e = w.inner.get_ephemeris(r.start, r.end, r.step);
                 // Same three outcomes as to_tle: ValueError on an error result, None on an empty
                 // success, otherwise a new Ephemeris object.
                 if (!e) throw kit::value_error(e.error());
                 if (!*e) return py::none();
                 return kit::to_py(wrap(**e));
               });
  add_satellite_reports(c);

  c.method("get_associations", "get_associations($self, collections)", {"collections"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             const std::vector<ObservationCollection> collections = collection_list_arg(a, 0);
             // get_associations has no error path here; its result is converted straight to
             // Python.
             return associations_to_py(get_associations(w.inner, collections));
           });
  c.method("get_residuals", "get_residuals($self, obs)", {"obs"}, 1, [](const W& w, kit::Args& a) -> py::object {
    const std::vector<Observation> observations = observation_list_arg(a, 0);
    // A failure to compute the residuals raises ValueError before any conversion is done.
    auto residuals = get_residuals(w.inner, observations);
    if (!residuals) throw kit::value_error(residuals.error());
    return residuals_to_py(*residuals);
  });
  c.method("get_rms", "get_rms($self, obs)", {"obs"}, 1, [](const W& w, kit::Args& a) {
    const std::vector<Observation> observations = observation_list_arg(a, 0);
    auto rms = get_rms(w.inner, observations);
    if (!rms) throw kit::value_error(rms.error());
    // The RMS is returned as a plain number.
    return *rms;
  });
}

}  // namespace orv
