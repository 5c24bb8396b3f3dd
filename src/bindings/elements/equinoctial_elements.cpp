// The Python class EquinoctialElements: built from its six values; only the mean motion is
// readable, and the Keplerian form.
#include "src/bindings/elements/element_types.h"

namespace orv {

void bind_equinoctial_elements(pybind11::module_& m) {
  using W = PyEquinoctialElements;
  kit::Class<W> c(m, "EquinoctialElements", "EquinoctialElements(a_f, a_g, chi, psi, mean_longitude, mean_motion)");
  c.constructor({"a_f", "a_g", "chi", "psi", "mean_longitude", "mean_motion"}, 6, [](kit::Args& a) {
    return wrap(EquinoctialElements(a.get<double>(0), a.get<double>(1), a.get<double>(2), a.get<double>(3),
                                    a.get<double>(4), a.get<double>(5)));
  });
  c.getter("mean_motion", [](const W& w) { return w.inner.mean_motion; });
  c.method("to_keplerian", "to_keplerian($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.to_keplerian()); });
}

}  // namespace orv
