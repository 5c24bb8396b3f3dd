// RelativeState: position (km) and velocity (km/s) of a secondary satellite relative to an
// origin satellite at an epoch, with both satellite ids.
#pragma once

#include <string>

#include "src/elements/cartesian_vector.h"
#include "src/time/epoch.h"

namespace orv {

struct RelativeState {
  Epoch epoch;
  CartesianVector position;
  CartesianVector velocity;
  std::string origin_id;
  std::string secondary_id;
};

}  // namespace orv
