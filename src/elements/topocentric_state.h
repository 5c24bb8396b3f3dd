// TopocentricState: a topocentric measurement (TEME right ascension and declination) at an
// epoch, and its conversion from a horizon state seen by a ground observer.
#pragma once

#include "src/elements/topocentric_elements.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

struct HorizonState;

struct TopocentricState {
  TopocentricElements elements;
  Epoch epoch;

  TopocentricState() = default;
  TopocentricState(const Epoch& epoch_, const TopocentricElements& elements_)
      : elements(elements_), epoch(epoch_) {}

  // The TEME right ascension and declination (deg) of a horizon measurement taken by an
  // observer at geodetic latitude, east longitude (deg) and altitude (km), at the horizon
  // state's epoch.
  //   1. g: FK5 Greenwich angle of the epoch (its error text for an epoch in UT1 or TT);
  //   2. the observer's TEME position at the day count as stored; local sidereal angle
  //      g + longitude;
  //   3. the target's TEME state from the horizon array (a missing range is 1 km, missing
  //      rates are 0), then its topocentric values from that state.
  // The range is the horizon state's own, copied as it is; the range rate, right ascension
  // rate and declination rate are present only where the horizon state has a range rate,
  // an azimuth rate and an elevation rate. A library failure is its last error message.
  static Result<TopocentricState> from_horizon_state(const HorizonState& state, double latitude,
                                                     double longitude, double altitude);
};

}  // namespace orv
