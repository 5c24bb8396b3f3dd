// Voting rules of cross-tag analysis: the collection vote, the candidate tally and the
// verdict with its reason text.
#include "src/events/cross_tag_voting.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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

// How near candidate `id` stayed to the track: the smallest maximum_distance (km) of the
// events naming it, NaN distances skipped; NaN when no event (or only NaN) is left.
double closest_separation(std::span<const ProximityEvent> events, const std::string& id) {
  double closest = std::nan("");
  for (const ProximityEvent& e : events)
    if (e.secondary_id == id && !std::isnan(e.maximum_distance) && !(closest <= e.maximum_distance))
      closest = e.maximum_distance;
  return closest;
}

// The analyses in ranked order (see decide_cross_tag): by confidence, descending, stable;
// then, inside each run of equal confidence, each result's candidates are put into the places
// that result holds, nearer first (NaN last), byte order of the id between equal separations.
std::vector<CandidateAnalysis> ranked(std::vector<CandidateAnalysis> analyses,
                                      std::span<const ProximityEvent> events) {
  std::stable_sort(analyses.begin(), analyses.end(),
                   [](const CandidateAnalysis& a, const CandidateAnalysis& b) { return a.confidence > b.confidence; });
  const std::size_t n = analyses.size();
  std::vector<double> separation(n);
  for (std::size_t i = 0; i < n; ++i) separation[i] = closest_separation(events, analyses[i].candidate_id);
  const auto nearer = [&](std::size_t i, std::size_t j) {
    const bool nan_i = std::isnan(separation[i]);
    const bool nan_j = std::isnan(separation[j]);
    if (nan_i != nan_j) return nan_j;
    if (!nan_i && separation[i] != separation[j]) return separation[i] < separation[j];
    return analyses[i].candidate_id < analyses[j].candidate_id;
  };

  std::vector<std::size_t> order(n);  // order[k]: the analysis that goes to place k
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<bool> placed(n, false);
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && analyses[last].confidence == analyses[first].confidence) ++last;
    for (std::size_t i = first; i < last; ++i) {
      if (placed[i]) continue;
      std::vector<std::size_t> places;  // the places of this result in the run, ascending
      for (std::size_t j = i; j < last; ++j)
        if (analyses[j].result == analyses[i].result) {
          places.push_back(j);
          placed[j] = true;
        }
      std::vector<std::size_t> by_nearness = places;
      std::stable_sort(by_nearness.begin(), by_nearness.end(), nearer);
      for (std::size_t k = 0; k < places.size(); ++k) order[places[k]] = by_nearness[k];
    }
    first = last;
  }

  std::vector<CandidateAnalysis> out;
  out.reserve(n);
  for (std::size_t k : order) out.push_back(std::move(analyses[k]));
  return out;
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
                                std::span<const ProximityEvent> events, double confidence_threshold) {
  if (analyses.empty())
    return empty_report(std::move(uct_id), CrossTagResult::NoObservationsDuringProximity, kNoObservationsReason);
  analyses = ranked(std::move(analyses), events);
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
