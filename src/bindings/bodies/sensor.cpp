// The Python class Sensor: the noise figures of an observing instrument. The angular noise
// is fixed at construction; the optional noises, once set, take only numbers.
#include "src/bindings/bodies/body_types.h"

namespace orv {

void bind_sensor(pybind11::module_& m) {
  using W = PySensor;
  kit::Class<W> c(m, "Sensor", "Sensor(angular_noise)");
  c.constructor({"angular_noise"}, 1, [](kit::Args& a) { return wrap(Sensor(a.get<double>(0))); });
  c.property<std::string>(
      "id", [](const W& w) { return w.inner.id; }, [](W& w, std::string v) { w.inner.id = std::move(v); });
  c.property<std::string>(
      "name", [](const W& w) { return w.inner.name; }, [](W& w, std::string v) { w.inner.name = std::move(v); });
  c.getter("angular_noise", [](const W& w) { return w.inner.angular_noise; });
  c.property<double>(
      "range_noise", [](const W& w) { return w.inner.range_noise; }, [](W& w, double v) { w.inner.range_noise = v; });
  c.property<double>(
      "range_rate_noise", [](const W& w) { return w.inner.range_rate_noise; },
      [](W& w, double v) { w.inner.range_rate_noise = v; });
  c.property<double>(
      "angular_rate_noise", [](const W& w) { return w.inner.angular_rate_noise; },
      [](W& w, double v) { w.inner.angular_rate_noise = v; });
}

}  // namespace orv
