// The geocentric Sun near an element set's epoch as a two-body orbit (engine-internal).
//
// fit_sun_orbit takes three positions of JplCompSunMoonPos (epoch - 1 d, epoch, epoch + 1 d;
// TEME of date, km), derives the epoch velocity from the Lagrange f and g series,
//   r(+h) - r(-h) = (2h - u h^3 / 3) v0 + u s h^3 r0 + O(h^5),  u = mu / r0^3,
//   s = r0.v0 / r0^2,
// (truncation ~(n h)^4 ~ 1e-7 for h = 1 d) and keeps the osculating Keplerian orbit with
// mu = GM(Sun) + GM(Earth) = 1.32712440018e11 + 398600.4418 km^3/s^2. sun_position moves it
// by Kepler's equation. The orbit ignores the Earth's monthly motion about the Earth-Moon
// barycentre (4700 km, 3e-5 rad in direction; its 12 m/s also enter the fitted velocity) and
// the planetary perturbations: measured against JplCompSunMoonPos, its direction stays within
// 0.01 deg over a month, 0.03 deg over two months and 0.5 deg over a year, far below what the
// radiation-pressure model needs, at a small fraction of the cost of the series (~1 us
// instead of ~45 us).
#pragma once

namespace saalengine::sgp4prop {

struct SunOrbit {
  double kep[6];      // Keplerian elements at the epoch (a km, e, i, M, node, argp; deg)
  double n_deg_min;   // mean motion, deg/min
  double p[3], q[3];  // unit vectors to the perigee and 90 deg ahead of it
  double b_km;        // semi-minor axis a sqrt(1 - e^2), km
};

void fit_sun_orbit(double epoch_ds50, SunOrbit* out);

// The Sun's eccentric anomaly at t_min minutes from the fitted epoch, by its sine and
// cosine: where the orbit is at that time.
struct SunAnomaly {
  double t_min, se, ce;
  double inv_d;  // 1 / (1 - e ce), the first-order rate of the anomaly over the mean one
};
SunAnomaly sun_anomaly(const SunOrbit& sun, double t_min);

// Geocentric Sun position (km, TEME) at t minutes from the fitted epoch: KepToPosVel of the
// orbit moved to t, with the orientation computed once. Returns its distance, km.
double sun_position(const SunOrbit& sun, double t_min, double pos[3]);

// The same position and distance, with Kepler's equation solved from the
// anomaly `near` at a time within about a day of t (no library functions: the change of
// the anomaly, at most 0.02 rad, goes through its series); farther, as sun_position.
double sun_position_near(const SunOrbit& sun, const SunAnomaly& near, double t_min,
                         double pos[3]);

}  // namespace saalengine::sgp4prop
