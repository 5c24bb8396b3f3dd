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

#include <limits>
#include <optional>

#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/events/event_records.h"
#include "src/events/scan_step.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

// The part of the time line a search answers for (raw day counts, inclusive): a report's
// window. The default is the whole time line, so that a search covers what the
// ephemerides cover.
struct SearchWindow {
  double first = -std::numeric_limits<double>::infinity();
  double last = std::numeric_limits<double>::infinity();
};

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
// The stationary point of the separation inside [lo, hi] (day counts) where g = dr.dv
// changes sign (from g_lo < 0 to g_hi > 0 about a minimum, from g_lo > 0 to g_hi < 0
// about a maximum): the root of g by regula falsi (Illinois variant), kept inside the
// bracket, until the bracket is narrower than 1e-6 s; the separation at that epoch.
// None when an interpolation gives none.
std::optional<Extremum> refine_bracketed_extremum(const EphemerisView& a, const EphemerisView& b, double lo,
                                                 double g_lo, double hi, double g_hi, TimeSystem system);

// Closest approach of `other` to `self` over self's span inside `window` ([start, end]:
// from the later of self's first epoch and the window's first to the earlier of the last
// ones), reported when below distance_threshold (km, strictly). The scan points are
// start + k x 10 min and end (the last step is shorter where the span is not a whole
// number of steps).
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
                                                        double distance_threshold,
                                                        const SearchWindow& window = SearchWindow{});

// Minimum and maximum separation over self's span inside `window` ([start, end] as
// above): the two end points, every scan point, and every stationary point of the
// separation, refined (Newton from each step's straight-line estimate, and regula falsi
// over every step in which dr.dv changes sign: from negative to positive about a minimum,
// from positive to negative about a maximum). Reported, with start and end as its epochs,
// when the maximum is at most distance_threshold (km). Where other does not cover the span
// its first or last state stands in. None when self is empty, the window holds none of
// self's span, an interpolation gives none, or the maximum exceeds the threshold (or is
// not a number).
// Error text: the scan cannot advance (as above).
Result<std::optional<ProximityEvent>> get_proximity_event(const Ephemeris& self, const Ephemeris& other,
                                                          double distance_threshold,
                                                          const SearchWindow& window = SearchWindow{});

}  // namespace orv
