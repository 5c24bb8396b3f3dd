// Registration of the `enums` submodule.
#include "src/bindings/enums/enums.h"
#include "src/bindings/registration.h"

namespace orv {

// Creates the enums submodule under the parent and fills it, through the callback, with the eight
// enumeration classes.
void register_enums(pybind11::module_& parent) {
  kit::register_submodule(parent, "enums", [](pybind11::module_& m) {
    bind_time_system(m);
    bind_reference_frame(m);
    bind_classification(m);
    bind_keplerian_type(m);
    bind_mean_equinox(m);
    bind_geodetic_model(m);
    bind_covariance_type(m);
    bind_association_confidence(m);
  });
}

}  // namespace orv
