// Records of cross-tag analysis: whether an uncorrelated track (UCT) is a real new object
// or observations of a catalogued satellite filed under the wrong track.
//
// One CrossTagEvidence is the vote of one observation collection about one candidate
// satellite; a CandidateAnalysis tallies the votes about one candidate; the CrossTagReport
// is the verdict on the track. Plain values: copying one copies its strings, lists and the
// observation records inside. The voting rules live with the detection
// (src/bodies/constellation_cross_tags.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/estimation/association/observation_association.h"
#include "src/estimation/observation/observation.h"
#include "src/time/epoch.h"

namespace orv {

// Verdicts, with their fixed numeric values.
enum class CrossTagResult : std::uint8_t {
  NoProximityFound = 0,               // no catalogued satellite came close to the track
  NoObservationsDuringProximity = 1,  // proximity found, but no candidate could be analysed
  InsufficientEvidence = 2,           // the best candidate's confidence stayed below the threshold
  RealUCT = 3,                        // the track is a real uncorrelated object
  CrossTag = 4,                       // the track is a cross-tagged catalogued satellite
};

// "NoProximityFound", "NoObservationsDuringProximity", "InsufficientEvidence", "RealUCT",
// "CrossTag".
const char* name_of(CrossTagResult result);

// Vote texts of a CrossTagEvidence.
inline constexpr const char* kVoteRealUct = "REAL_UCT";
inline constexpr const char* kVoteCrossTag = "CROSS_TAG";
inline constexpr const char* kVoteInconclusive = "INCONCLUSIVE";

// One observation collection's vote about one candidate.
struct CrossTagEvidence {
  Epoch epoch;                         // epoch of the collection
  std::string sensor_id;               // sensor that made the collection
  std::uint64_t orphan_count = 0;      // observations its association report left unassociated
  bool approved_satellite_matched = false;  // approved_associations is not empty
  bool uct_was_visible = false;        // the track lay within the sensor's field of view
  std::string conclusion;              // "REAL_UCT", "CROSS_TAG" or "INCONCLUSIVE" (any text accepted)
  std::vector<ObservationAssociation> approved_associations;  // associations to the candidate
  std::vector<Observation> orphan_observations;               // the unassociated observations
};

// One candidate's tally.
struct CandidateAnalysis {
  std::string candidate_id;  // id of the candidate satellite
  CrossTagResult result = CrossTagResult::NoProximityFound;
  double confidence = 0.0;   // fraction of conclusive votes behind `result`, 0 to 1
  std::uint64_t real_uct_votes = 0;
  std::uint64_t cross_tag_votes = 0;
  std::uint64_t inconclusive_votes = 0;
  std::uint64_t total_collections_analyzed = 0;
  std::vector<CrossTagEvidence> evidence;  // the votes behind the tally, in collection order
};

// The verdict on one track.
struct CrossTagReport {
  std::string uct_id;  // id of the uncorrelated track
  CrossTagResult result = CrossTagResult::NoProximityFound;
  std::optional<std::string> approved_candidate_id;  // the best candidate, if any
  double confidence = 0.0;                           // 0 to 1
  std::vector<CrossTagEvidence> evidence;            // the best candidate's votes
  std::string reason;                                // human-readable explanation
  std::uint64_t total_collections_analyzed = 0;
  std::uint64_t real_uct_votes = 0;
  std::uint64_t cross_tag_votes = 0;
  std::uint64_t inconclusive_votes = 0;
  std::vector<CandidateAnalysis> all_candidates;     // every candidate's tally, best first
};

}  // namespace orv
