// The Python class CrossTagResult: one object per verdict as a class attribute, a repr
// "CrossTagResult.<Variant>" and int() giving the verdict's numeric value. No constructor,
// and no comparison or hash of its own: objects compare by identity, so values read from
// records (new objects) are compared through int().
#include "src/bindings/events/cross_tag_types.h"

namespace orv {

namespace py = pybind11;

void bind_cross_tag_result(pybind11::module_& m) {
  using W = PyCrossTagResult;
  kit::Class<W> c(m, "CrossTagResult");
  c.no_constructor();
  c.slot("__repr__", [](py::handle self) {
    return py::str(std::string("CrossTagResult.") + name_of(self.cast<W&>().inner));
  });
  c.slot("__int__", [](py::handle self) {
    return py::int_(static_cast<int>(self.cast<W&>().inner));
  });
  for (CrossTagResult v : {CrossTagResult::NoProximityFound, CrossTagResult::NoObservationsDuringProximity,
                           CrossTagResult::InsufficientEvidence, CrossTagResult::RealUCT, CrossTagResult::CrossTag})
    c.py_class().attr(name_of(v)) = py::cast(wrap(v));
}

}  // namespace orv
