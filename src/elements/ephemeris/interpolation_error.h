// How far an ephemeris's interpolated positions may lie from the trajectory its states were
// taken from, interval by interval, estimated from the stored states themselves.
//
// Between stored states k and k+1, h seconds apart, the ephemeris interpolates position by
// the cubic Hermite polynomial H of the two positions and velocities (interpolation.h). The
// trajectory is estimated by the septic Hermite polynomial P of the same positions and
// velocities and of the accelerations and jerks of the Earth's gravity field with J2
// (WGS-72) at the two states. The error r(t) - H(t) is estimated by P - H: a Bezier curve of
// degree 7 in s = (t - t_k)/h, whose control points E_i are the differences of P's control
// points and of H's raised to degree 7; E_0 = E_1 = E_6 = E_7 = 0, as P and H share the
// end positions and velocities.
//
// What the estimate leaves out is bounded by the residual
//   sigma_k = rho W_k + c h dv + 1 m,
//   W_k = max_i |E_i|            (no less than |P - H| anywhere in the interval),
//   rho = min(0.02 + 2.5 e, 0.3)  e: the largest osculating eccentricity of the states,
//   c   = 11/32                   the largest |g10(s)| + |g11(s)| of P's velocity basis,
//   dv  (km/s)                    a bound on |v - dr/dt| of the stored states.
// The first term covers SGP4's departure from J2 dynamics (its periodic terms are of first
// order and depart most near a low perigee of an eccentric orbit), the second that SGP4's
// velocities are not exactly the time derivative of its positions (about 2 cm/s in low
// orbit, but 2-8 m/s for deep-space eccentric orbits and for high-drag objects days from
// their epoch), which P and H both take from the states. Only the caller, who holds the
// propagator, can measure dv. On 10-minute grids the estimate is good to a few metres for
// low near-circular orbits (errors of 2.1-4.3 km, the largest at the lowest perigees) and to
// about 0.35 km for GTO and Molniya orbits (errors up to 12.5 km near a GTO perigee, 10 km
// for Molniya); sigma exceeded the error left by at least a factor 3.5 over 360 sampled
// orbits of every class, with 5- to 15-minute grids and element sets up to ten days old.
//
// Linearity: the interpolation is linear in the stored states, so the error of the
// interpolated separation of two ephemerides on the same epochs is the difference of their
// errors: |E_a - E_b| + sigma_a + sigma_b bounds it, and for two objects that meet at one
// altitude E_a and E_b nearly cancel.
// Reference: for the septic Hermite-Bezier form, G. Farin, "Curves and Surfaces for CAGD",
// 5th ed., ch. 4-6; for J2 gravity, D. Vallado, "Fundamentals of Astrodynamics and
// Applications", 4th ed., sect. 8.7.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/bezier.h"

namespace orv {

// The estimate of one interval.
struct IntervalError {
  std::array<Point3, 4> interior;  // E_2 .. E_5 (km)
  double estimate_bound = 0.0;     // W: max |E_i| (km)
  double residual = 0.0;           // sigma (km)

  // A bound of |r(t) - H(t)| over the interval (km).
  double bound() const { return estimate_bound + residual; }
  // The estimated error as a curve of degree 7 (km).
  Bezier<7> curve() const {
    return {Point3{}, Point3{}, interior[0], interior[1], interior[2], interior[3], Point3{}, Point3{}};
  }
};

// The estimate of a list of states: what the residual needs, and each interval's whole
// bound; an interval's curve is formed again from its two states when it is wanted (it
// takes a few hundred operations, while a catalog of curves would outweigh the states).
struct InterpolationError {
  double rho = 0.0;                // the residual's share of W
  double velocity_mismatch = 0.0;  // dv (km/s)
  std::vector<float> bounds;       // per interval: W + sigma (km), rounded up

  // True when the estimate has one entry per interval of a list of `states` states.
  bool fits(std::size_t states) const { return !bounds.empty() && bounds.size() + 1 == states; }
  // The estimate of the interval between two stored states (of the list it was made
  // from); an infinite residual when a value is not finite.
  IntervalError interval(const CartesianState& a, const CartesianState& b) const;
};

// The estimate of `states` (TEME, km and km/s, in epoch order); no bounds for fewer than
// two states. velocity_mismatch: dv above (km/s). An interval with a value that is not
// finite gets an infinite bound.
InterpolationError estimate_interpolation_error(std::span<const CartesianState> states, double velocity_mismatch);

// Acceleration (km/s^2) of the Earth's gravity with J2 (WGS-72: mu 398600.8 km^3/s^2,
// radius 6378.135 km, J2 0.001082616) at position r (km, an Earth-centred frame whose z
// axis is the pole: TEME).
Point3 j2_acceleration(const Point3& r);

// Its time derivative (km/s^3) along velocity v (km/s): the central difference of
// j2_acceleration over r -/+ v x 1 s (error below 1e-6 of the jerk near the Earth).
Point3 j2_jerk(const Point3& r, const Point3& v);

}  // namespace orv
