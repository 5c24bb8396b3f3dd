// The registration pattern every submodule follows: create it, add its classes, enter it
// in sys.modules under its dotted path, attach it to the parent (and the parent's __all__).
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <string>
#include <vector>

#include "src/bindings/kit/args.h"
#include "src/bindings/kit/classes.h"

namespace orv::kit {

namespace py = pybind11;

// Builds submodule `name` of the parent module: `fill` adds its classes in order.
void register_submodule(py::module_ parent, const char* name,
                        const std::function<void(py::module_&)>& fill);

// Adds a module function f(Args&) -> result with a text signature; appended to __all__.
template <class F>
void add_function(py::module_& m, const char* name, const char* signature,
                  std::vector<const char*> names, std::size_t required, F f) {
  append_to_all(m, name);
  auto param_names = std::make_shared<std::vector<const char*>>(std::move(names));
  std::string qual = name;
  m.def(
      name,
      [param_names, required, qual, f](py::args a, py::kwargs k) mutable -> py::object {
        Args args(qual, *param_names, required, a, k);
        return call_to_py(f, args);
      },
      py::doc(text_signature_doc(signature)));
}

}  // namespace orv::kit
