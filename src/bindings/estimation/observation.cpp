// The Python class Observation: construction from a sensor, an epoch, the measured
// topocentric elements and the observer's TEME position; the observation id, epoch, a copy
// of its sensor and the measured values (right ascension and declination read-write, the
// direction following them; range and range rate read-write, None removing them; the
// angle rates read-only), the observed satellite id, and the intake of sensor and B3 files;
// a value that is not finite, given to the constructor or a setter, raises ValueError naming
// it and changes nothing;
// the residual against a satellite, and the associations with every member of a
// constellation (computed without the interpreter lock).
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

namespace py = pybind11;

std::vector<Observation> observation_copies(const kit::ListOf<PyObservation>& list) {
  std::vector<Observation> out;
  out.reserve(list.items.size());
  for (PyObservation* p : list.items) {
    kit::Ref<PyObservation> r(*p);
    out.push_back(r->inner);
  }
  return out;
}

std::vector<Observation> observation_list_arg(kit::Args& a, std::size_t i) {
  return observation_copies(a.get<kit::ListOf<PyObservation>>(i));
}

py::list observations_to_py(const std::vector<Observation>& observations) {
  py::list out(observations.size());
  for (std::size_t i = 0; i < observations.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), kit::to_py(wrap(observations[i])).release().ptr());
  return out;
}

namespace {

// A setter's refusal (a value that is not finite) as ValueError.
void refuse(const Status& s) {
  if (!s) throw kit::value_error(s.error());
}

}  // namespace

void bind_observation(pybind11::module_& m) {
  using W = PyObservation;
  kit::Class<W> c(m, "Observation", "Observation(sensor, epoch, observed_teme_topocentric, observer_teme_position)");
  c.constructor({"sensor", "epoch", "observed_teme_topocentric", "observer_teme_position"}, 4, [](kit::Args& a) {
    Sensor sensor = copy_arg<PySensor>(a, 0);
    const Epoch epoch = copy_arg<PyEpoch>(a, 1);
    TopocentricElements observed = copy_arg<PyTopocentricElements>(a, 2);
    const CartesianVector position = copy_arg<PyCartesianVector>(a, 3);
    if (Status finite = Observation::check_finite(epoch, observed, position); !finite)
      throw kit::value_error(finite.error());
    auto observation = Observation::create(std::move(sensor), epoch, std::move(observed), position);
    if (!observation) throw kit::runtime_error(observation.error());
    return wrap(std::move(*observation));
  });
  c.static_method("from_saal_files", "from_saal_files(sensor_file, observation_file)",
                  {"sensor_file", "observation_file"}, 2, [](kit::Args& a) -> py::object {
                    // The interpreter lock stays held: it serialises the intakes of Python
                    // callers on the libraries' shared stores.
                    auto observations =
                        Observation::from_saal_files(a.get<std::string>(0), a.get<std::string>(1));
                    if (!observations) throw kit::value_error(observations.error());
                    return observations_to_py(*observations);
                  });
  c.method("get_residual", "get_residual($self, satellite)", {"satellite"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             kit::Ref<PySatellite> satellite(a.obj<PySatellite>(0));
             auto residual = get_residual(w.inner, satellite->inner);
             if (!residual) return py::none();
             return kit::to_py(wrap(*residual));
           });
  c.method("get_associations", "get_associations($self, constellation)", {"constellation"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             kit::Ref<PyConstellation> constellation(a.obj<PyConstellation>(0));
             const std::vector<SatelliteMember> members = constellation->inner.members();
             auto found = kit::without_gil([&] { return get_associations(w.inner, members); });
             return associations_to_py(found);
           });
  c.property<std::string>(
      "id", [](const W& w) { return w.inner.id(); }, [](W& w, std::string v) { w.inner.set_id(std::move(v)); });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch()); });
  c.getter("sensor", [](const W& w) { return wrap(w.inner.sensor()); });
  c.property<double>(
      "right_ascension", [](const W& w) { return w.inner.observed_teme_topocentric().right_ascension(); },
      [](W& w, double v) { refuse(w.inner.set_right_ascension(v)); });
  c.property<double>(
      "declination", [](const W& w) { return w.inner.observed_teme_topocentric().declination(); },
      [](W& w, double v) { refuse(w.inner.set_declination(v)); });
  c.property<std::optional<double>>(
      "range", [](const W& w) { return w.inner.observed_teme_topocentric().range; },
      [](W& w, std::optional<double> v) { refuse(w.inner.set_range(v)); });
  c.property<std::optional<double>>(
      "range_rate", [](const W& w) { return w.inner.observed_teme_topocentric().range_rate; },
      [](W& w, std::optional<double> v) { refuse(w.inner.set_range_rate(v)); });
  c.getter("right_ascension_rate",
           [](const W& w) { return w.inner.observed_teme_topocentric().right_ascension_rate; });
  c.getter("declination_rate", [](const W& w) { return w.inner.observed_teme_topocentric().declination_rate; });
  c.property<std::optional<std::string>>(
      "observed_satellite_id", [](const W& w) { return w.inner.observed_satellite_id(); },
      [](W& w, std::optional<std::string> v) { w.inner.set_observed_satellite_id(std::move(v)); });
}

}  // namespace orv
