// Voting rules of cross-tag analysis: the collection vote, the candidate tally and the
// verdict with its reason text.
#include "src/events/cross_tag_voting.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv {

namespace {

constexpr double kPercent = 100.0;

// A fraction as a percentage with one decimal ("75.0", "33.3"); "NaN" and "inf" as such.
std::string percent(double fraction) {
  const double value = kPercent * fraction;
  if (std::isnan(value)) return "NaN";
  return fmt::format("{:.1f}", value);
}

CrossTagReport empty_report(std::string uct_id, CrossTagResult result, const char* reason) {
  CrossTagReport report;
  report.uct_id = std::move(uct_id);
  report.result = result;
  report.reason = reason;
  return report;
}

// The reason of a verdict about the best candidate `best`.
std::string reason_text(const CandidateAnalysis& best, bool accepted, double confidence_threshold) {
  const std::uint64_t conclusive = best.real_uct_votes + best.cross_tag_votes;
  const std::uint64_t behind = best.result == CrossTagResult::RealUCT ? best.real_uct_votes : best.cross_tag_votes;
  if (!accepted)
    return fmt::format("Confidence {}% below threshold {}% ({} of {} conclusive votes) vs {}",
                       percent(best.confidence), percent(confidence_threshold), behind, conclusive,
                       best.candidate_id);
  if (best.result == CrossTagResult::RealUCT)
    return fmt::format("Real UCT with {}% confidence ({} of {} conclusive votes) vs {}", percent(best.confidence),
                       behind, conclusive, best.candidate_id);
  return fmt::format("Cross-tag detected with {}% confidence ({} of {} conclusive votes) - likely same as {}",
                     percent(best.confidence), behind, conclusive, best.candidate_id);
}

}  // namespace

const char* cross_tag_vote(bool track_visible, std::size_t orphan_count, bool candidate_matched) {
  if (track_visible && orphan_count > 0) return kVoteRealUct;
  if (orphan_count == 0 && candidate_matched) return kVoteCrossTag;
  return kVoteInconclusive;
}

std::optional<CandidateAnalysis> tally_candidate(std::string candidate_id, std::vector<CrossTagEvidence> evidence) {
  std::uint64_t real = 0;
  std::uint64_t cross = 0;
  for (const CrossTagEvidence& e : evidence) {
    if (e.conclusion == kVoteRealUct) ++real;
    else if (e.conclusion == kVoteCrossTag) ++cross;
  }
  const std::uint64_t conclusive = real + cross;
  if (conclusive == 0) return std::nullopt;
  CandidateAnalysis analysis;
  analysis.candidate_id = std::move(candidate_id);
  analysis.result = real > 0 ? CrossTagResult::RealUCT : CrossTagResult::CrossTag;
  analysis.confidence = static_cast<double>(real > 0 ? real : cross) / static_cast<double>(conclusive);
  analysis.real_uct_votes = real;
  analysis.cross_tag_votes = cross;
  analysis.total_collections_analyzed = evidence.size();
  analysis.inconclusive_votes = evidence.size() - conclusive;
  analysis.evidence = std::move(evidence);
  return analysis;
}

CrossTagReport decide_cross_tag(std::string uct_id, std::vector<CandidateAnalysis> analyses,
                                double confidence_threshold) {
  if (analyses.empty())
    return empty_report(std::move(uct_id), CrossTagResult::NoObservationsDuringProximity, kNoObservationsReason);
  std::stable_sort(analyses.begin(), analyses.end(),
                   [](const CandidateAnalysis& a, const CandidateAnalysis& b) { return a.confidence > b.confidence; });
  const CandidateAnalysis& best = analyses.front();
  const bool accepted = !(confidence_threshold > best.confidence);

  CrossTagReport report;
  report.uct_id = std::move(uct_id);
  report.result = accepted ? best.result : CrossTagResult::InsufficientEvidence;
  report.reason = reason_text(best, accepted, confidence_threshold);
  report.approved_candidate_id = best.candidate_id;
  report.confidence = best.confidence;
  report.real_uct_votes = best.real_uct_votes;
  report.cross_tag_votes = best.cross_tag_votes;
  report.inconclusive_votes = best.inconclusive_votes;
  report.total_collections_analyzed = best.total_collections_analyzed;
  report.evidence = best.evidence;
  report.all_candidates = std::move(analyses);
  return report;
}

CrossTagReport no_proximity_report(std::string uct_id) {
  return empty_report(std::move(uct_id), CrossTagResult::NoProximityFound, kNoProximityReason);
}

}  // namespace orv
