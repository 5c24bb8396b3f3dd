// The Python class PropagationBackend: Auto and Cpu, int() and repr; no comparison slot.
#include "src/bindings/propagation/propagation_types.h"

namespace orv {

namespace py = pybind11;

void bind_propagation_backend(pybind11::module_& m) {
  using W = PyPropagationBackend;
  kit::Class<W> c(m, "PropagationBackend");
  c.no_constructor();
  c.slot("__int__", [](py::handle self) { return static_cast<int>(self.cast<W&>().value); });
  c.slot("__repr__", [](py::handle self) {
    return self.cast<W&>().value == PropagationBackend::Cpu ? "PropagationBackend.Cpu" : "PropagationBackend.Auto";
  });
  c.py_class().attr("Auto") = py::cast(W{{}, PropagationBackend::Auto});
  c.py_class().attr("Cpu") = py::cast(W{{}, PropagationBackend::Cpu});
}

}  // namespace orv
