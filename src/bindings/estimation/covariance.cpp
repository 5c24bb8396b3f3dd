// The Python class Covariance: no constructor (instances come from the estimator, each a
// copy); element access by (i, j), the standard deviations and the covariance type.
#include "src/bindings/enums/enums.h"
#include "src/bindings/estimation/estimation_types.h"

namespace orv {

void bind_covariance(pybind11::module_& m) {
  using W = PyCovariance;
  kit::Class<W> c(m, "Covariance");
  c.no_constructor();
  c.method("get_element", "get_element($self, i, j)", {"i", "j"}, 2, [](const W& w, kit::Args& a) {
    return w.inner.get_element(a.get<unsigned long long>(0), a.get<unsigned long long>(1));
  });
  c.method_mut("set_element", "set_element($self, i, j, value)", {"i", "j", "value"}, 3, [](W& w, kit::Args& a) {
    w.inner.set_element(a.get<unsigned long long>(0), a.get<unsigned long long>(1), a.get<double>(2));
  });
  c.getter("sigmas", [](const W& w) -> pybind11::object {
    pybind11::list out;
    for (double s : w.inner.sigmas()) out.append(s);
    return out;
  });
  c.getter("covariance_type", [](const W& w) { return PyCovarianceType{{}, w.inner.covariance_type}; });
}

}  // namespace orv
