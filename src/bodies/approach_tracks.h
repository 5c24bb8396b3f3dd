// Satellites as the screening reports search them: each satellite's ephemeris on the
// report's grid (the filter) with the estimated error of its interpolation, and its
// propagator (the answer).
//
// Every satellite of a report is laid on one grid, that of a fresh screening build over the
// report's window [start, end] (grid_epochs.h: 10-minute steps, a quarter of the span at
// most, a last state at end), so that every pair shares its epochs and the reports answer
// for that window alone, whatever a satellite caches:
//   - a cache holding exactly that grid is used as it is, and the data derived from it
//     (error estimate, radius band) are made once per cache;
//   - a cache covering the window on another grid (another span, step or phase) gives the
//     states it stores on grid epochs, the propagator the others (the cache is not
//     changed);
//   - otherwise the grid is built (Satellite::get_ephemeris) and cached.
// A satellite without a propagator holding a TLE keeps the ephemeris it caches over the
// window, searched on its interpolated states inside the window.
#pragma once

#include <memory>
#include <optional>

#include "src/bodies/grid_epochs.h"
#include "src/bodies/satellite.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/ephemeris/radius_band.h"
#include "src/events/propagated_approach.h"

namespace orv {

struct ApproachTrack {
  // The ephemeris, the error of its interpolation, the propagator and the window searched;
  // the error is empty and the propagator unset when the satellite's propagator does not
  // reproduce the ephemeris (no propagator with a TLE): such a track is searched on its
  // interpolated states, as they are.
  PropagatedTrack track;
  // The band of distances from the Earth's centre that the trajectory stays within
  // (radius_band.h; the interpolated one when there is no error estimate).
  RadiusBand band;
  // The first stored state (the window's start on a report grid); none when the ephemeris
  // holds none.
  std::optional<CartesianState> first;

  bool propagated() const { return static_cast<bool>(track.propagate); }
};

// True when the two tracks provably do not stay within `distance` (km) of each other:
// their first states lie at one epoch (same day count and time system), farther apart.
// Reports of proximity skip such pairs before any lock is taken.
bool apart_at_first_state(const ApproachTrack& a, const ApproachTrack& b, double distance);

// The track of `satellite` over `ephemeris` (built by or cached in the satellite), searched
// over the ephemeris's whole span.
//
// The propagator reproduces the ephemeris when its states at eight stored epochs spread
// over the span (the first and the last among them) equal the stored ones (within 1e-6 km
// and 1e-9 km/s). At the same epochs the difference between the propagated velocity and
// the derivative of the propagated position (central difference over 1 s) is measured;
// twice its largest value plus 2 cm/s is the velocity bound of the error estimate
// (interpolation_error.h). What this derives from the ephemeris is kept with it
// (Ephemeris::derived) for as long as it holds the same states and the satellite the same
// library key.
ApproachTrack approach_track(const Satellite& satellite, const Ephemeris& ephemeris);

// The screening grid of a report over [start, end] (grid_epochs.h, 10-minute step), or the
// text of a request that cannot make one.
Result<GridEpochs> screening_grid(const Epoch& start, const Epoch& end);

// The track of `satellite` over the report grid, as described above (a build is cached in
// `satellite`); none without a propagator with a TLE and without a cache covering the
// window, or without a state at the grid's start.
std::optional<ApproachTrack> screening_track(Satellite& satellite, const GridEpochs& grid);

// The close approach of two tracks under distance_threshold (km): the propagated search
// when both tracks are propagated, else the interpolated one inside self's window
// (close_approach_search.h).
Result<std::optional<CloseApproach>> get_close_approach(const ApproachTrack& self, const ApproachTrack& other,
                                                        double distance_threshold);

}  // namespace orv
