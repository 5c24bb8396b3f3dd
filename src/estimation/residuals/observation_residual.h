// ObservationResidual: how far a satellite's predicted state lies from what a sensor saw.
//
// An angles-only observation has no range, so the comparison point is built from the
// observed direction: the observer's position plus the line of sight stretched to the
// satellite's own distance from the observer (the "pseudo-observed" point). The libraries'
// relative-state computation then gives the distance between the satellite and that point
// and its radial, in-track and cross-track split in the satellite's orbit frame.
#pragma once

#include <optional>

#include "src/bodies/satellite.h"
#include "src/elements/cartesian_state.h"
#include "src/estimation/observation/observation.h"

namespace orv {

// Positions 0 to 11 of the libraries' relative-state array of the pseudo-observed state
// (secondary) with respect to the satellite state (primary).
struct ObservationResidual {
  double range = 0.0;                 // |pseudo - satellite| (km)
  double time = 0.0;                  // time difference (s; 0 for two states at one epoch)
  double radial = 0.0;                // position difference on the satellite's radial axis (km)
  double in_track = 0.0;              // ... on its in-track axis (km)
  double cross_track = 0.0;           // ... on its cross-track axis (km)
  double velocity = 0.0;              // velocity difference magnitude (km/s)
  double radial_velocity = 0.0;       // velocity difference on the radial axis (km/s)
  double in_track_velocity = 0.0;     // ... in-track (km/s)
  double cross_track_velocity = 0.0;  // ... cross-track (km/s)
  double beta = 0.0;                  // angle between the two orbit planes (deg)
  double height = 0.0;                // |r_pseudo| - |r_satellite| (km)
  double angular_momentum = 0.0;      // angle between the angular momentum vectors (deg)
};

// The pseudo-observed TEME state for a satellite at TEME state (r, v):
//   position o + |r - o| u, velocity v,
// o the observer's TEME position, u the observation's stored unit direction.
CartesianState pseudo_observed_state(const Observation& observation, const CartesianState& teme_state);

// Residual of the observation against a satellite TEME state at the observation epoch:
// the relative state of the pseudo-observed state with respect to `teme_state` (flag 1, the
// observation epoch's day count as given). Cannot fail. When either state has a component
// that is not finite (an angle set to NaN, a broken propagation) every field is NaN, so
// that no confidence can be graded from it.
ObservationResidual get_residual_from_state(const Observation& observation, const CartesianState& teme_state);

// The residual against a satellite propagated to the observation epoch through its TLE
// (its ephemeris cache is not consulted); none without a propagator or when the
// propagation fails. Panic: a propagator without a TLE.
std::optional<ObservationResidual> get_residual(const Observation& observation, const Satellite& satellite);

}  // namespace orv
