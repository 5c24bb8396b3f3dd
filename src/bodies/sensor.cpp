/*
 * Sets up sensors with a fresh id, and checks noise figures for NaN and for whether they can be
 * used as fit weights.
 */
#include "src/bodies/sensor.h"

#include <fmt/format.h>

#include <cmath>

#include "src/lib/uuid.h"

namespace orv {

Sensor::Sensor(double angular_noise_) : id(new_uuid_v4()), angular_noise(angular_noise_) {}

Status Sensor::check_noise(const char* field, double value) {
  if (!std::isnan(value)) return {};
  return err(fmt::format("{} must be a number, got {}", field, value));
}

Status Sensor::check_weight(const char* field, double value) const {
  // The negated test also refuses NaN. 1e-150 passes (1/1e-300 is finite). 1e-160 is refused
  // because its square underflows toward zero and the reciprocal overflows.
  if (!(value > 0.0)) return err(fmt::format("Sensor {}: {} must be a positive number, got {}", id, field, value));
  if (!std::isfinite(1.0 / (value * value)))
    return err(fmt::format("Sensor {}: {} is too small to weigh a measurement (1/{}^2 is not finite), got {}", id,
                           field, field, value));
  return {};
}

}  // namespace orv
