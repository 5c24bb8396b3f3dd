// Registration of the `time` submodule: TimeSpan, Epoch, TimeComponents.
#include "src/bindings/registration.h"
#include "src/bindings/time/time_types.h"

namespace orv {

void register_time(pybind11::module_& parent) {
  kit::register_submodule(parent, "time", [](pybind11::module_& m) {
    bind_time_span(m);
    bind_epoch(m);
    bind_time_components(m);
  });
}

}  // namespace orv
