// The Python class ObservationResidual: the twelve read-only values of a residual (range,
// time, radial, in-track and cross-track position differences, the velocity difference and
// its three components, beta, height and angular momentum). No constructor.
#include "src/bindings/estimation/estimation_types.h"

namespace orv {

namespace py = pybind11;

py::list residuals_to_py(const std::vector<ObservationResidual>& residuals) {
  py::list out(residuals.size());
  for (std::size_t i = 0; i < residuals.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), kit::to_py(wrap(residuals[i])).release().ptr());
  return out;
}

void bind_observation_residual(pybind11::module_& m) {
  using W = PyObservationResidual;
  kit::Class<W> c(m, "ObservationResidual");
  c.no_constructor();
  c.getter("range", [](const W& w) { return w.inner.range; });
  c.getter("time", [](const W& w) { return w.inner.time; });
  c.getter("radial", [](const W& w) { return w.inner.radial; });
  c.getter("in_track", [](const W& w) { return w.inner.in_track; });
  c.getter("cross_track", [](const W& w) { return w.inner.cross_track; });
  c.getter("velocity", [](const W& w) { return w.inner.velocity; });
  c.getter("radial_velocity", [](const W& w) { return w.inner.radial_velocity; });
  c.getter("in_track_velocity", [](const W& w) { return w.inner.in_track_velocity; });
  c.getter("cross_track_velocity", [](const W& w) { return w.inner.cross_track_velocity; });
  c.getter("beta", [](const W& w) { return w.inner.beta; });
  c.getter("height", [](const W& w) { return w.inner.height; });
  c.getter("angular_momentum", [](const W& w) { return w.inner.angular_momentum; });
}

}  // namespace orv
