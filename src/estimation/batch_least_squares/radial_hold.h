// The radial part of a manoeuvre's velocity change held at zero inside a fit.
//
// With allow_radial_delta_v off the manoeuvre must have no radial component. A fit of the
// observations after a candidate epoch t is then constrained: the estimate's radial
// velocity change at t (the TEME velocity of its element set at t less that of the a priori
// orbit, along the a priori orbit's radial direction at t: the radial component of the
// relative state the manoeuvre is reported in) is held at zero, an equality constraint on
// every correction (normal_equations.h). The constrained fit's residuals then say how well a
// burn without radial part at t explains the observations, measured in the observations'
// own noise, and the fit reports no radial part, wherever t is.
#pragma once

#include "src/bodies/satellite.h"
#include "src/elements/cartesian_vector.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv::bls {

class RadialHold {
 public:
  // The radial change a fit may keep, km/s: what an element set fitted at the end of the arc
  // needs to follow a deep-space orbit set at the burn (up to 16 mm/s in noise-free trials).
  static constexpr double kBand = 2e-5;

  // The hold at epoch t against the a priori orbit `prior`. Error: "Failed to get a priori
  // state at maneuver epoch" when the prior cannot be propagated there.
  static Result<RadialHold> at(const Satellite& prior, const Epoch& t);

  // The radial velocity change (km/s) of `satellite` at the hold's epoch. Error: "Error
  // propagating satellite <id> to the maneuver epoch: <libraries' last error message>".
  // Safe from any number of threads at once.
  Result<double> change(const Satellite& satellite) const;

 private:
  RadialHold(Epoch epoch, CartesianVector radial, CartesianVector prior_velocity)
      : epoch_(epoch), radial_(radial), prior_velocity_(prior_velocity) {}

  Epoch epoch_;
  CartesianVector radial_;          // unit vector, TEME
  CartesianVector prior_velocity_;  // km/s, TEME
};

}  // namespace orv::bls
