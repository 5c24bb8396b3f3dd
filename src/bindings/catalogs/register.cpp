// Registration of the `catalogs` submodule: the class TLECatalog.
#include "src/bindings/catalogs/catalog_types.h"
#include "src/bindings/registration.h"

namespace orv {

void register_catalogs(pybind11::module_& parent) {
  kit::register_submodule(parent, "catalogs", [](pybind11::module_& m) { bind_tle_catalog(m); });
}

}  // namespace orv
