// Registration of the `bodies` submodule; its classes are added here in their fixed order.
#include "src/bindings/kit/kit.h"
#include "src/bindings/registration.h"

namespace orv {

void register_bodies(pybind11::module_& parent) {
  kit::register_submodule(parent, "bodies", [](pybind11::module_&) {});
}

}  // namespace orv
