// Constellation-wide screening reports: close approaches and proximity of one satellite
// against every member and of every member against every other, horizon accesses of every
// member from one ground site, and manoeuvres of every member against a later version of
// the constellation.
//
// Every report answers for the window [start, end] it is asked for. The pair reports lay
// the target and every member on the window's screening grid (approach_tracks.h: a cache
// holding that grid is used as it is, a cache covering the window gives the states it
// stores on the grid's epochs, otherwise the grid is built and cached; the close-approach
// report against one builds on copies, so the members' caches do not change) and answer
// with the propagators on the process-wide pool; the access report samples each member's
// propagator directly. Every member is paired with its track directly, so members held
// under keys other than their satellite ids take part like any other. Partial results are
// joined in index order, so a report is the same at any thread count. Records name
// satellites by the ids stored in the ephemerides (access records: the satellites' ids).
//
// An end before start gives the instant at start (grids of the single state at start), so
// a report over such a span holds what that instant shows: proximity events of pairs
// within the threshold at start, in practice nothing else.
//
// Errors (texts): a request that cannot make a grid (an epoch that is not finite, a span
// shorter than the epoch tolerance, a step or minimum duration that is zero, negative or not
// a number, a grid of too many epochs), and the errors of the searches (a scan that cannot
// advance). Panic: a satellite whose propagator holds no TLE.
#pragma once

#include "src/bodies/constellation.h"
#include "src/bodies/observatory.h"
#include "src/bodies/satellite.h"
#include "src/events/reports.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

// Close approaches of every member to `target` below distance_threshold (km), the target
// as primary. The target's track is made first (its cache may be written). Members take
// part when both they and the target have elements and the member's satellite id differs
// from the target's; their tracks are made on copies, so the members' caches do not
// change. Each pair is answered by the propagators, the
// ephemerides filtering (approach_tracks.h). A member whose trajectory's radius band lies
// farther than the threshold from the target's (radius_band.h) is not searched; that
// changes no record. Records follow member order. An empty report when the target's
// ephemeris cannot be built.
Result<CloseApproachReport> get_ca_report_vs_one(Constellation& constellation, Satellite& target, const Epoch& start,
                                                 const Epoch& end, double distance_threshold);

// Close approaches among all members below distance_threshold (km): every unordered pair
// (i, j), i < j in the list of members that have an ephemeris (member order), whose members
// both have elements, searched with member i as primary and answered by the propagators,
// the ephemerides filtering (approach_tracks.h). Records are ordered by (i, j). Pairs
// whose trajectories provably stay farther apart than the threshold are not searched:
// those whose radius bands lie farther apart (radius_band.h), then those the control-point
// bound rules out (constellation_screening.h); that changes no record. (Mean apogee and
// perigee cannot rule a pair out: the propagated radius leaves the band between them by
// several km.)
Result<CloseApproachReport> get_ca_report_vs_many(Constellation& constellation, const Epoch& start, const Epoch& end,
                                                  double distance_threshold);

// Proximity of every member to `target` (the target as primary; no element test, no id
// test: a member holding the target itself yields an event against itself), as the
// propagators give it (propagated_proximity.h). Pairs farther apart than the threshold at
// the window's start, or whose radius bands lie farther apart, hold no event and are not
// searched. Events follow member order. An empty report when the target has no track.
Result<ProximityReport> get_proximity_report_vs_one(Constellation& constellation, Satellite& target,
                                                    const Epoch& start, const Epoch& end, double distance_threshold);

// Proximity of every unordered pair (i, j), i < j, member i as primary, as above; events
// by (i, j).
Result<ProximityReport> get_proximity_report_vs_many(Constellation& constellation, const Epoch& start,
                                                     const Epoch& end, double distance_threshold);

// Horizon accesses of every member above min_el (deg) from `site`, lasting at least
// min_duration, from the member's propagated states (satellite_reports.h); members without
// a propagator or a state at start take no part. Accesses are joined in member order, each
// member's in time order.
Result<HorizonAccessReport> get_horizon_access_report(Constellation& constellation, const Observatory& site,
                                                      const Epoch& start, const Epoch& end, double min_el,
                                                      const TimeSpan& min_duration);

// Manoeuvres: for every member with a track, the member of `future` under the same key
// (none: skipped; future members without a current counterpart are never visited), the
// current one as primary, from the propagated close approach and states
// (distance_threshold km, velocity_threshold m/s). Events follow member order. Both
// constellations' caches may be written.
Result<ManeuverReport> get_maneuver_events(Constellation& constellation, Constellation& future, const Epoch& start,
                                           const Epoch& end, double distance_threshold, double velocity_threshold);

}  // namespace orv
