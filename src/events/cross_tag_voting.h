// Voting rules of cross-tag analysis, on the records of cross_tag.h.
//
// Each observation collection taken while a candidate satellite was close to the track
// votes once about that candidate:
//   REAL_UCT      the track lay in the sensor's field of view and at least one observation
//                 of the collection stayed unassociated (something there that no member
//                 explains);
//   CROSS_TAG     otherwise, when nothing stayed unassociated and at least one association
//                 names the candidate (the candidate explains what the sensor saw);
//   INCONCLUSIVE  anything else.
// A candidate with R real and X cross-tag votes (T = R + X > 0) is a RealUCT candidate
// when R > 0, with confidence R / T, else a CrossTag candidate with confidence X / T. The
// candidate of highest confidence decides; it is accepted unless its confidence is below
// the threshold. Among candidates of equal confidence and equal result, the one that stayed
// nearest to the track (the smaller greatest separation of its proximity event) ranks first:
// two neighbours that both explain every frame are told apart by which one the track flew
// with; byte order of the id decides only between equally near ones.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/events/cross_tag.h"
#include "src/events/event_records.h"

namespace orv {

// The vote of one collection ("REAL_UCT", "CROSS_TAG" or "INCONCLUSIVE").
const char* cross_tag_vote(bool track_visible, std::size_t orphan_count, bool candidate_matched);

// The tally of one candidate's evidence (in collection order), counting the conclusions
// "REAL_UCT" and "CROSS_TAG" (any other text is inconclusive); none when no vote is
// conclusive. The evidence is kept in the analysis.
std::optional<CandidateAnalysis> tally_candidate(std::string candidate_id, std::vector<CrossTagEvidence> evidence);

// The verdict on track `uct_id` from the candidates' tallies, given in candidate order
// (ascending id), and the proximity events the candidates came from (`secondary_id` = the
// candidate id, `maximum_distance` in km).
// Ranking: a stable sort by confidence, descending (equal confidences keep candidate order);
// then, within each run of equal confidence, the candidates of one result are reordered
// among the places that result already holds, by (separation, id): the separation of a
// candidate is the smallest `maximum_distance` of its events (several events under one id:
// the smallest; NaN distances are skipped; none left: NaN), NaN separations last, ids in
// byte order. Candidates of equal confidence but different results keep their relative order.
// The best (first) is accepted unless confidence_threshold > its confidence (a NaN threshold
// accepts), else the verdict is InsufficientEvidence. The best candidate's id, counts and
// evidence are reported either way, all tallies in ranked order. No tallies: the
// NoObservationsDuringProximity report.
CrossTagReport decide_cross_tag(std::string uct_id, std::vector<CandidateAnalysis> analyses,
                                std::span<const ProximityEvent> events, double confidence_threshold);

// The report when no catalogued satellite came close: NoProximityFound, no candidate,
// confidence 0, no counts, no evidence.
CrossTagReport no_proximity_report(std::string uct_id);

// Reason texts.
inline constexpr const char* kNoProximityReason = "No proximity events found";
inline constexpr const char* kNoObservationsReason = "No observations during proximity windows or insufficient evidence";

}  // namespace orv
