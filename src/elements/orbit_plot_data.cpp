/*
 * Appends one plot sample to the parallel columns, turning its epoch into ISO text on the way in.
 */
#include "src/elements/orbit_plot_data.h"

namespace orv {

void OrbitPlotData::add_state(const OrbitPlotState& s) {
  // Each call pushes once onto every column, which keeps entry k of each column on sample k.
  epochs_.push_back(iso_components(s.epoch.days_since_1950).to_iso());
  latitudes_.push_back(s.latitude);
  longitudes_.push_back(s.longitude);
  altitudes_.push_back(s.altitude);
  semi_major_axes_.push_back(s.semi_major_axis);
  eccentricities_.push_back(s.eccentricity);
  inclinations_.push_back(s.inclination);
  raans_.push_back(s.raan);
  radii_.push_back(s.radius);
  apogee_radii_.push_back(s.apogee_radius);
  perigee_radii_.push_back(s.perigee_radius);
}

}  // namespace orv
