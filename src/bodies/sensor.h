// Sensor: the noise description of an observing instrument. Each figure is a one-sigma
// measurement noise; a measurement whose figure is absent carries no weight and is left
// out of a fit. A measurement weighs 1/sigma^2 in a fit: an infinite figure makes it carry
// no weight. The fields are stored as given; NaN is refused where a figure comes in from
// outside (check_noise), and a fit refuses a figure that cannot weigh a measurement
// (check_weight).
#pragma once

#include <optional>
#include <string>

#include "src/lib/result.h"

namespace orv {

struct Sensor {
  std::string id;                              // a fresh version-4 UUID unless replaced
  std::optional<std::string> name;
  double angular_noise = 0.0;                  // deg
  std::optional<double> range_noise;           // km
  std::optional<double> range_rate_noise;      // km/s
  std::optional<double> angular_rate_noise;    // deg/s

  // A sensor with a new id, no name and only the angular noise (deg).
  explicit Sensor(double angular_noise);

  // A noise figure that is NaN, refused by the field's name: "range_noise must be a number,
  // got nan". Every other value passes, infinities included.
  static Status check_noise(const char* field, double value);

  // Whether `value`, this sensor's figure `field`, can weigh a measurement: it must be
  // positive ("Sensor <id>: range_noise must be a positive number, got 0", also for NaN and
  // -inf) and large enough for 1/value^2 to be finite ("Sensor <id>: range_noise is too
  // small to weigh a measurement (1/range_noise^2 is not finite), got 1e-300"). A figure so
  // large that the weight is 0 passes, as infinity does.
  Status check_weight(const char* field, double value) const;
};

}  // namespace orv
