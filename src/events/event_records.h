// Records of single events found by the encounter searches and the screening reports:
// close approaches, proximity over a span, manoeuvres seen at a close approach, horizon
// accesses and field-of-view candidates. Plain values, filled by their producers.
#pragma once

#include <string>

#include "src/elements/cartesian_vector.h"
#include "src/elements/horizon_state.h"
#include "src/elements/topocentric_elements.h"
#include "src/time/epoch.h"

namespace orv {

// Smallest separation found between two ephemerides below a threshold.
struct CloseApproach {
  std::string primary_id;    // id of the primary ephemeris
  std::string secondary_id;  // id of the secondary ephemeris
  Epoch epoch;               // time of closest approach
  double distance = 0.0;     // separation there, km
};

// Two objects that stay within a threshold over the primary's whole span.
struct ProximityEvent {
  std::string primary_id;
  std::string secondary_id;
  Epoch start_epoch;               // first epoch of the primary's span
  Epoch end_epoch;                 // last epoch of the primary's span
  double minimum_distance = 0.0;   // km
  double maximum_distance = 0.0;   // km
};

// A relative velocity at a close approach above a threshold.
struct ManeuverEvent {
  std::string satellite_id;  // id of the primary ephemeris
  Epoch epoch;               // epoch of the close approach
  CartesianVector delta_v;   // radial, in-track, cross-track velocity differences, m/s
};

// An interval during which a satellite stands above a minimum elevation from a sensor.
struct HorizonAccess {
  std::string satellite_id;    // id of the satellite ephemeris
  std::string observatory_id;  // id of the sensor ephemeris
  HorizonState start;          // at the entry
  HorizonState end;            // at the exit
};

// A satellite seen inside a sensor's field of view.
struct FieldOfViewCandidate {
  std::string satellite_id;
  TopocentricElements direction;  // direction from the sensor
};

}  // namespace orv
