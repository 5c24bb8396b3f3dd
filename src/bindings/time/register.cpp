// Registration of the `time` submodule; its classes are added here in their fixed order.
#include "src/bindings/kit/kit.h"
#include "src/bindings/registration.h"

namespace orv {

void register_time(pybind11::module_& parent) {
  kit::register_submodule(parent, "time", [](pybind11::module_&) {});
}

}  // namespace orv
