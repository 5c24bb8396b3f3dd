// Pair searches of conjunction screening over two ephemerides, a primary (`self`) and a
// secondary (`other`): the closest approach below a threshold, and proximity (the pair
// stays within a threshold over the primary's whole span).
//
// Both scan the primary's covered span in fixed 10-minute steps, estimate inside each step
// the epoch of closest approach under straight, uniform relative motion, and refine that
// estimate by Newton iteration on d/dt |dr|^2 = 2 dr.dv = 0, which converges to the
// nearer minimum or maximum of the separation. They hold shared locks on both ephemerides
// for the whole scan (self.states, other.states, self.grid, other.grid) and may run on
// many threads at once over the same ephemerides.
//
// Epochs compare as raw day counts with the tolerance 1e-10 day (epoch_order.h).
#pragma once

#include <optional>

#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/events/event_records.h"
#include "src/events/scan_step.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

// Epoch of smallest separation of two states under straight, uniform relative motion:
//   t = t_a - (dr.dv)/(dv.dv)/86400 day, dr = r_a - r_b (km), dv = v_a - v_b (km/s),
// in a's time system; a's epoch itself when dv.dv < 1e-12 km^2/s^2. None unless the two
// states lie at one epoch: the same time system and day counts within 1e-10 day.
std::optional<Epoch> estimate_close_approach_epoch(const CartesianState& a, const CartesianState& b);

// A stationary point of the separation of two locked ephemerides.
struct Extremum {
  Epoch epoch;      // (day count, the time system given)
  double distance;  // km
};

// Newton's method on g(t) = dr.dv (km^2/s), zero where the separation is stationary:
// from `start_days`, t += c/86400 with c = -g/g' (s), until |c| < 1e-6 s or after ten
// corrections; the separation is taken at the final t. Both ephemerides are interpolated
// in `system`. The slope g' = dv.dv + dr.da comes from g one second further on (one second
// back near the end of a's span): the relative acceleration matters where the relative
// path is curved (neighbours on one orbit), for which c = -g/(dv.dv), the straight-line
// step, overshoots and runs away from the extremum. It converges to the nearer minimum or
// maximum. None when an interpolation gives none; a zero relative speed makes t not a
// number, for which the interpolation gives none.
std::optional<Extremum> refine_extremum(const EphemerisView& a, const EphemerisView& b, double start_days,
                                        TimeSystem system);
// The minimum of the separation inside [lo, hi] (day counts) where g = dr.dv goes from
// g_lo < 0 to g_hi > 0: the root of g by regula falsi (Illinois variant), kept inside the
// bracket, until the bracket is narrower than 1e-6 s; the separation at that epoch.
// None when an interpolation gives none.
std::optional<Extremum> refine_bracketed_minimum(const EphemerisView& a, const EphemerisView& b, double lo,
                                                double g_lo, double hi, double g_hi, TimeSystem system);
std::optional<double> refine_extremum_distance(const EphemerisView& a, const EphemerisView& b, double start_days,
                                               TimeSystem system);

// Closest approach of `other` to `self` over self's span, reported when below
// distance_threshold (km, strictly). The scan points are start + k x 10 min and self's last
// epoch (the last step is shorter where the span is not a whole number of steps).
// Candidates are refined stationary points that fall in their own scan step [t, t'): the
// Newton refinement from each step's linear estimate, and the bracketed minimum of every
// step over which dr.dv goes from negative to positive (the linear estimate alone misses
// minima where the relative path curves within the step, as it does for crossing LEO
// orbits); the earliest of equal minima is kept.
// The scan stops at the first scan point where the two interpolated states do not lie at
// one epoch (outside other's span). None when self is empty or nothing was found.
// Error text: the scan cannot advance (the day counts are too large for a 10-minute step
// to change them).
Result<std::optional<CloseApproach>> get_close_approach(const Ephemeris& self, const Ephemeris& other,
                                                        double distance_threshold);

// Minimum and maximum separation over self's span (the two end points and every refined
// stationary point), reported when the maximum is at most distance_threshold (km). The
// straight-line estimate always points at a minimum, so a maximum between the ends counts
// only where a refinement happens to converge to it. Where
// other does not cover self's span its first or last state stands in. None when self is
// empty, an interpolation gives none, or the maximum exceeds the threshold.
// Error text: the scan cannot advance (as above).
Result<std::optional<ProximityEvent>> get_proximity_event(const Ephemeris& self, const Ephemeris& other,
                                                          double distance_threshold);

}  // namespace orv
