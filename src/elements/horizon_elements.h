// HorizonElements: the direction from a ground sensor to a target in the sensor's local
// horizon frame, azimuth (from north through east) and elevation (deg), with optional range
// (km), range rate (km/s) and angle rates (deg/s).
#pragma once

#include <array>
#include <optional>

namespace orv {

struct HorizonElements {
  double azimuth = 0.0;    // deg
  double elevation = 0.0;  // deg
  std::optional<double> range;           // km
  std::optional<double> range_rate;      // km/s
  std::optional<double> azimuth_rate;    // deg/s
  std::optional<double> elevation_rate;  // deg/s

  HorizonElements() = default;
  HorizonElements(double azimuth_, double elevation_) : azimuth(azimuth_), elevation(elevation_) {}

  // The library's horizon array: range (1.0 km when absent, so that a direction alone
  // still names a point on the line of sight), azimuth, elevation, range rate, azimuth
  // rate, elevation rate (each rate 0.0 when absent).
  std::array<double, 6> xa_rae() const {
    return {range.value_or(1.0), azimuth,
            elevation,           range_rate.value_or(0.0),
            azimuth_rate.value_or(0.0), elevation_rate.value_or(0.0)};
  }
};

}  // namespace orv
