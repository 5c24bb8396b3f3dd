// The voting rules: one collection's vote, one candidate's tally, and the verdict with its
// reason text. Expected values follow from the rules by hand (vote counts and fractions).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "src/events/cross_tag_voting.h"

namespace {

using orv::CandidateAnalysis;
using orv::CrossTagEvidence;
using orv::CrossTagResult;

// One row of the vote table, in the words of its own cases: whether the track is in view, how many
// observations stay unexplained, whether the candidate explained them, and the exact text
// cross_tag_vote must return.
struct VoteCase {
  bool visible;
  std::size_t orphans;
  bool matched;
  const char* vote;
};

// The rows pin the rule order. Any unexplained observation while in view gives REAL_UCT, whatever
// matched. With none left and the candidate matched, the vote is CROSS_TAG even out of view. Every
// other combination is INCONCLUSIVE, including unexplained observations out of view.
TEST(CrossTagVote, Table) {
  const VoteCase cases[] = {
      {true, 1, true, "REAL_UCT"},        // in view and something unexplained, whatever matched
      {true, 3, false, "REAL_UCT"},
      {true, 0, true, "CROSS_TAG"},       // in view, everything explained by the candidate
      {false, 0, true, "CROSS_TAG"},      // visibility does not matter for a cross-tag vote
      {true, 0, false, "INCONCLUSIVE"},   // everything explained, but not by the candidate
      {false, 2, true, "INCONCLUSIVE"},   // unexplained observations, track out of view
      {false, 2, false, "INCONCLUSIVE"},
      {false, 0, false, "INCONCLUSIVE"},
  };
  // The streamed inputs name the failing row; the bools print as 1 or 0.
  for (const VoteCase& c : cases)
    EXPECT_STREQ(orv::cross_tag_vote(c.visible, c.orphans, c.matched), c.vote)
        << c.visible << " " << c.orphans << " " << c.matched;
}

// Builds one evidence record per conclusion, in the given order. Epochs fall one day apart from
// day count 27000 and sensor ids run sensor-0, sensor-1 and so on, so a test can check that the
// tally keeps collection order.
std::vector<CrossTagEvidence> votes(const std::vector<std::string>& conclusions) {
  std::vector<CrossTagEvidence> out;
  for (std::size_t i = 0; i < conclusions.size(); ++i) {
    CrossTagEvidence e;
    e.epoch = orv::Epoch(27000.0 + static_cast<double>(i), orv::TimeSystem::UTC);
    e.sensor_id = "sensor-" + std::to_string(i);
    e.conclusion = conclusions[i];
    out.push_back(e);
  }
  return out;
}

// tally_candidate yields nothing when no vote is conclusive (see
// OnlyInconclusiveVotesGiveNoAnalysis). Throwing here makes such a table row fail loudly instead
// of dereferencing an empty result.
CandidateAnalysis tally(const std::string& id, const std::vector<std::string>& conclusions) {
  auto a = orv::tally_candidate(id, votes(conclusions));
  if (!a) throw std::runtime_error("no conclusive vote");
  return *a;
}

struct TallyCase {
  std::vector<std::string> conclusions;
  CrossTagResult result;
  double confidence;
  std::uint64_t real, cross, inconclusive;
};

// Confidence is the winning side's share of the conclusive votes only. REAL_UCT, CROSS_TAG,
// CROSS_TAG gives 1 of 3 = 1/3. Three REAL_UCT and one CROSS_TAG give 3 of 4 = 0.75. INCONCLUSIVE,
// REAL_UCT gives 1 of 1 = 1.0, because the inconclusive vote leaves the denominator.
TEST(CrossTagTally, Table) {
  const TallyCase cases[] = {
      {{"CROSS_TAG", "CROSS_TAG", "INCONCLUSIVE"}, CrossTagResult::CrossTag, 1.0, 0, 2, 1},
      // Any real vote makes the candidate a real-UCT candidate.
      {{"REAL_UCT", "CROSS_TAG", "CROSS_TAG"}, CrossTagResult::RealUCT, 1.0 / 3.0, 1, 2, 0},
      {{"REAL_UCT", "REAL_UCT", "REAL_UCT", "CROSS_TAG"}, CrossTagResult::RealUCT, 0.75, 3, 1, 0},
      {{"INCONCLUSIVE", "REAL_UCT"}, CrossTagResult::RealUCT, 1.0, 1, 0, 1},
      // Only the exact texts count; anything else is inconclusive.
      {{"CROSS_TAG", "cross_tag", "MAYBE"}, CrossTagResult::CrossTag, 1.0, 0, 1, 2},
  };
  for (const TallyCase& c : cases) {
    const CandidateAnalysis a = tally("sat-a", c.conclusions);
    EXPECT_EQ(a.candidate_id, "sat-a");
    EXPECT_EQ(a.result, c.result);
    EXPECT_DOUBLE_EQ(a.confidence, c.confidence);
    EXPECT_EQ(a.real_uct_votes, c.real);
    EXPECT_EQ(a.cross_tag_votes, c.cross);
    EXPECT_EQ(a.inconclusive_votes, c.inconclusive);
    // The collection count includes inconclusive votes, so it always equals the number of
    // conclusions passed in.
    EXPECT_EQ(a.total_collections_analyzed, c.conclusions.size());
    ASSERT_EQ(a.evidence.size(), c.conclusions.size());
    for (std::size_t i = 0; i < a.evidence.size(); ++i) {
      EXPECT_EQ(a.evidence[i].conclusion, c.conclusions[i]);  // kept in collection order
      EXPECT_EQ(a.evidence[i].sensor_id, "sensor-" + std::to_string(i));
    }
  }
}

// Both all-inconclusive evidence and empty evidence give no analysis.
TEST(CrossTagTally, OnlyInconclusiveVotesGiveNoAnalysis) {
  EXPECT_FALSE(orv::tally_candidate("sat-a", votes({"INCONCLUSIVE", "INCONCLUSIVE"})));
  EXPECT_FALSE(orv::tally_candidate("sat-a", {}));
}

// Only maximum_distance varies between events. The verdict tests use it as the candidate's
// separation from the track, and the primary is always uct-1.
orv::ProximityEvent event(const std::string& secondary_id, double maximum_distance) {
  orv::ProximityEvent e;
  e.primary_id = "uct-1";
  e.secondary_id = secondary_id;
  e.minimum_distance = 0.0;
  e.maximum_distance = maximum_distance;
  return e;
}

struct VerdictCase {
  const char* name;
  std::vector<CandidateAnalysis> analyses;  // in candidate order
  double threshold;
  CrossTagResult result;
  std::string best;
  std::vector<std::string> ranked;
  std::string reason;
};

// The reason text prints percentages to one decimal, threshold included: 1.5 prints as 150.0%. Its
// "k of n" counts the leading side's votes against the conclusive ones. Confidence equal to the
// threshold (0.75 against 0.75) is accepted, and so is anything against a NaN threshold. A
// rejected candidate becomes InsufficientEvidence whichever side it leaned to.
TEST(CrossTagVerdict, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const VerdictCase cases[] = {
      {"unanimous cross-tag", {tally("sat-a", {"CROSS_TAG", "CROSS_TAG", "INCONCLUSIVE"})}, 0.75,
       CrossTagResult::CrossTag, "sat-a", {"sat-a"},
       "Cross-tag detected with 100.0% confidence (2 of 2 conclusive votes) - likely same as sat-a"},
      {"one real vote of three", {tally("sat-a", {"REAL_UCT", "CROSS_TAG", "CROSS_TAG"})}, 0.75,
       CrossTagResult::InsufficientEvidence, "sat-a", {"sat-a"},
       "Confidence 33.3% below threshold 75.0% (1 of 3 conclusive votes) vs sat-a"},
      {"confidence equal to the threshold is accepted",
       {tally("sat-a", {"REAL_UCT", "REAL_UCT", "REAL_UCT", "CROSS_TAG"})}, 0.75, CrossTagResult::RealUCT, "sat-a",
       {"sat-a"}, "Real UCT with 75.0% confidence (3 of 4 conclusive votes) vs sat-a"},
      {"a NaN threshold accepts", {tally("sat-a", {"REAL_UCT", "CROSS_TAG", "CROSS_TAG"})}, nan,
       CrossTagResult::RealUCT, "sat-a", {"sat-a"},
       "Real UCT with 33.3% confidence (1 of 3 conclusive votes) vs sat-a"},
      {"a cross-tag candidate below an impossible threshold counts its cross-tag votes",
       {tally("sat-a", {"CROSS_TAG", "CROSS_TAG"})}, 1.5, CrossTagResult::InsufficientEvidence, "sat-a", {"sat-a"},
       "Confidence 100.0% below threshold 150.0% (2 of 2 conclusive votes) vs sat-a"},
      {"equally near candidates of equal confidence keep candidate order",
       {tally("sat-a", {"CROSS_TAG"}), tally("sat-b", {"CROSS_TAG", "CROSS_TAG"})}, 0.75, CrossTagResult::CrossTag,
       "sat-a", {"sat-a", "sat-b"},
       "Cross-tag detected with 100.0% confidence (1 of 1 conclusive votes) - likely same as sat-a"},
      {"the higher confidence ranks first",
       {tally("sat-a", {"REAL_UCT", "CROSS_TAG"}), tally("sat-b", {"REAL_UCT"})}, 0.75, CrossTagResult::RealUCT,
       "sat-b", {"sat-b", "sat-a"}, "Real UCT with 100.0% confidence (1 of 1 conclusive votes) vs sat-b"},
      {"two thirds", {tally("sat-a", {"REAL_UCT", "REAL_UCT", "CROSS_TAG"})}, 0.75,
       CrossTagResult::InsufficientEvidence, "sat-a", {"sat-a"},
       "Confidence 66.7% below threshold 75.0% (2 of 3 conclusive votes) vs sat-a"},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every candidate equally near (5 km): the ranking rests on confidence and id alone.
    std::vector<orv::ProximityEvent> events;
    // Giving every candidate the same 5 km separation removes distance from the ranking, leaving
    // confidence and id.
    for (const CandidateAnalysis& a : c.analyses) events.push_back(event(a.candidate_id, 5.0));
    const orv::CrossTagReport r = orv::decide_cross_tag("uct-1", c.analyses, events, c.threshold);
    EXPECT_EQ(r.uct_id, "uct-1");
    EXPECT_EQ(r.result, c.result);
    // The best candidate's id is reported even when its result is InsufficientEvidence.
    ASSERT_TRUE(r.approved_candidate_id);  // present even when not accepted
    EXPECT_EQ(*r.approved_candidate_id, c.best);
    EXPECT_EQ(r.reason, c.reason);
    ASSERT_EQ(r.all_candidates.size(), c.ranked.size());
    for (std::size_t i = 0; i < c.ranked.size(); ++i) EXPECT_EQ(r.all_candidates[i].candidate_id, c.ranked[i]);
    // The report's confidence, vote counts and evidence are copied from the top-ranked candidate,
    // so they must match all_candidates.front().
    const CandidateAnalysis& best = r.all_candidates.front();
    EXPECT_EQ(r.confidence, best.confidence);
    EXPECT_EQ(r.real_uct_votes, best.real_uct_votes);
    EXPECT_EQ(r.cross_tag_votes, best.cross_tag_votes);
    EXPECT_EQ(r.inconclusive_votes, best.inconclusive_votes);
    EXPECT_EQ(r.total_collections_analyzed, best.total_collections_analyzed);
    EXPECT_EQ(r.evidence.size(), best.evidence.size());
  }
}

// Ties of confidence. Candidates come in candidate order (ascending id; one case gives them the
// other way round to show that the id, not the given order, decides); events give each
// candidate's greatest separation from the track (km); several events under one id count by
// the smallest.
struct TieCase {
  const char* name;
  std::vector<CandidateAnalysis> analyses;
  std::vector<orv::ProximityEvent> events;
  std::vector<std::string> ranked;
};

// Within equal confidence and equal result, the nearer candidate wins; between different results,
// id order stands. Example: a real, b cross, c real, d cross, all at confidence 1.0, with
// separations 4, 3, 2, 1. The real places 0 and 2 go to c then a, and the cross places 1 and 3 go
// to d then b, giving c, d, a, b. In the NaN row, d's NaN event is passed over for its 8 km one,
// so d follows b (7 km). a (NaN only) and c (no event) trail, in id order.
TEST(CrossTagVerdict, TiesGoToTheNearerCandidateOfTheSameResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::string> cross = {"CROSS_TAG", "CROSS_TAG"};
  const std::vector<std::string> real = {"REAL_UCT"};
  const TieCase cases[] = {
      {"the farther one has the smaller id: the nearer ranks first",
       {tally("18330", cross), tally("49248", cross)}, {event("18330", 44.0), event("49248", 0.001)},
       {"49248", "18330"}},
      {"equal separations: byte order of the id", {tally("b", cross), tally("a", cross)},
       {event("b", 3.0), event("a", 3.0)}, {"a", "b"}},
      {"equal confidence, different results: id order, whatever the separations",
       {tally("sat-a", cross), tally("sat-b", real)}, {event("sat-a", 9.0), event("sat-b", 1.0)},
       {"sat-a", "sat-b"}},
      {"each result reordered among its own places",
       {tally("a", real), tally("b", cross), tally("c", real), tally("d", cross)},
       {event("a", 4.0), event("b", 3.0), event("c", 2.0), event("d", 1.0)}, {"c", "d", "a", "b"}},
      {"separation never beats confidence",
       {tally("a", cross), tally("b", {"CROSS_TAG", "INCONCLUSIVE"}), tally("c", {"REAL_UCT", "CROSS_TAG"})},
       {event("a", 9.0), event("b", 8.0), event("c", 0.1)}, {"b", "a", "c"}},
      {"several events under one id: the smallest counts", {tally("a", cross), tally("b", cross)},
       {event("a", 5.0), event("b", 9.0), event("b", 2.0)}, {"b", "a"}},
      {"NaN separations and candidates without an event rank last",
       {tally("a", cross), tally("b", cross), tally("c", cross), tally("d", cross)},
       {event("a", nan), event("b", 7.0), event("d", nan), event("d", 8.0)}, {"b", "d", "a", "c"}},
  };
  for (const TieCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The threshold plays no part in the ordering checked here; only the ranking and the approved
    // id are compared.
    const orv::CrossTagReport r = orv::decide_cross_tag("uct-1", c.analyses, c.events, 0.75);
    ASSERT_EQ(r.all_candidates.size(), c.ranked.size());
    for (std::size_t i = 0; i < c.ranked.size(); ++i) EXPECT_EQ(r.all_candidates[i].candidate_id, c.ranked[i]);
    // The approved id always matches the first ranked candidate, the nearer one in a tie.
    EXPECT_EQ(r.approved_candidate_id, c.ranked.front());
    EXPECT_EQ(r.confidence, r.all_candidates.front().confidence);
  }
}

// An empty tally list and the no-proximity report share the same empty, zero-confidence shape.
// Only their result and reason text tell them apart.
TEST(CrossTagVerdict, NoTalliesAndNoProximity) {
  const orv::CrossTagReport none = orv::decide_cross_tag("uct-1", {}, {}, 0.75);
  const orv::CrossTagReport far = orv::no_proximity_report("uct-1");
  struct Case {
    const orv::CrossTagReport* report;
    CrossTagResult result;
    const char* reason;
  } cases[] = {
      {&none, CrossTagResult::NoObservationsDuringProximity,
       "No observations during proximity windows or insufficient evidence"},
      {&far, CrossTagResult::NoProximityFound, "No proximity events found"},
  };
  for (const Case& c : cases) {
    const orv::CrossTagReport& r = *c.report;
    EXPECT_EQ(r.uct_id, "uct-1");
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_FALSE(r.approved_candidate_id);
    EXPECT_EQ(r.confidence, 0.0);
    // The counts are unsigned, so a zero sum means each one is zero.
    EXPECT_EQ(r.real_uct_votes + r.cross_tag_votes + r.inconclusive_votes + r.total_collections_analyzed, 0u);
    EXPECT_TRUE(r.evidence.empty());
    EXPECT_TRUE(r.all_candidates.empty());
  }
}

}  // namespace
