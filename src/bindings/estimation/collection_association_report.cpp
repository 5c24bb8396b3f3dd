// The Python class CollectionAssociationReport: read-only lists (new lists of copies, in
// the stored order) of the accepted associations, the orphan observations and the ids of
// the satellites accepted at Medium or Low confidence. No constructor; the collection id
// is not offered.
#include "src/bindings/estimation/estimation_types.h"

namespace orv {

namespace py = pybind11;

std::vector<ObservationCollection> collection_list_arg(kit::Args& a, std::size_t i) {
  auto objs = a.get<std::vector<PyObservationCollection*>>(i);
  std::vector<ObservationCollection> out;
  out.reserve(objs.size());
  for (PyObservationCollection* p : objs) {
    kit::Ref<PyObservationCollection> r(*p);
    out.push_back(r->inner);
  }
  return out;
}

void bind_collection_association_report(pybind11::module_& m) {
  using W = PyCollectionAssociationReport;
  kit::Class<W> c(m, "CollectionAssociationReport");
  c.no_constructor();
  c.getter("associations", [](const W& w) -> py::object { return associations_to_py(w.inner.associations); });
  c.getter("orphan_observations",
           [](const W& w) -> py::object { return observations_to_py(w.inner.orphan_observations); });
  c.getter("moving_satellite_ids", [](const W& w) -> py::object {
    py::list out;
    for (const std::string& id : w.inner.moving_satellite_ids) out.append(py::str(id));
    return out;
  });
}

}  // namespace orv
