#include "src/bodies/sensor.h"

#include "src/lib/uuid.h"

namespace orv {

Sensor::Sensor(double angular_noise_) : id(new_uuid_v4()), angular_noise(angular_noise_) {}

}  // namespace orv
