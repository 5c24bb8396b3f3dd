// Cross-tag detection over a constellation and its collection association reports.
#include "src/bodies/constellation_cross_tags.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "src/bodies/constellation_reports.h"
#include "src/elements/ephemeris/epoch_order.h"
#include "src/events/cross_tag_voting.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

// The half angle is floored at kMinimumVisibilityLimit, so even a very narrow or non-numeric field
// of view keeps a 1 deg cone of visibility.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kHalfFieldOfViewFactor = 0.5;
constexpr double kMinimumVisibilityLimit = 1.0;  // deg

// sqrt((x^2 + y^2) + z^2).
double norm(const CartesianVector& v) { return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z); }

// Candidate ids: the events' secondary ids in ascending byte order, without repeats.
std::vector<std::string> candidate_ids(const std::vector<ProximityEvent>& events) {
  std::vector<std::string> ids;
  ids.reserve(events.size());
  for (const ProximityEvent& e : events) ids.push_back(e.secondary_id);
  // unique only drops adjacent repeats, so the sort comes first to make every repeat adjacent; for
  // example {"b", "a", "b"} becomes {"a", "b"}.
  std::stable_sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace

bool track_in_field_of_view(const CartesianVector& track_position, const CartesianVector& sensor_position,
                            const CartesianVector& sensor_direction, double field_of_view_deg) {
  const CartesianVector u{track_position.x - sensor_position.x, track_position.y - sensor_position.y,
                          track_position.z - sensor_position.z};
  const CartesianVector& d = sensor_direction;
  // This product is zero when the track sits at the sensor or the direction has zero length. The
  // division below then gives a non-number, which the check at the next step replaces.
  const double norms = norm(d) * norm(u);
  // The cosine is clamped into [-1, 1]: rounding can push it just past 1 for a track on the
  // pointing direction, whose angle is then 0, not a NaN. A NaN cosine stays NaN.
  const double cosine = std::clamp(((u.x * d.x + u.y * d.y) + u.z * d.z) / norms, -1.0, 1.0);
  // With a zero product the angle is set to 0, so a track at the sensor position, or any track
  // seen along a zero direction, counts as visible.
  const double angle = norms == 0.0 ? 0.0 : kDegreesPerRadian * std::acos(cosine);
  const double half = kHalfFieldOfViewFactor * field_of_view_deg;
  // For example, a 1.5 deg field gives half 0.75, below the floor, so the limit is 1 deg, while a
  // 30 deg field gives 15 deg. A NaN half fails the comparison and also yields 1 deg.
  const double limit = half > kMinimumVisibilityLimit ? half : kMinimumVisibilityLimit;
  // A NaN angle fails this comparison, so a track or direction that is not a number is never
  // visible.
  return angle <= limit;
}

std::vector<Observation> observations_in_windows(std::span<const ProximityEvent> events,
                                                 const std::string& candidate_id,
                                                 std::span<const Observation> observations) {
  std::vector<Observation> taken;
  for (const ProximityEvent& event : events) {
    if (event.secondary_id != candidate_id) continue;
    // Windows compare bare day counts and ignore the time system. An observation that lies inside
    // two of the candidate's events is copied once for each.
    const double first = event.start_epoch.days_since_1950;
    const double last = event.end_epoch.days_since_1950;
    for (const Observation& o : observations) {
      const double t = o.epoch().days_since_1950;
      if (epoch_order::at_or_before(first, t) && epoch_order::at_or_before(t, last)) taken.push_back(o);
    }
  }
  return taken;
}

CrossTagEvidence collection_evidence(const Constellation& constellation, const ObservationCollection& collection,
                                     const Satellite& uct, const std::string& candidate_id) {
  // The same member snapshot feeds both the association report and the candidate key set, so the
  // keys named by associations and the keys checked here come from one listing.
  const std::vector<SatelliteMember> members = constellation.members();
  CollectionAssociationReport report = get_association_report(collection, members);

  // Associations name members by key, the candidate is a satellite id: an association
  // approves the candidate when the member under its key is that satellite.
  std::unordered_set<std::string_view> candidate_keys;
  // Several keys can hold the candidate satellite, and an association naming any of them counts as
  // approving.
  for (const SatelliteMember& m : members)
    if (m.satellite->id == candidate_id) candidate_keys.insert(*m.key);

  CrossTagEvidence evidence;
  evidence.epoch = collection.epoch();
  // This reads the first observation, so the collection must hold at least one.
  evidence.sensor_id = collection.observations().front().sensor().id;
  for (const ObservationAssociation& a : report.associations)
    if (candidate_keys.contains(a.satellite_id)) evidence.approved_associations.push_back(a);
  evidence.orphan_count = report.orphan_observations.size();
  evidence.approved_satellite_matched = !evidence.approved_associations.empty();

  // When the track has no state at the collection epoch, it is treated as not visible.
  const std::optional<CartesianState> track = uct.get_state_at_epoch(collection.epoch());
  evidence.uct_was_visible = track && track_in_field_of_view(track->position, collection.sensor_position(),
                                                             collection.sensor_direction(),
                                                             collection.field_of_view());
  // The vote reads the orphan count before the orphans are moved out below, so this line must stay
  // ahead of that move.
  evidence.conclusion = cross_tag_vote(evidence.uct_was_visible, report.orphan_observations.size(),
                                       evidence.approved_satellite_matched);
  evidence.orphan_observations = std::move(report.orphan_observations);
  return evidence;
}

Result<CrossTagReport> detect_cross_tags(Constellation& constellation, Satellite& uct,
                                         std::span<const Observation> observations, const Epoch& start,
                                         const Epoch& end, std::optional<double> proximity_threshold,
                                         std::optional<double> confidence_threshold) {
  const double proximity = proximity_threshold.value_or(kDefaultCrossTagProximity);
  const double confidence = confidence_threshold.value_or(kDefaultCrossTagConfidence);

  // A track without an ephemeris gives an empty report, not an error.
  auto proximity_report = get_proximity_report_vs_one(constellation, uct, start, end, proximity);
  // A refused proximity request is passed on as an error, while a search that found no member
  // nearby ends in the no-proximity report.
  if (!proximity_report) return std::move(proximity_report).take_error();
  if (proximity_report->events.empty()) return no_proximity_report(uct.id);
  const std::vector<ProximityEvent>& events = proximity_report->events;

  std::vector<CandidateAnalysis> analyses;
  for (const std::string& candidate : candidate_ids(events)) {
    std::vector<Observation> taken = observations_in_windows(events, candidate, observations);
    // A candidate with no observation inside its windows casts no vote and gets no analysis.
    if (taken.empty()) continue;
    std::vector<CrossTagEvidence> evidence;
    for (const ObservationCollection& collection : ObservationCollection::get_list(std::move(taken)))
      evidence.push_back(collection_evidence(constellation, collection, uct, candidate));
    // Only candidates whose tally gives an analysis reach the decision.
    if (auto analysis = tally_candidate(candidate, std::move(evidence))) analyses.push_back(std::move(*analysis));
  }
  return decide_cross_tag(uct.id, std::move(analyses), events, confidence);
}

std::vector<CollectionAssociationReport> get_association_reports(const Constellation& constellation,
                                                                 std::span<const ObservationCollection> collections) {
  const std::vector<SatelliteMember> members = constellation.members();
  // Each parallel index writes only its own slot and reads the shared member list, so no lock is
  // needed. Unpacking the slots afterwards keeps the collections' order.
  std::vector<std::optional<CollectionAssociationReport>> slots(collections.size());
  pool::parallel_for(collections.size(),
                     [&](std::size_t i) { slots[i] = get_association_report(collections[i], members); });
  std::vector<CollectionAssociationReport> reports;
  reports.reserve(slots.size());
  for (auto& slot : slots) reports.push_back(std::move(*slot));
  return reports;
}

}  // namespace orv
