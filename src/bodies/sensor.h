// Sensor: the noise description of an observing instrument. Each figure is a one-sigma
// measurement noise; a measurement whose figure is absent carries no weight and is left
// out of a fit. Values are stored as given, without validation.
#pragma once

#include <optional>
#include <string>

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
};

}  // namespace orv
