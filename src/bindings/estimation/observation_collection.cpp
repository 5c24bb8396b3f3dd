// The Python class ObservationCollection: built from a sequence of observations (copied),
// grouped by get_list; visibility of a satellite, its best association and the
// association report against a constellation (all with the interpreter lock held);
// read-only epoch, observations (copies), field of view, sensor
// position and the mean direction as stored (not normalised).
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

namespace py = pybind11;

void bind_observation_collection(pybind11::module_& m) {
  using W = PyObservationCollection;
  kit::Class<W> c(m, "ObservationCollection", "ObservationCollection(obs)");
  c.constructor({"obs"}, 1, [](kit::Args& a) {
    auto collection = ObservationCollection::create(observation_list_arg(a, 0));
    if (!collection) throw kit::value_error(collection.error());
    return wrap(std::move(*collection));
  });
  c.static_method("get_list", "get_list(obs)", {"obs"}, 1, [](kit::Args& a) -> py::object {
    auto collections = ObservationCollection::get_list(observation_list_arg(a, 0));
    py::list out(collections.size());
    for (std::size_t i = 0; i < collections.size(); ++i)
      PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), kit::to_py(wrap(std::move(collections[i]))).release().ptr());
    return out;
  });
  c.method("get_visibility", "get_visibility($self, satellite)", {"satellite"}, 1, [](const W& w, kit::Args& a) {
    kit::Ref<PySatellite> satellite(a.obj<PySatellite>(0));
    return get_visibility(w.inner, satellite->inner);
  });
  c.method("get_association", "get_association($self, satellite)", {"satellite"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             kit::Ref<PySatellite> satellite(a.obj<PySatellite>(0));
             auto association = get_association(w.inner, satellite->inner);
             if (!association) return py::none();
             return kit::to_py(wrap(*association));
           });
  c.method("get_association_report", "get_association_report($self, satellites)", {"satellites"}, 1,
           [](const W& w, kit::Args& a) {
             kit::Ref<PyConstellation> constellation(a.obj<PyConstellation>(0));
             return wrap(get_association_report(w.inner, constellation->inner.members()));
           });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch()); });
  c.getter("observations", [](const W& w) -> py::object { return observations_to_py(w.inner.observations()); });
  c.getter("field_of_view", [](const W& w) { return w.inner.field_of_view(); });
  c.getter("sensor_position", [](const W& w) { return wrap(w.inner.sensor_position()); });
  c.getter("sensor_direction", [](const W& w) { return wrap(w.inner.sensor_direction()); });
}

}  // namespace orv
