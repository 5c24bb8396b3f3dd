// The Python class Sensor: the noise figures of an observing instrument. The angular noise
// is fixed at construction; the optional noises, once set, take only numbers. A noise that
// is NaN, given to the constructor or a setter, raises ValueError naming the field and
// changes nothing; an infinite noise is taken (its measurements carry no weight).
#include "src/bindings/bodies/body_types.h"

namespace orv {

namespace {

// The figure, or ValueError when it is NaN.
double noise(const char* field, double value) {
  if (Status st = Sensor::check_noise(field, value); !st) throw kit::value_error(st.error());
  return value;
}

}  // namespace

void bind_sensor(pybind11::module_& m) {
  using W = PySensor;
  kit::Class<W> c(m, "Sensor", "Sensor(angular_noise)");
  c.constructor({"angular_noise"}, 1,
                [](kit::Args& a) { return wrap(Sensor(noise("angular_noise", a.get<double>(0)))); });
  c.property<std::string>(
      "id", [](const W& w) { return w.inner.id; }, [](W& w, std::string v) { w.inner.id = std::move(v); });
  c.property<std::string>(
      "name", [](const W& w) { return w.inner.name; }, [](W& w, std::string v) { w.inner.name = std::move(v); });
  c.getter("angular_noise", [](const W& w) { return w.inner.angular_noise; });
  c.property<double>(
      "range_noise", [](const W& w) { return w.inner.range_noise; },
      [](W& w, double v) { w.inner.range_noise = noise("range_noise", v); });
  c.property<double>(
      "range_rate_noise", [](const W& w) { return w.inner.range_rate_noise; },
      [](W& w, double v) { w.inner.range_rate_noise = noise("range_rate_noise", v); });
  c.property<double>(
      "angular_rate_noise", [](const W& w) { return w.inner.angular_rate_noise; },
      [](W& w, double v) { w.inner.angular_rate_noise = noise("angular_rate_noise", v); });
}

}  // namespace orv
