// Proximity of two satellites as their propagators give it, with their ephemerides as the
// filter (propagated_pair.h): the least and the greatest propagated separation over the
// span both cover inside self's window, and an event exactly when that greatest
// separation is at most the threshold (the pair stays within it over the whole span).
//
//  1. The separations at the piece boundaries (the stored epochs, where the stored states
//     are the propagated ones) start both extremes; one above the threshold ends the
//     search with no event.
//  2. Maximum. A piece whose estimated separation (control points, plus the residuals)
//     stays at most the greatest separation found so far cannot hold a greater one. Every
//     other piece is sampled on the propagators at its ends and three inner points, and
//     each change of sign of p = dr . d(dr)/dt from positive to negative is located by
//     regula falsi (Illinois), the rate d(dr)/dt being that of the propagated positions (a
//     four-point central difference: SGP4's velocities depart from it by up to metres per
//     second, which moves the stationary points of slow pairs by minutes). A separation
//     above the threshold ends the search with no event.
//  3. Minimum. Likewise on the pieces whose estimated separation may come below the least
//     separation found so far, locating the changes of sign from negative to positive.
// Both extremes are then within 1 m of the propagated separation's (the stationary points
// are located to 1e-4 s, where the separation changes by far less). Between two samples
// (a quarter of a piece, 2.5 minutes at most) the separation is taken to turn at most
// once: its turns lie half a revolution of the relative motion apart.
#pragma once

#include <optional>

#include "src/events/event_records.h"
#include "src/events/propagated_pair.h"
#include "src/lib/result.h"

namespace orv {

// The proximity event of `other` to `self` within distance_threshold (km), named by the
// ephemerides' satellite ids, its start and end the span searched (self's time system).
// None when the separation exceeds the threshold somewhere in the span, when the
// threshold is not a number, or when the span is empty. Where the propagated search does
// not fit the tracks (propagated_approach.h), the interpolated search answers inside
// self's window.
// Error text: that of the interpolated search.
Result<std::optional<ProximityEvent>> get_propagated_proximity_event(const PropagatedTrack& self,
                                                                     const PropagatedTrack& other,
                                                                     double distance_threshold);

}  // namespace orv
