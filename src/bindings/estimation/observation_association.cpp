// The Python class ObservationAssociation: read-only observation id, satellite id, a copy
// of the residual and the confidence. No constructor.
#include "src/bindings/enums/enums.h"
#include "src/bindings/estimation/estimation_types.h"

namespace orv {

namespace py = pybind11;

// Copies every association in the sequence argument, keeping the argument's order. Each one is
// read under a kit::Ref that is held only while it is copied.
std::vector<ObservationAssociation> association_list_arg(kit::Args& a, std::size_t i) {
  auto objs = a.get<std::vector<PyObservationAssociation*>>(i);
  std::vector<ObservationAssociation> out;
  out.reserve(objs.size());
  for (PyObservationAssociation* p : objs) {
    kit::Ref<PyObservationAssociation> r(*p);
    out.push_back(r->inner);
  }
  return out;
}

py::list associations_to_py(const std::vector<ObservationAssociation>& associations) {
  // The list is sized up front. Each slot is then filled by PyList_SET_ITEM, which takes the
  // released reference of a new ObservationAssociation wrapper.
  py::list out(associations.size());
  for (std::size_t i = 0; i < associations.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), kit::to_py(wrap(associations[i])).release().ptr());
  return out;
}

void bind_observation_association(pybind11::module_& m) {
  using W = PyObservationAssociation;
  kit::Class<W> c(m, "ObservationAssociation");
  c.no_constructor();
  c.getter("observation_id", [](const W& w) { return w.inner.observation_id; });
  c.getter("satellite_id", [](const W& w) { return w.inner.satellite_id; });
  // Each read returns a new residual wrapper holding a copy.
  c.getter("residual", [](const W& w) { return wrap(w.inner.residual); });
  // Each read builds a new AssociationConfidence instance; its __eq__ compares by variant.
  c.getter("confidence", [](const W& w) { return PyAssociationConfidence{{}, w.inner.confidence}; });
}

}  // namespace orv
