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
// candidate of highest confidence (ties: the earlier candidate) decides; it is accepted
// unless its confidence is below the threshold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "src/events/cross_tag.h"

namespace orv {

// The vote of one collection ("REAL_UCT", "CROSS_TAG" or "INCONCLUSIVE").
const char* cross_tag_vote(bool track_visible, std::size_t orphan_count, bool candidate_matched);

// The tally of one candidate's evidence (in collection order), counting the conclusions
// "REAL_UCT" and "CROSS_TAG" (any other text is inconclusive); none when no vote is
// conclusive. The evidence is kept in the analysis.
std::optional<CandidateAnalysis> tally_candidate(std::string candidate_id, std::vector<CrossTagEvidence> evidence);

// The verdict on track `uct_id` from the candidates' tallies, given in candidate order:
// ranked by confidence, descending, equal confidences keeping their order; the best is
// accepted unless confidence_threshold > its confidence (a NaN threshold accepts), else
// the verdict is InsufficientEvidence. The best candidate's id, counts and evidence are
// reported either way, all tallies in ranked order. No tallies: the
// NoObservationsDuringProximity report.
CrossTagReport decide_cross_tag(std::string uct_id, std::vector<CandidateAnalysis> analyses,
                                double confidence_threshold);

// The report when no catalogued satellite came close: NoProximityFound, no candidate,
// confidence 0, no counts, no evidence.
CrossTagReport no_proximity_report(std::string uct_id);

// Reason texts.
inline constexpr const char* kNoProximityReason = "No proximity events found";
inline constexpr const char* kNoObservationsReason = "No observations during proximity windows or insufficient evidence";

}  // namespace orv
