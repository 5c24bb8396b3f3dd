// The local horizon frame of an observer (engine-internal).
#pragma once

#include <cmath>

#include "astrofunc/vecmath.h"

namespace saalengine::astro {

// Unit vectors east, north and up (zenith along the ellipsoid normal) in an equatorial frame
// whose x axis is theta (rad) west of the observer's meridian, i.e. theta is the observer's
// local sidereal angle in that frame; lat_rad is the geodetic latitude.
struct Horizon {
  double east[3], north[3], up[3];
};

inline Horizon horizon_axes(double theta, double lat_rad) {
  const double ct = std::cos(theta), st = std::sin(theta);
  const double cl = std::cos(lat_rad), sl = std::sin(lat_rad);
  return Horizon{{-st, ct, 0.0}, {-sl * ct, -sl * st, cl}, {cl * ct, cl * st, sl}};
}

}  // namespace saalengine::astro
