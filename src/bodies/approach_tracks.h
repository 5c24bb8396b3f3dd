// Satellites as the close-approach reports search them: each satellite's ephemeris (the
// filter) with the estimated error of its interpolation, and its propagator (the answer),
// as far as the propagator still reproduces the ephemeris.
#pragma once

#include <optional>

#include "src/bodies/satellite.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/ephemeris/radius_band.h"
#include "src/events/propagated_approach.h"

namespace orv {

struct ApproachTrack {
  // The ephemeris, the error of its interpolation and the propagator; the error is empty
  // and the propagator unset when the satellite's propagator does not reproduce the
  // ephemeris (a cache built before its elements changed, or no propagator with a TLE):
  // such a track is searched on its interpolated states, as they are.
  PropagatedTrack track;
  // The band of distances from the Earth's centre that the trajectory stays within
  // (radius_band.h; the interpolated one when there is no error estimate).
  RadiusBand band;

  bool propagated() const { return static_cast<bool>(track.propagate); }
};

// The track of `satellite` over `ephemeris` (built by or cached in the satellite).
//
// The propagator reproduces the ephemeris when its states at eight stored epochs spread
// over the span (the first and the last among them) equal the stored ones (within 1e-6 km
// and 1e-9 km/s). At the same epochs the difference between the propagated velocity and
// the derivative of the propagated position (central difference over 1 s) is measured;
// twice its largest value plus 2 cm/s is the velocity bound of the error estimate
// (interpolation_error.h).
ApproachTrack approach_track(const Satellite& satellite, const Ephemeris& ephemeris);

// The close approach of two tracks under distance_threshold (km): the propagated search
// when both tracks are propagated, else the interpolated one (close_approach_search.h).
Result<std::optional<CloseApproach>> get_close_approach(const ApproachTrack& self, const ApproachTrack& other,
                                                        double distance_threshold);

}  // namespace orv
