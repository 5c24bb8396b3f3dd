// Synthetic right-ascension/declination observations of an orbit seen from the ground.
#pragma once

#include "src/elements/cartesian_state.h"
#include "src/elements/tle.h"
#include "src/estimation/observation/observation.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

// The observation of `teme_state` (TEME, km, km/s, at `epoch`) from the ground point at
// geodetic latitude and longitude (deg) and altitude 0 km: its TEME position from the
// libraries' geodetic conversion at the epoch's day count as it stands; the local sidereal
// angle gst(epoch) + longitude (rad); the topocentric right ascension and declination
// (deg) with the unit direction of the two angles and no range or rates; a sensor with a
// fresh id, no name and only the angular noise (deg). Errors: the Greenwich angle's text
// (epochs in UT1 or TT), the topocentric conversion's text.
Result<Observation> observation_from_ground_point(const Epoch& epoch, const CartesianState& teme_state, double latitude,
                                                  double longitude, double angular_noise);

// A pseudo-observation of the TLE at `epoch`, seen from the point directly beneath the
// satellite (the geodetic latitude and longitude of its SGP4 position, altitude 0 km),
// with angular noise 0.01 deg. Errors: the propagation's text, the geodetic conversion's,
// those of observation_from_ground_point. The TLE is not changed.
Result<Observation> get_observation_at_epoch(const TLE& tle, const Epoch& epoch);

}  // namespace orv
