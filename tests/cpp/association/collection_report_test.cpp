// Collection association: visibility through the field of view, the best association with
// one satellite, and the greedy report (High, then Medium, then Low; closest first; one
// observation per satellite and one satellite per observation). Two ISS-like satellites a
// few km apart on one track are seen from below; each observation's line of sight is
// aimed so that its residual ranges against both take chosen values (cone intersection).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "src/estimation/association/collection_association.h"
#include "src/estimation/observation_collection/observation_collection.h"
#include "support.h"

namespace {

using namespace assoc_test;
using orv::AssociationConfidence;
using orv::CartesianVector;
using orv::Observation;
using orv::ObservationCollection;

struct Pair {
  std::vector<std::string> keys{"sat-1", "sat-2"};
  std::vector<orv::Satellite> sats;
  CartesianVector p1, p2, site;

  explicit Pair(double km_apart) {
    sats = {iss_ahead(), iss_ahead(km_apart)};
    p1 = state_of(sats[0], test_epoch()).position;
    p2 = state_of(sats[1], test_epoch()).position;
    site = below(p1);
  }
  // An observation with residual ranges x1 against sat-1 and x2 against sat-2.
  Observation obs(const std::string& id, double x1, double x2) const {
    return observe(site, test_epoch(), aim_between(site, p1, x1, p2, x2), id);
  }
  // An observation 520 km behind sat-1 along its track: it associates with nothing and
  // widens the collection's field of view over both satellites.
  Observation wide(const std::string& id) const {
    const orv::CartesianState s1 = state_of(sats[0], test_epoch());
    const CartesianVector R = unit(p1 - site);
    const CartesianVector I = unit(cross(cross(p1, s1.velocity), R));
    const double theta = -angle_for(520.0, (p1 - site).magnitude());
    return observe(site, test_epoch(), scaled(R, std::cos(theta)) + scaled(I, std::sin(theta)), id);
  }
  ObservationCollection collection(std::vector<Observation> o) const {
    auto c = ObservationCollection::create(std::move(o));
    if (!c) throw std::runtime_error(c.error());
    return std::move(*c);
  }
  orv::CollectionAssociationReport report(const ObservationCollection& c) const {
    return orv::get_association_report(c, members_of(keys, sats));
  }
};

struct Accepted {
  std::string observation, satellite;
  AssociationConfidence confidence;
  double range;
};

void expect_accepted(const orv::CollectionAssociationReport& r, const std::vector<Accepted>& expected) {
  ASSERT_EQ(r.associations.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.associations[i].observation_id, expected[i].observation);
    EXPECT_EQ(r.associations[i].satellite_id, expected[i].satellite);
    EXPECT_EQ(r.associations[i].confidence, expected[i].confidence);
    EXPECT_NEAR(r.associations[i].residual.range, expected[i].range, 1e-6);
  }
}

std::vector<std::string> orphan_ids(const orv::CollectionAssociationReport& r) {
  std::vector<std::string> out;
  for (const auto& o : r.orphan_observations) out.push_back(o.id());
  return out;
}

using C = AssociationConfidence;

// (A, 1) 2 km, (A, 2) 3 km, (B, 1) 1 km, (B, 2) 4 km: the closest pair (B, 1) goes first,
// then A takes the satellite left over.
TEST(AssociationReport, ClosestFirstWithinAPass) {
  const Pair p(4.0);
  const auto c = p.collection({p.obs("A", 2.0, 3.0), p.obs("B", 1.0, 4.0)});
  const auto r = p.report(c);
  expect_accepted(r, {{"B", "sat-1", C::High, 1.0}, {"A", "sat-2", C::High, 3.0}});
  EXPECT_TRUE(r.orphan_observations.empty());
  EXPECT_TRUE(r.moving_satellite_ids.empty());
  EXPECT_EQ(r.collection_id, c.id());
}

// The High pass runs to its end before any Medium candidate is looked at: B's High
// candidate loses sat-1 to A, and B then gets sat-2 at Medium although A's Medium
// candidate on sat-2 is closer (A is taken by then). W only widens the field of view
// (20 km at ~350 km is beyond the 1-degree floor).
TEST(AssociationReport, PassesByConfidence) {
  const Pair p(20.0);
  const auto r = p.report(p.collection({p.obs("A", 2.0, 18.5), p.obs("B", 3.0, 19.0), p.wide("W")}));
  expect_accepted(r, {{"A", "sat-1", C::High, 2.0}, {"B", "sat-2", C::Medium, 19.0}});
  EXPECT_EQ(r.moving_satellite_ids, std::vector<std::string>{"sat-2"});
  EXPECT_EQ(orphan_ids(r), std::vector<std::string>{"W"});
}

// Without W the field of view is the 1-degree floor around A and B, and sat-2, 20 km
// (about 3 degrees) away, is not a candidate at all: B is left over.
TEST(AssociationReport, OnlyVisibleMembersAreCandidates) {
  const Pair p(20.0);
  const auto r = p.report(p.collection({p.obs("A", 2.0, 18.5), p.obs("B", 3.0, 19.0)}));
  expect_accepted(r, {{"A", "sat-1", C::High, 2.0}});
  EXPECT_TRUE(r.moving_satellite_ids.empty());
  EXPECT_EQ(orphan_ids(r), std::vector<std::string>{"B"});
}

// One member; observation A tilted x km ahead of it, and W tilted 520 km behind it so that
// the field of view spans the member (W itself associates with nothing).
TEST(AssociationReport, SingleCandidateByRange) {
  const struct {
    double x;
    std::vector<Accepted> accepted;
    std::vector<std::string> moving, orphans;
  } cases[] = {
      {4.0, {{"A", "sat-1", C::High, 4.0}}, {}, {"W"}},
      {20.0, {{"A", "sat-1", C::Medium, 20.0}}, {"sat-1"}, {"W"}},
      {200.0, {{"A", "sat-1", C::Low, 200.0}}, {"sat-1"}, {"W"}},
      {550.0, {}, {}, {"A", "W"}},
  };
  const Pair p(0.0);
  const std::vector<std::string> keys{"sat-1"};
  const orv::CartesianState s1 = state_of(p.sats[0], test_epoch());
  const double rho = (p.p1 - p.site).magnitude();
  const CartesianVector R = unit(p.p1 - p.site);
  const CartesianVector I = unit(cross(cross(p.p1, s1.velocity), R));
  auto tilt = [&](const std::string& id, double chord) {
    const double theta = angle_for(std::abs(chord), rho) * (chord < 0 ? -1.0 : 1.0);
    return observe(p.site, test_epoch(), scaled(R, std::cos(theta)) + scaled(I, std::sin(theta)), id);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const auto col = p.collection({tilt("A", c.x), tilt("W", -520.0)});
    const auto r = orv::get_association_report(col, members_of(keys, p.sats));
    expect_accepted(r, c.accepted);
    EXPECT_EQ(r.moving_satellite_ids, c.moving);
    EXPECT_EQ(orphan_ids(r), c.orphans);
  }
}

// A single observation has a field of view of 0: the cone is the 1-degree floor.
TEST(Visibility, OneDegreeFloor) {
  const Pair p(0.0);
  const CartesianVector R = unit(p.p1 - p.site);
  const CartesianVector axis = unit(cross(R, CartesianVector(0, 0, 1)));
  const struct {
    double off_deg;
    bool visible;
  } cases[] = {{0.0, true}, {0.9, true}, {1.1, false}, {30.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off_deg);
    // Rotate the line of sight by off_deg about `axis` (perpendicular to it).
    const double a = c.off_deg / kDeg;
    const CartesianVector u = scaled(R, std::cos(a)) + scaled(cross(axis, R), std::sin(a));
    const auto col = p.collection({observe(p.site, test_epoch(), u, "A")});
    EXPECT_EQ(orv::get_visibility(col, p.sats[0]), c.visible);
    // Within the cone the residual is at most 0.9 deg x ~350 km, about 5.5 km.
    EXPECT_EQ(orv::get_association(col, p.sats[0]).has_value(), c.visible);
    // The report uses the same cone: a member outside it is never a candidate, not even
    // for an observation that claims it (1.1 deg off is a Medium residual of ~7 km).
    const std::vector<std::string> keys{"sat-1"};
    Observation claimed = col.observations()[0];
    claimed.set_observed_satellite_id("sat-1");
    const auto r = orv::get_association_report(p.collection({claimed}), members_of(keys, p.sats));
    EXPECT_EQ(r.associations.size(), c.visible ? 1u : 0u);
    EXPECT_EQ(r.orphan_observations.size(), c.visible ? 0u : 1u);
  }
  EXPECT_FALSE(orv::get_visibility(p.collection({observe(p.site, test_epoch(), R)}), orv::Satellite()));
}

// The best association of a collection with one satellite: the smallest residual range.
TEST(CollectionAssociation, SmallestRangeWins) {
  const Pair p(4.0);
  const auto col = p.collection({p.obs("A", 2.0, 3.0), p.obs("B", 1.0, 4.0), p.obs("C", 1.5, 3.5)});
  const auto best1 = orv::get_association(col, p.sats[0]);
  ASSERT_TRUE(best1.has_value());
  EXPECT_EQ(best1->observation_id, "B");
  EXPECT_EQ(best1->satellite_id, p.sats[0].id);
  const auto best2 = orv::get_association(col, p.sats[1]);
  ASSERT_TRUE(best2.has_value());
  EXPECT_EQ(best2->observation_id, "A");
}

}  // namespace
