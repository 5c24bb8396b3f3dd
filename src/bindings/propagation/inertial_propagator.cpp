// The Python class InertialPropagator.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/tle_type.h"
#include "src/bindings/propagation/propagation_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

namespace py = pybind11;

void bind_inertial_propagator(pybind11::module_& m) {
  using W = PyInertialPropagator;
  kit::Class<W> c(m, "InertialPropagator");
  // Python cannot construct one directly; from_tle is the only factory shown here.
  c.no_constructor();
  c.static_method("from_tle", "from_tle(tle)", {"tle"}, 1, [](kit::Args& a) {
    // The Ref keeps the TLE wrapper borrowed while its inner TLE is read into the new propagator.
    kit::Ref<PyTLE> t(a.obj<PyTLE>(0));
    return wrap(InertialPropagator(t->inner));
  });
  c.getter("keplerian_state", [](const W& w) {
    auto s = w.inner.keplerian_state();
    // A failed read raises RuntimeError carrying the propagator's error text.
    if (!s) throw kit::runtime_error(s.error());
    return wrap(*s);
  });
  c.getter("force_properties", [](const W& w) {
    auto f = w.inner.force_properties();
    if (!f) throw kit::runtime_error(f.error());
    return wrap(*f);
  });
  c.method("get_cartesian_state_at_epoch", "get_cartesian_state_at_epoch($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             auto s = w.inner.get_cartesian_state_at_epoch(a.obj<PyEpoch>(0).inner);
             if (!s) return py::none();
             return kit::to_py(wrap(*s));
           });
  c.method("get_keplerian_state_at_epoch", "get_keplerian_state_at_epoch($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             auto s = w.inner.get_keplerian_state_at_epoch(a.obj<PyEpoch>(0).inner);
             if (!s) return py::none();
             return kit::to_py(wrap(*s));
           });
}

}  // namespace orv
