// SGP4Output: mean and osculating elements, Cartesian state and geodetic position of one
// propagation. A record for callers; no operation of the system produces one.
#pragma once

#include "src/elements/cartesian_state.h"
#include "src/elements/geodetic_position.h"
#include "src/elements/keplerian_elements.h"

namespace orv {

struct SGP4Output {
  KeplerianElements mean_elements;
  KeplerianElements osculating_elements;
  CartesianState cartesian_state;
  GeodeticPosition geodetic_position;
};

}  // namespace orv
