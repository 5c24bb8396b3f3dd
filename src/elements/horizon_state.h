// HorizonState: a horizon measurement at an epoch, and its conversions from the sensor's
// and the target's TEME states and from a topocentric state seen by a ground observer.
#pragma once

#include "src/elements/horizon_elements.h"
#include "src/time/epoch.h"

namespace orv {

struct CartesianState;
struct TopocentricState;

struct HorizonState {
  HorizonElements elements;
  Epoch epoch;

  HorizonState() = default;
  HorizonState(const Epoch& epoch_, const HorizonElements& elements_) : elements(elements_), epoch(epoch_) {}

  // Azimuth, elevation, range and their rates of the target seen from the sensor, at the
  // sensor state's epoch, with every optional field present.
  //   sensor_teme: the sensor's TEME position (km); its velocity, frame label and the
  //                target's epoch are not read.
  //   target_teme: the target's TEME position (km) and velocity (km/s).
  // The sensor's geodetic latitude and longitude come from its position and the FK5
  // Greenwich angle of the sensor epoch; the local sidereal angle is that angle plus the
  // longitude. A Greenwich angle that cannot be had (epoch in UT1 or TT) or a failure of
  // the topocentric computation (target at the sensor) is a broken invariant: Panic
  // "called `Result::unwrap()` on an `Err` value: \"<text>\"". Thread-safe, no state.
  static HorizonState from_teme_states(const CartesianState& sensor_teme, const CartesianState& target_teme);

  // Azimuth and elevation of a topocentric state's TEME right ascension and declination
  // for an observer at geodetic latitude and east longitude (deg) at the state's day count
  // as stored; altitude (km) is carried to the library, which does not read it. The range
  // is copied as it is; the range rate and angle rates are absent. Cannot fail.
  static HorizonState from_topocentric_state(const TopocentricState& state, double latitude,
                                             double longitude, double altitude);
};

}  // namespace orv
