// Numerical oracle of the radiation-pressure tests: two-body + J2 motion (WGS-72) with and
// without the radiation-pressure acceleration F(t) = -P (1 au / r_sun)^2 AGOM u_sun, the Sun
// of JplCompSunMoonPos tabulated hourly and interpolated linearly, integrated by the
// classical fourth-order Runge-Kutta method with 2000 steps per revolution.
#pragma once

#include "support.h"

namespace sgp4prop_test {

struct SecularChange {
  double de[3];  // eccentricity vector
  double dh[3];  // angular momentum vector, km^2/s
};

// Starts both runs from the two-body state of kep (library order) at epoch_ds50 and returns
// the difference (with minus without the force) of e and H averaged over revolution
// `revolutions` + 1 minus that averaged over the first revolution: the averages remove the
// short-period terms, so this is the secular change between the window centres
// t = T/2 and t = (revolutions + 1/2) T, T = 2 pi sqrt(a^3 / mu).
SecularChange numerical_srp_change(const double kep[6], double epoch_ds50, double agom,
                                   int revolutions);

// The same change from the model: the mean elements of Sgp4PropAll for a type 4 key minus
// those of the matching type 2 key, between the same window centres.
SecularChange model_srp_change(int64_t key4, int64_t key2, double period_s, int revolutions);

double period_seconds(double a_km);

}  // namespace sgp4prop_test
