// Registration of the `catalogs` submodule; its classes are added here in their fixed order.
#include "src/bindings/kit/kit.h"
#include "src/bindings/registration.h"

namespace orv {

void register_catalogs(pybind11::module_& parent) {
  kit::register_submodule(parent, "catalogs", [](pybind11::module_&) {});
}

}  // namespace orv
