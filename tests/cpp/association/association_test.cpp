// Confidence grading and the associations of one observation: with one satellite
// (5 / 50 / 500 km, named by the satellite's id) and with every member of a set
// (1 / 10 / 100 km, named by the member key, residuals on the thread pool).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "src/estimation/association/confidence.h"
#include "src/estimation/association/observation_association.h"
#include "support.h"

namespace {

using namespace assoc_test;
using orv::AssociationConfidence;
using orv::CartesianVector;
using orv::Observation;

constexpr auto kHigh = AssociationConfidence::High;
constexpr auto kMedium = AssociationConfidence::Medium;
constexpr auto kLow = AssociationConfidence::Low;
using Grade = std::optional<AssociationConfidence>;

TEST(Confidence, StrictThresholds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double range;  // km
    Grade single, constellation;
  } cases[] = {
      {0.0, kHigh, kHigh},
      {0.999, kHigh, kHigh},
      {1.0, kHigh, kMedium},
      {4.999, kHigh, kMedium},
      {5.0, kMedium, kMedium},
      {7.0, kMedium, kMedium},
      {9.999, kMedium, kMedium},
      {10.0, kMedium, kLow},
      {49.999, kMedium, kLow},
      {50.0, kLow, kLow},
      {99.999, kLow, kLow},
      {100.0, kLow, std::nullopt},
      {150.0, kLow, std::nullopt},
      {499.999, kLow, std::nullopt},
      {500.0, std::nullopt, std::nullopt},
      {600.0, std::nullopt, std::nullopt},
      {nan, std::nullopt, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(orv::grade_confidence(c.range, orv::kSingleSatelliteThresholds), c.single);
    EXPECT_EQ(orv::grade_confidence(c.range, orv::kConstellationThresholds), c.constellation);
  }
}

struct Scene {
  orv::CartesianState iss;
  CartesianVector site;
  // An observation whose residual against the ISS is x km (tilted in-track).
  Observation at(double x, const std::string& id = "") const {
    const double rho = (iss.position - site).magnitude(), theta = angle_for(x, rho);
    const CartesianVector R = unit(iss.position - site);
    const CartesianVector I = unit(cross(cross(iss.position, iss.velocity), R));
    return observe(site, test_epoch(), scaled(R, std::cos(theta)) + scaled(I, std::sin(theta)), id);
  }
};

Scene scene() {
  Scene s;
  s.iss = state_of(iss_ahead(), test_epoch());
  s.site = below(s.iss.position);
  return s;
}

// One observation and the ISS, graded by both operations at several residual ranges.
TEST(Association, SingleSatelliteAgainstConstellationGrades) {
  const Scene s = scene();
  const orv::Satellite iss = iss_ahead();
  const std::vector<std::string> keys{"catalog-key"};
  const std::vector<orv::Satellite> sats{iss};
  const auto members = members_of(keys, sats);
  const struct {
    double x;
    Grade single, constellation;
  } cases[] = {
      {0.0, kHigh, kHigh},  {0.5, kHigh, kHigh},        {3.0, kHigh, kMedium},
      {7.0, kMedium, kMedium}, {20.0, kMedium, kLow}, {150.0, kLow, std::nullopt}, {600.0, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const Observation o = s.at(c.x, "obs-1");
    const auto one = orv::get_association(o, iss);
    ASSERT_EQ(one.has_value(), c.single.has_value());
    if (one) {
      EXPECT_EQ(one->confidence, *c.single);
      EXPECT_EQ(one->satellite_id, iss.id);
      EXPECT_EQ(one->observation_id, "obs-1");
      EXPECT_NEAR(one->residual.range, c.x, 1e-9);
    }
    const auto all = orv::get_associations(o, members);
    ASSERT_EQ(all.size(), c.constellation ? 1u : 0u);
    if (!all.empty()) {
      EXPECT_EQ(all[0].confidence, *c.constellation);
      EXPECT_EQ(all[0].satellite_id, "catalog-key");  // the key, not the satellite's id
      EXPECT_EQ(all[0].observation_id, "obs-1");
      EXPECT_NEAR(all[0].residual.range, c.x, 1e-9);
    }
  }
}

TEST(Association, FromStateNamesTheGivenId) {
  const Scene s = scene();
  const auto a = orv::get_association_from_state(s.at(20.0, "o"), "given", s.iss);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->satellite_id, "given");
  EXPECT_EQ(a->confidence, kMedium);
}

TEST(Association, SatelliteWithoutPropagator) {
  const Scene s = scene();
  const Observation o = s.at(0.0);
  EXPECT_FALSE(orv::get_association(o, orv::Satellite()).has_value());
  const std::vector<std::string> keys{"empty", "iss"};
  const std::vector<orv::Satellite> sats{orv::Satellite(), iss_ahead()};
  const auto all = orv::get_associations(o, members_of(keys, sats));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].satellite_id, "iss");
}

// Many members spread along the ISS's track, 0 to 245 km ahead: the ones within 100 km
// associate, each under its key with the grade of its own residual, in member order.
TEST(Association, ManyMembersOnThePool) {
  const Scene s = scene();
  const Observation o = s.at(0.0, "o");
  std::vector<std::string> keys;
  std::vector<orv::Satellite> sats;
  for (int i = 0; i < 50; ++i) {
    keys.push_back(std::string("k").append(std::to_string(i)));
    sats.push_back(iss_ahead(5.0 * i));
  }
  sats.push_back(geo());
  keys.push_back("geo");
  const auto all = orv::get_associations(o, members_of(keys, sats));
  std::map<std::string, orv::ObservationAssociation> by_key;
  for (const auto& a : all) by_key.emplace(a.satellite_id, a);
  ASSERT_EQ(by_key.size(), all.size());
  std::size_t expected = 0;
  for (std::size_t i = 0; i < sats.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const auto state = sats[i].get_state_at_epoch(test_epoch());
    ASSERT_TRUE(state.has_value());
    const double range = orv::get_residual_from_state(o, *state).range;
    const Grade grade = orv::grade_confidence(range, orv::kConstellationThresholds);
    ASSERT_EQ(by_key.count(keys[i]), grade ? 1u : 0u);
    if (!grade) continue;
    EXPECT_EQ(by_key.at(keys[i]).confidence, *grade);
    EXPECT_EQ(by_key.at(keys[i]).residual.range, range);
    ASSERT_LT(expected, all.size());
    EXPECT_EQ(all[expected++].satellite_id, keys[i]);
  }
  // Sanity of the spread itself: about 20 members lie within 100 km of the line of sight.
  EXPECT_GT(all.size(), 15u);
  EXPECT_LT(all.size(), 25u);
}

}  // namespace
