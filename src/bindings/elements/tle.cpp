// The Python class TLE: an immutable element set loaded into SGP4.
#include "saal/src/astro.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/tle_type.h"
#include "src/bindings/enums/enums.h"
#include "src/bindings/propagation/propagation_types.h"
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/time/time_types.h"
#include "src/estimation/batch_least_squares/tle_observation.h"

namespace orv {

namespace py = pybind11;

std::vector<TLE> tle_list_arg(kit::Args& a, std::size_t i) { return kit::inner_list<PyTLE>(a, i); }

// The epochs keep the list's order, and an empty list yields an empty vector; the reserve avoids
// reallocating while the values are collected.
std::vector<Epoch> epoch_list_arg(kit::Args& a, std::size_t i) {
  auto objs = a.get<std::vector<PyEpoch*>>(i);
  std::vector<Epoch> out;
  out.reserve(objs.size());
  for (PyEpoch* p : objs) out.push_back(p->inner);
  return out;
}

namespace {

using W = PyTLE;

// Unwraps a Result, turning its error text into kit::value_error; the Result is taken by value so
// its content can be moved out.
template <class T>
T value_or(Result<T> r) {
  if (!r) throw kit::value_error(r.error());
  return std::move(*r);
}

}  // namespace

void bind_tle(pybind11::module_& m) {
  kit::Class<W> c(m, "TLE");
  c.no_constructor();
  // Only the first two lines are required; line_3 reaches TLE::from_lines as an optional, and a
  // parse error is raised through value_or.
  c.static_method("from_lines", "from_lines(line_1, line_2, line_3=None)", {"line_1", "line_2", "line_3"}, 2,
                  [](kit::Args& a) {
                    auto l1 = a.get<std::string>(0);
                    auto l2 = a.get<std::string>(1);
                    auto l3 = a.opt<std::string>(2);
                    return wrap(value_or(TLE::from_lines(l1, l2, l3)));
                  });
  c.static_method(
      "from_elements",
      "from_elements(keplerian_state, norad_id=99999, name=None, classification=None, designator=None, "
      "force_properties=None)",
      {"keplerian_state", "norad_id", "name", "classification", "designator", "force_properties"}, 1,
      [](kit::Args& a) {
        KeplerianState state = a.obj<PyKeplerianState>(0).inner;
        // With no norad_id, 99999 is used, which is the default written in the signature text.
        int norad = a.has(1) ? a.get<int>(1) : 99999;
        auto name = a.opt<std::string>(2);
        // Defaults when the arguments are absent: Unclassified, an empty designator and a
        // default-built ForceProperties.
        Classification cls = Classification::Unclassified;
        if (auto p = a.opt<PyClassification*>(3)) cls = (*p)->value;
        std::string designator = a.opt<std::string>(4).value_or("");
        ForceProperties force;
        if (auto p = a.opt<PyForceProperties*>(5)) force = (*p)->inner;
        // The id is the name when one is given, otherwise built from the number: no name with
        // norad_id 25544 gives "SAT-25544".
        std::string id = name ? *name : "SAT-" + std::to_string(norad);
        // Taken as it is: what the two element lines cannot hold is refused only when lines
        // are written (`lines`).
        return wrap(value_or(TLE::create(id, norad, name, cls, designator, state, force)));
      });
  // Both lists are collected while the lock is held, propagation runs without it, and a failed
  // Result raises before any Python object is made; the rows are then consumed by
  // state_rows_to_py.
  c.static_method("propagate_batch", "propagate_batch(tles, epochs)", {"tles", "epochs"}, 2,
                  [](kit::Args& a) -> py::object {
                    std::vector<TLE> tles = tle_list_arg(a, 0);
                    std::vector<Epoch> epochs = epoch_list_arg(a, 1);
                    auto rows = kit::without_gil([&] { return propagate_batch(tles, epochs); });
                    if (!rows) throw kit::value_error(rows.error());
                    auto out = state_rows_to_py(std::move(*rows));
                    // tles is the local vector of clones; clearing it here, without the lock,
                    // keeps those releases from running with the lock held when the lambda
                    // returns.
                    kit::without_gil([&] { tles.clear(); });  // key releases may take a while
                    return out;
                  });

  c.getter("id", [](const W& w) { return w.inner.id; });
  c.getter("norad_id", [](const W& w) { return w.inner.norad_id; });
  c.getter("name", [](const W& w) -> py::object {
    // A TLE with no name gives None, not an empty string.
    if (!w.inner.name) return py::none();
    return py::str(*w.inner.name);
  });
  c.getter("designator", [](const W& w) { return w.inner.designator; });
  c.getter("classification", [](const W& w) { return PyClassification{{}, w.inner.classification}; });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.keplerian_state.epoch); });
  c.getter("type", [](const W& w) { return PyKeplerianType{{}, w.inner.keplerian_state.keplerian_type}; });
  c.getter("lines", [](const W& w) {
    // An element set may hold a value the lines cannot (it is taken as it is when made):
    // refused with the field named rather than written as text that reads back otherwise.
    if (auto st = w.inner.check_lines(); !st) throw kit::value_error(st.error());
    auto lines = w.inner.get_lines();
    // Reached only after check_lines passed; any remaining failure from get_lines is raised as
    // kit::unwrap_failed with the message in quotes.
    if (!lines) throw kit::unwrap_failed("\"" + lines.error() + "\"");
    // Only the two element lines are returned; the name is not included.
    return py::make_tuple(lines->first, lines->second);
  });
  c.getter("semi_major_axis", [](const W& w) { return w.inner.keplerian_state.elements.semi_major_axis; });
  c.getter("eccentricity", [](const W& w) { return w.inner.keplerian_state.elements.eccentricity; });
  c.getter("inclination", [](const W& w) { return w.inner.keplerian_state.elements.inclination; });
  c.getter("raan", [](const W& w) { return w.inner.keplerian_state.elements.raan; });
  c.getter("argument_of_perigee",
           [](const W& w) { return w.inner.keplerian_state.elements.argument_of_perigee; });
  c.getter("mean_anomaly", [](const W& w) { return w.inner.keplerian_state.elements.mean_anomaly; });
  // Worked out here rather than by a method: a = 7000 and e = 0.01 give apoapsis 7070 and
  // periapsis 6930, in the units of semi_major_axis.
  c.getter("apoapsis", [](const W& w) {
    const auto& el = w.inner.keplerian_state.elements;
    return el.semi_major_axis * (el.eccentricity + 1.0);
  });
  c.getter("periapsis", [](const W& w) {
    const auto& el = w.inner.keplerian_state.elements;
    return el.semi_major_axis * (1.0 - el.eccentricity);
  });
  // Mean motion comes from the semi-major axis; only a MeanKozaiGP element set goes on through
  // brouwer_to_kozai using e and i, and every other type returns the first value unchanged.
  c.getter("mean_motion", [](const W& w) {
    const auto& el = w.inner.keplerian_state.elements;
    double n = saal::astro::sma_to_mean_motion(el.semi_major_axis);
    if (w.inner.keplerian_state.keplerian_type == KeplerianType::MeanKozaiGP)
      n = saal::astro::brouwer_to_kozai(el.eccentricity, el.inclination, n);
    return n;
  });
  // The three drag and radiation values come from ForceProperties methods, while the two
  // mean-motion derivatives are stored fields read directly.
  c.getter("b_star", [](const W& w) { return w.inner.force_properties.b_star(); });
  c.getter("b_term", [](const W& w) { return w.inner.force_properties.drag_term(); });
  c.getter("agom", [](const W& w) { return w.inner.force_properties.srp_term(); });
  c.getter("mean_motion_dot", [](const W& w) { return w.inner.force_properties.mean_motion_dot; });
  c.getter("mean_motion_dot_dot", [](const W& w) { return w.inner.force_properties.mean_motion_dot_dot; });
  // Converts the held Keplerian state at the TLE's own epoch; no propagation is done.
  c.getter("cartesian_state", [](const W& w) { return wrap(w.inner.keplerian_state.to_cartesian()); });

  c.method("get_state_at_epoch", "get_state_at_epoch($self, epoch)", {"epoch"}, 1, [](const W& w, kit::Args& a) {
    Epoch e = a.obj<PyEpoch>(0).inner;
    return wrap(value_or(w.inner.get_cartesian_state_at_epoch(e)));
  });
  c.method("get_keplerian_state_at_epoch", "get_keplerian_state_at_epoch($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) {
             Epoch e = a.obj<PyEpoch>(0).inner;
             // The Python name differs from the C++ call: it returns the mean Keplerian state from
             // get_mean_state_at_epoch.
             return wrap(value_or(w.inner.get_mean_state_at_epoch(e)));
           });
  c.method("get_observation_at_epoch", "get_observation_at_epoch($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) {
             Epoch e = a.obj<PyEpoch>(0).inner;
             // Uses the free function get_observation_at_epoch with this TLE; as with the other
             // two methods, an error Result is raised through value_or.
             return wrap(value_or(get_observation_at_epoch(w.inner, e)));
           });
  c.method("propagate_to_epochs", "propagate_to_epochs($self, epochs)", {"epochs"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             std::vector<Epoch> epochs = epoch_list_arg(a, 0);
             // Propagation runs without the lock; the states are then built by states_to_py, which
             // treats them as a single row of state_rows_to_py.
             auto states = kit::without_gil([&] { return w.inner.propagate_to_epochs(epochs); });
             if (!states) throw kit::value_error(states.error());
             return states_to_py(std::move(*states));
           });
}

}  // namespace orv
