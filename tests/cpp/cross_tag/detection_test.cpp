// Cross-tag detection over a constellation, on ISS-like satellites flying a few km apart on
// one orbit and observed from a ground site. The expected verdicts follow from the
// geometry by construction: an observation along the exact line of sight to a satellite
// is explained by that satellite (residual ~0 km); a track 1.2 km from a member stays
// within the 10 km proximity threshold all day, one on the other side of the Earth never
// comes near.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/bodies/constellation_cross_tags.h"
#include "src/bodies/constellation_reports.h"
#include "tests/cpp/cross_tag/support.h"

namespace {

using namespace xtag_test;
using orv::CrossTagResult;

constexpr double kStart = kIssEpoch;
constexpr double kEnd = kIssEpoch + 0.5;

// The minutes at which the site sees the ISS at 20 deg or more during [kStart, kEnd]
// (distinct instants: one collection each).
std::vector<orv::Epoch> pass_epochs() { return sightings(iss_ahead(25544, 0.0, "sat-a"), kStart, kEnd, 20.0); }

orv::CrossTagReport detect(orv::Constellation& c, orv::Satellite& uct, const std::vector<orv::Observation>& obs,
                           double start = kStart, double end = kEnd) {
  auto r = orv::detect_cross_tags(c, uct, obs, utc(start), utc(end), std::nullopt, std::nullopt);
  if (!r) {
    ADD_FAILURE() << r.error();
    return {};
  }
  return std::move(*r);
}

TEST(CrossTagDetection, SitePassesExist) { ASSERT_GE(pass_epochs().size(), 4u); }

// A member found under a key other than its satellite id is a candidate by its id, while
// associations name it by its key: the constellation matches the two, so it votes CROSS_TAG
// like a member held under its own id, and the approved associations carry the key.
TEST(CrossTagDetection, MembersHeldUnderAnotherKeyVote) {
  const orv::Sensor sensor(0.01);
  for (const char* key : {"sat-a", "key-a"}) {
    SCOPED_TRACE(key);
    orv::Constellation constellation;
    const orv::Satellite a = iss_ahead(25544, 0.0, "sat-a");
    constellation.add(key, a);
    orv::Satellite uct = iss_ahead(90012, 1.2, "uct");
    std::vector<orv::Observation> obs;
    for (const orv::Epoch& e : pass_epochs()) obs.push_back(observe(a, e, sensor, "sat-b"));
    const orv::CrossTagReport r = detect(constellation, uct, obs);
    EXPECT_EQ(r.result, CrossTagResult::CrossTag) << r.reason;
    EXPECT_EQ(r.approved_candidate_id, "sat-a");
    EXPECT_EQ(r.cross_tag_votes, obs.size());
    EXPECT_EQ(r.confidence, 1.0);
    for (const orv::CrossTagEvidence& e : r.evidence) {
      ASSERT_EQ(e.approved_associations.size(), 1u);
      EXPECT_EQ(e.approved_associations[0].satellite_id, key);
    }
  }
}

// Two members, each seen and explained in every frame: both candidates vote CROSS_TAG with
// confidence 1. The track flies 1.2 km from "alpha" and 2.4 km from "Zulu": the nearer one is
// the best candidate, though "Zulu" comes first in byte order ("Zulu" < "alpha").
TEST(CrossTagDetection, EqualConfidencesGoToTheNearerCandidate) {
  const orv::Sensor sensor(0.01);
  const orv::Satellite a = iss_ahead(25544, 0.0, "alpha");
  const orv::Satellite b = iss_ahead(90011, 3.6, "Zulu");
  orv::Constellation constellation;
  constellation.add("alpha", a);
  constellation.add("Zulu", b);
  orv::Satellite uct = iss_ahead(90012, 1.2, "uct");
  std::vector<orv::Observation> obs;
  for (const orv::Epoch& e : pass_epochs()) {
    obs.push_back(observe(a, e, sensor));
    obs.push_back(observe(b, e, sensor));
  }
  const orv::CrossTagReport r = detect(constellation, uct, obs);
  EXPECT_EQ(r.result, CrossTagResult::CrossTag) << r.reason;
  EXPECT_EQ(r.approved_candidate_id, "alpha");
  ASSERT_EQ(r.all_candidates.size(), 2u);
  EXPECT_EQ(r.all_candidates[0].candidate_id, "alpha");
  EXPECT_EQ(r.all_candidates[1].candidate_id, "Zulu");
  for (const orv::CandidateAnalysis& c : r.all_candidates) {
    EXPECT_EQ(c.cross_tag_votes, obs.size() / 2);
    for (const orv::CrossTagEvidence& e : c.evidence) {
      ASSERT_EQ(e.approved_associations.size(), 1u);
      EXPECT_EQ(e.approved_associations[0].satellite_id, c.candidate_id);
      EXPECT_EQ(e.orphan_count, 0u);
    }
  }
}

// Observations of an object that is not a member, pointing away from the track: each
// collection has an unexplained observation but the track is out of view (INCONCLUSIVE),
// so no candidate can be analysed.
TEST(CrossTagDetection, OnlyInconclusiveVotes) {
  const orv::Sensor sensor(0.01);
  orv::Constellation constellation;
  constellation.add("sat-a", iss_ahead(25544, 0.0, "sat-a"));
  orv::Satellite uct = iss_ahead(90012, 1.2, "uct");
  const orv::Satellite elsewhere = geo("geo");
  std::vector<orv::Observation> obs;
  for (const orv::Epoch& e : pass_epochs()) obs.push_back(observe(elsewhere, e, sensor));
  const orv::CrossTagReport r = detect(constellation, uct, obs);
  EXPECT_EQ(r.result, CrossTagResult::NoObservationsDuringProximity);
  EXPECT_EQ(r.reason, "No observations during proximity windows or insufficient evidence");
  EXPECT_FALSE(r.approved_candidate_id);
  EXPECT_TRUE(r.all_candidates.empty());
}

// The proximity windows are the span asked for, whatever the track and the member cache:
// observations after `end` are not taken, though caches cover them.
TEST(CrossTagDetection, CachesBeyondTheSpanDoNotWidenTheWindows) {
  const orv::Sensor sensor(0.01);
  const orv::Satellite a = iss_ahead(25544, 0.0, "sat-a");
  const std::vector<orv::Epoch> passes = pass_epochs();
  // Screen over a span ending before the last two sightings; the caches cover up to kEnd.
  const double end = passes[passes.size() - 2].days_since_1950 - 0.001;
  std::vector<orv::Observation> obs;
  for (std::size_t i = passes.size() - 2; i < passes.size(); ++i) obs.push_back(observe(a, passes[i], sensor));
  const struct {
    bool cached;
    CrossTagResult result;
  } cases[] = {{false, CrossTagResult::NoObservationsDuringProximity},
               {true, CrossTagResult::NoObservationsDuringProximity}};
  for (const auto& c : cases) {
    orv::Satellite member = iss_ahead(25544, 0.0, "sat-a");
    orv::Satellite uct = iss_ahead(90012, 1.2, "uct");
    if (c.cached) {
      for (orv::Satellite* s : {&member, &uct}) {
        auto cached = s->get_ephemeris(utc(kStart), utc(kEnd), orv::TimeSpan::from_days(1.0 / 144.0));
        ASSERT_TRUE(cached && *cached);
      }
    }
    orv::Constellation constellation;
    constellation.add("sat-a", member);
    const orv::CrossTagReport r = detect(constellation, uct, obs, kStart, end);
    EXPECT_EQ(r.result, c.result) << "cached " << c.cached << ": " << r.reason;
  }
}

// A track without a propagator has no ephemeris, so no member comes near it: the verdict
// is NoProximityFound.
TEST(CrossTagDetection, NoTrackEphemerisIsNoProximity) {
  orv::Constellation constellation;
  constellation.add("sat-a", iss_ahead(25544, 0.0, "sat-a"));
  orv::Satellite bare;
  bare.id = "bare";
  const orv::CrossTagReport r = detect(constellation, bare, {});
  EXPECT_EQ(r.result, CrossTagResult::NoProximityFound);
  EXPECT_EQ(r.reason, "No proximity events found");
  EXPECT_EQ(r.uct_id, "bare");
}

// A span the proximity report refuses (end equal to start, a grid of too many epochs) is
// refused by the detection with the report's own text: a refusal is not an empty search.
TEST(CrossTagDetection, RefusedSpanIsTheProximityReportsError) {
  const double spans[] = {0.0, 1e12};
  for (double span : spans) {
    orv::Constellation constellation;
    constellation.add("sat-a", iss_ahead(25544, 0.0, "sat-a"));
    orv::Satellite uct = iss_ahead(90012, 1.2, "uct");
    auto report = orv::get_proximity_report_vs_one(constellation, uct, utc(kStart), utc(kStart + span), 10.0);
    ASSERT_FALSE(report) << span;
    auto r = orv::detect_cross_tags(constellation, uct, {}, utc(kStart), utc(kStart + span), std::nullopt,
                                    std::nullopt);
    ASSERT_FALSE(r) << span;
    EXPECT_EQ(r.error(), report.error());
  }
}

TEST(CollectionAssociationReports, OnePerCollectionInGivenOrder) {
  const orv::Sensor sensor(0.01);
  const orv::Satellite a = iss_ahead(25544, 0.0, "sat-a");
  const orv::Satellite far = geo("geo");
  orv::Constellation constellation;
  constellation.add("sat-a", a);
  const std::vector<orv::Epoch> passes = pass_epochs();
  std::vector<orv::ObservationCollection> collections;
  // Alternate: a collection that the member explains, then one it cannot (a GEO object).
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const orv::Satellite& seen = i % 2 == 0 ? a : far;
    auto c = orv::ObservationCollection::create({observe(seen, passes[i], sensor)});
    ASSERT_TRUE(c);
    collections.push_back(*c);
  }
  const auto reports = orv::get_association_reports(constellation, collections);
  ASSERT_EQ(reports.size(), collections.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].collection_id, collections[i].id());
    EXPECT_EQ(reports[i].associations.size(), i % 2 == 0 ? 1u : 0u);
    EXPECT_EQ(reports[i].orphan_observations.size(), i % 2 == 0 ? 0u : 1u);
  }
  EXPECT_TRUE(orv::get_association_reports(constellation, {}).empty());
}

}  // namespace
