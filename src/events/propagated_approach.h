// The close approach of two satellites as their propagators give it, found with their
// ephemerides as the filter.
//
// The interpolated ephemerides (10-minute Hermite grids) are fast to search but off by up
// to 4.3 km in low orbit (at a 255 km perigee) and 12.5 km near the perigee of a GTO; their
// errors nearly cancel for two objects that meet at one altitude, not for an eccentric
// object meeting anything.
// So the search runs in two stages:
//  1. Filter. The common span is cut into pieces at the stored epochs of both
//     ephemerides (propagated_pair.h). A piece whose estimated separation provably stays
//     farther than the threshold plus the residuals (separation_bound.h) cannot hold an
//     approach under the threshold.
//  2. Answer. On every other piece the propagators give the states. Minima of the
//     separation lie where g = dr.dv goes from negative to positive: a change of sign over
//     the piece is located by regula falsi (Illinois), else the piece is sampled at four
//     inner points and each change of sign between samples located. SGP4's velocities
//     are not exactly the derivative of its positions (by up to metres per second), so a
//     minimum that may lie under the threshold is then polished by Newton's method on
//     dr . d(dr)/dt with the derivative of the propagated positions (a four-point central
//     difference over 4 s), to 1e-6 s; its separation is that of the propagated positions.
// The result is the smallest such minimum (the earlier of equal ones) when it lies under
// the threshold (strictly): within 1 m of the minimum of the propagated separation and,
// where the relative speed exceeds 10 m/s, within 1 ms of its epoch.
//
// Span: as the interpolated search (close_approach_search.h), from self's first epoch (or
// the first of self's window, when later) while other covers it: nothing when other does
// not cover that epoch, else up to the earliest of the two last epochs and the window's
// last. Minima at the span's ends that are not stationary points do not count.
//
// The ephemerides are read under their read locks (self's before other's) for the whole
// search; the propagators run meanwhile on the calling thread.
#pragma once

#include <optional>

#include "src/events/event_records.h"
#include "src/events/propagated_pair.h"
#include "src/lib/result.h"

namespace orv {

// Closest propagated approach of `other` to `self` under distance_threshold (km), named by
// the ephemerides' satellite ids, at an epoch in the time system of self's first state.
// When a track's error estimate does not fit its ephemeris (a state was added after they
// were estimated), an ephemeris holds fewer than two states, or the two ephemerides'
// states lie in different time systems, the interpolated search answers instead (inside
// self's window).
// Error text: that of the interpolated search.
Result<std::optional<CloseApproach>> get_propagated_close_approach(const PropagatedTrack& self,
                                                                   const PropagatedTrack& other,
                                                                   double distance_threshold);

}  // namespace orv
