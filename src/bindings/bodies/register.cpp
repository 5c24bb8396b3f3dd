// Registration of the `bodies` submodule. The classes are added in this fixed order:
//   Satellite, Constellation, Sensor, Observatory.
// Classes that do not exist yet are left out; each slots in at its place in this list.
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/registration.h"

namespace orv {

void register_bodies(pybind11::module_& parent) {
  kit::register_submodule(parent, "bodies", [](pybind11::module_& m) {
    bind_satellite(m);
    bind_constellation(m);
    bind_sensor(m);
    bind_observatory(m);
  });
}

}  // namespace orv
