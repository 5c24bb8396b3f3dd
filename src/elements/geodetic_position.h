// GeodeticPosition: latitude and longitude (deg) and altitude (km) of a point, held as
// given (no range checks).
#pragma once

namespace orv {

struct GeodeticPosition {
  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;
};

}  // namespace orv
