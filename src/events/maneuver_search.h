// Manoeuvre detection at a close approach: the relative velocity of two ephemerides at
// their closest approach, in the primary's radial, in-track and cross-track axes.
#pragma once

#include <optional>

#include "src/elements/ephemeris/ephemeris.h"
#include "src/events/event_records.h"
#include "src/events/propagated_pair.h"
#include "src/lib/result.h"

namespace orv {

// 1. The close approach of `other` to `self` below distance_threshold (km); none: none.
// 2. Both states at its epoch (other's, then self's, each lookup under its own locks).
// 3. The relative-state array of the library (primary self, secondary other, flag 1, the
//    close approach's day count as it stands): position 5 is |v_other - v_self| (km/s),
//    positions 6..8 the radial, in-track and cross-track components (km/s).
// 4. An event when 1000 x position 5 reaches velocity_threshold (m/s; equal passes),
//    with delta_v = 1000 x positions 6..8 (m/s).
// Error text: that of the close-approach search.
Result<std::optional<ManeuverEvent>> get_maneuver_event(const Ephemeris& self, const Ephemeris& other,
                                                        double distance_threshold, double velocity_threshold);

// The same for two satellites as their propagators give them: the propagated close
// approach (propagated_approach.h) and both propagated states at its epoch. Where the
// propagated search does not fit the tracks, the search above answers inside self's
// window.
Result<std::optional<ManeuverEvent>> get_propagated_maneuver_event(const PropagatedTrack& self,
                                                                   const PropagatedTrack& other,
                                                                   double distance_threshold,
                                                                   double velocity_threshold);

}  // namespace orv
