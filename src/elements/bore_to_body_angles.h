// BoreToBodyAngles: angles (deg) between a sensor's boresight and the Earth, the Sun and
// the Moon, held as given.
#pragma once

namespace orv {

struct BoreToBodyAngles {
  double earth_angle = 0.0;
  double sun_angle = 0.0;
  double moon_angle = 0.0;
};

}  // namespace orv
