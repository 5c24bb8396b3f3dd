// Registration of the `propagation` submodule: ForceProperties, InertialPropagator,
// SGP4Output, BatchPropagator, PropagationBackend, then the two B* functions.
#include "src/bindings/propagation/propagation_types.h"
#include "src/bindings/registration.h"

namespace orv {

void register_propagation(pybind11::module_& parent) {
  // The callback receives the new propagation submodule: the five classes are bound first, then
  // the two conversion functions are added.
  kit::register_submodule(parent, "propagation", [](pybind11::module_& m) {
    bind_force_properties(m);
    bind_inertial_propagator(m);
    bind_sgp4_output(m);
    bind_batch_propagator(m);
    bind_propagation_backend(m);
    // Both functions take one float and return the library conversion of it directly, with no
    // finiteness check at this layer.
    kit::add_function(m, "b_star_to_drag_coefficient", "b_star_to_drag_coefficient(b_star)", {"b_star"}, 1,
                      [](kit::Args& a) { return b_star_to_drag_coefficient(a.get<double>(0)); });
    kit::add_function(m, "drag_coefficient_to_b_star", "drag_coefficient_to_b_star(drag_coefficient)",
                      {"drag_coefficient"}, 1,
                      [](kit::Args& a) { return drag_coefficient_to_b_star(a.get<double>(0)); });
  });
}

}  // namespace orv
