// The Python class BatchLeastSquares: construction from observations and an a priori
// satellite, the estimation options (most of them starting the fit over from the a priori
// orbit when set), solve() without the interpreter lock, and the fitted satellite with its
// quality figures, residuals, covariance and estimated manoeuvre.
#include "src/estimation/batch_least_squares/batch_least_squares.h"

#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/enums/enums.h"
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

namespace py = pybind11;

// Holds the estimator by value. The borrow flag is what kit::Ref and the mutating bindings use to
// guard access to inner.
struct PyBatchLeastSquares {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  BatchLeastSquares inner;
};

namespace {

// The satellite is copied while a kit::Ref is held on it, so the returned value is independent of
// the Python object.
Satellite satellite_copy(PySatellite* object) {
  kit::Ref<PySatellite> r(*object);
  return r->inner;
}

}  // namespace

void bind_batch_least_squares(pybind11::module_& m) {
  using W = PyBatchLeastSquares;
  kit::Class<W> c(m, "BatchLeastSquares", "BatchLeastSquares(obs, a_priori)");
  // The observations and the a priori satellite are both copied in, so later changes to the Python
  // objects do not reach the estimator.
  c.constructor({"obs", "a_priori"}, 2, [](kit::Args& a) {
    std::vector<Observation> observations = observation_list_arg(a, 0);
    Satellite a_priori = copy_arg<PySatellite>(a, 1);
    return W{{}, BatchLeastSquares(std::move(observations), a_priori)};
  });

  c.method_mut("solve", "solve($self)", {}, 0, [](W& w, kit::Args&) {
    BatchLeastSquares& estimator = w.inner;
    // The fit runs with the interpreter lock released. estimator refers into this wrapper, which
    // method_mut hands over for mutation.
    auto st = kit::without_gil([&] { return estimator.solve(); });
    // A failed status raises RuntimeError carrying its text.
    if (!st) throw kit::runtime_error(st.error());
  });

  c.property<kit::ListOf<PyObservation>>(
      "observations", "obs", [](const W& w) { return observations_to_py(w.inner.observations); },
      [](W& w, const kit::ListOf<PyObservation>& v) {
        w.inner.observations = observation_copies(v);
        // The new list is copied in and the estimator reset, as the other fitting-input setters
        // also do after assigning.
        w.inner.reset();
      });
  // a_priori can only be set; no getter is offered.
  c.setter_only<PySatellite*>("a_priori", [](W& w, PySatellite* v) {
    w.inner.a_priori = satellite_copy(v);
    w.inner.reset();
  });
  c.getter("current_estimate", [](const W& w) { return wrap(w.inner.current_estimate); });
  c.property<PyKeplerianType*>(
      "output_type", "output_keplerian_type",
      [](const W& w) {
        // Each read returns a new KeplerianType wrapper holding the stored variant.
        return PyKeplerianType{{}, w.inner.output_type};
      },
      [](W& w, PyKeplerianType* v) {
        w.inner.output_type = v->value;
        w.inner.reset();
      });
  c.property<bool>(
      "estimate_drag", "use_drag", [](const W& w) { return w.inner.estimate_drag; },
      [](W& w, bool v) {
        w.inner.estimate_drag = v;
        w.inner.reset();
      });
  c.property<bool>(
      "estimate_srp", "use_srp", [](const W& w) { return w.inner.estimate_srp; },
      [](W& w, bool v) {
        w.inner.estimate_srp = v;
        w.inner.reset();
      });
  c.property<bool>(
      "estimate_maneuver", [](const W& w) { return w.inner.estimate_maneuver; },
      [](W& w, bool v) {
        w.inner.estimate_maneuver = v;
        // Turning manoeuvre estimation on also turns drag and SRP estimation off; turning it off
        // leaves those two as they were.
        if (v) {
          w.inner.estimate_drag = false;
          w.inner.estimate_srp = false;
        }
        w.inner.reset();
      });
  c.property<bool>(
      "allow_radial_delta_v", "allow", [](const W& w) { return w.inner.allow_radial_delta_v; },
      [](W& w, bool v) {
        w.inner.allow_radial_delta_v = v;
        // Allowing radial delta-v sets its weight to 0.0, while forbidding it sets 1e12. This
        // setter calls no reset, and neither do the max_iterations or
        // eccentricity_constraint_weight setters.
        w.inner.radial_delta_v_weight = v ? 0.0 : 1e12;
      });
  c.property<unsigned long long>(
      "max_iterations", [](const W& w) { return static_cast<unsigned long long>(w.inner.max_iterations); },
      [](W& w, unsigned long long v) { w.inner.max_iterations = static_cast<std::size_t>(v); });
  // Passing None stores an empty optional.
  c.property<std::optional<double>>(
      "eccentricity_constraint_weight", "weight", [](const W& w) { return w.inner.eccentricity_constraint_weight; },
      [](W& w, std::optional<double> v) { w.inner.eccentricity_constraint_weight = v; });

  c.getter("iteration_count", [](const W& w) { return static_cast<unsigned long long>(w.inner.iteration_count); });
  c.getter("converged", [](const W& w) { return w.inner.converged; });
  c.getter("weighted_rms", [](const W& w) { return w.inner.weighted_rms; });
  c.getter("rms", [](const W& w) { return w.inner.get_rms(); });
  // Each residual pair becomes a 2-tuple of new wrappers. PyList_SET_ITEM places the released
  // reference into the list slot allocated beforehand.
  c.getter("residuals", [](const W& w) -> py::object {
    const auto residuals = w.inner.get_residuals();
    py::list out(residuals.size());
    for (std::size_t i = 0; i < residuals.size(); ++i) {
      py::tuple pair = py::make_tuple(kit::to_py(wrap(residuals[i].first)), kit::to_py(wrap(residuals[i].second)));
      PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), pair.release().ptr());
    }
    return out;
  });
  c.getter("covariance", [](const W& w) -> py::object {
    auto covariance = w.inner.get_covariance();
    // Returns None when the estimator has no covariance.
    if (!covariance) return py::none();
    return kit::to_py(wrap(*covariance));
  });
  c.getter("maneuver_epoch", [](const W& w) -> py::object {
    // Both maneuver_epoch and delta_v give None while their optional is empty.
    if (!w.inner.maneuver_epoch) return py::none();
    return kit::to_py(wrap(*w.inner.maneuver_epoch));
  });
  c.getter("delta_v", [](const W& w) -> py::object {
    if (!w.inner.delta_v) return py::none();
    return kit::to_py(wrap(*w.inner.delta_v));
  });
}

}  // namespace orv
