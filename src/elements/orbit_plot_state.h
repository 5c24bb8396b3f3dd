// OrbitPlotState: one sample of a satellite's plot history.
#pragma once

#include "src/time/epoch.h"

namespace orv {

struct OrbitPlotState {
  Epoch epoch;
  double latitude = 0.0;         // deg
  double longitude = 0.0;        // deg
  double altitude = 0.0;         // km
  double semi_major_axis = 0.0;  // km
  double eccentricity = 0.0;
  double inclination = 0.0;      // deg
  double raan = 0.0;             // deg
  double radius = 0.0;           // km
  double apogee_radius = 0.0;    // km
  double perigee_radius = 0.0;   // km
};

}  // namespace orv
