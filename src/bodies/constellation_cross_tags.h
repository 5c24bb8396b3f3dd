// Cross-tag detection over a constellation, and association reports of many observation
// collections against it.
//
// An uncorrelated track (UCT) is an orbit fitted to observations that no catalogued
// satellite claimed. It may be a real new object, or observations of a member that were
// filed under the wrong track (a cross-tag). detect_cross_tags decides:
//   1. Proximity: the members that stay within the proximity threshold of the track over
//      the span (get_proximity_report_vs_one, the track as primary; the members' and the
//      track's ephemeris caches are written). Each such member is a candidate; candidates
//      are visited in ascending byte order of their satellite ids.
//   2. For each candidate, the observations whose epochs lie in its proximity windows
//      (the span of the track's ephemeris; raw day counts, 1e-10 day tolerance at both
//      ends; an observation in two windows is taken twice) are grouped into collections
//      (one sensor, one instant; ObservationCollection::get_list), and each collection is
//      associated with the whole constellation (collection_association.h).
//   3. Each collection votes (cross_tag_voting.h): the track's visibility, the number of
//      observations the association left unexplained and whether an association names the
//      candidate decide the vote. The candidates' tallies give the verdict; between equally
//      confident candidates of one result, the one that stayed nearer the track ranks first.
// A candidate is named by its satellite id, while associations name members by member key:
// an association approves the candidate when the member under its key is the candidate
// satellite, so a member held under another key (replaced after a refit, say) votes like
// any other.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/bodies/constellation.h"
#include "src/bodies/satellite.h"
#include "src/elements/cartesian_vector.h"
#include "src/estimation/association/collection_association.h"
#include "src/estimation/observation/observation.h"
#include "src/estimation/observation_collection/observation_collection.h"
#include "src/events/cross_tag.h"
#include "src/events/event_records.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

inline constexpr double kDefaultCrossTagProximity = 10.0;    // km
inline constexpr double kDefaultCrossTagConfidence = 0.75;   // fraction of conclusive votes

// Whether a track at TEME position `track_position` lies within the field of view of a
// sensor at `sensor_position` pointing along `sensor_direction` (any length):
//   u = track - sensor, angle = acos(u . d / (|u| |d|)) in degrees (0 when |u| |d| = 0),
//   the cosine clamped into [-1, 1] (a track on the pointing direction is at 0 deg however
//   the cosine rounds); a track or direction that is not a number is not visible;
//   visible when angle <= L, L = field_of_view / 2 when that exceeds 1 deg, else 1 deg
//   (a NaN field of view gives 1 deg).
bool track_in_field_of_view(const CartesianVector& track_position, const CartesianVector& sensor_position,
                            const CartesianVector& sensor_direction, double field_of_view_deg);

// Copies of the observations (in the given order) whose epoch day count lies in the window
// [start_epoch, end_epoch] of an event whose secondary_id is `candidate_id`, event by event
// (raw day counts, both ends with the 1e-10 day tolerance).
std::vector<Observation> observations_in_windows(std::span<const ProximityEvent> events,
                                                 const std::string& candidate_id,
                                                 std::span<const Observation> observations);

// The vote of one collection about `candidate_id` (a satellite id): its association report
// against the constellation, the approved associations (those naming a member key under
// which the constellation holds the candidate satellite), the orphans, and
// the track's visibility at the collection epoch (the track's propagator state; none:
// not visible). Panic: a track or member whose propagator holds no TLE.
CrossTagEvidence collection_evidence(const Constellation& constellation, const ObservationCollection& collection,
                                     const Satellite& uct, const std::string& candidate_id);

// The verdict on `uct` from the observations over [start, end]. proximity_threshold (km)
// and confidence_threshold default to 10 km and 0.75. A track without an ephemeris (no
// propagator, a propagation error) has no proximity: NoProximityFound.
// Error text: that of the proximity report, for a request it refuses (a span that cannot
// be gridded: an epoch that is not finite, end equal to start, too many epochs); a refused
// search is not a search that found nothing. Panic: a satellite whose propagator holds no
// TLE.
Result<CrossTagReport> detect_cross_tags(Constellation& constellation, Satellite& uct,
                                 std::span<const Observation> observations, const Epoch& start, const Epoch& end,
                                 std::optional<double> proximity_threshold,
                                 std::optional<double> confidence_threshold);

// The association report of every collection against the constellation, in the given
// order; the collections are associated on the process-wide pool, one per unit of work.
std::vector<CollectionAssociationReport> get_association_reports(const Constellation& constellation,
                                                                 std::span<const ObservationCollection> collections);

}  // namespace orv
