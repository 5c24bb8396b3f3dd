// The Python class SGP4Output: read-only attributes, no constructor.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/propagation/propagation_types.h"

namespace orv {

void bind_sgp4_output(pybind11::module_& m) {
  using W = PySGP4Output;
  kit::Class<W> c(m, "SGP4Output");
  // Python cannot build one; instances come only from code that returns them.
  c.no_constructor();
  // Each access builds a new wrapper from the field of inner, and no setters are bound, so all
  // four attributes are read-only.
  c.getter("mean_elements", [](const W& w) { return wrap(w.inner.mean_elements); });
  c.getter("osculating_elements", [](const W& w) { return wrap(w.inner.osculating_elements); });
  c.getter("cartesian_state", [](const W& w) { return wrap(w.inner.cartesian_state); });
  c.getter("geodetic_position", [](const W& w) { return wrap(w.inner.geodetic_position); });
}

}  // namespace orv
