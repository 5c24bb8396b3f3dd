// A satellite's residuals, RMS and associations with collections: residuals come from the
// TLE whatever the satellite caches; the RMS is that of the residual ranges; the collection associations skip collections that
// give none.
#include <gtest/gtest.h>

#include <cmath>

#include "src/bodies/satellite_residuals.h"
#include "src/estimation/observation_collection/observation_collection.h"
#include "support.h"

namespace {

using namespace assoc_test;
using orv::CartesianVector;
using orv::Epoch;
using orv::Observation;

// An observation of `sat` from straight below its position at `epoch`, tilted in-track
// by a chord of x km.
Observation seen(const orv::Satellite& sat, const Epoch& epoch, double x, const std::string& id = "") {
  const orv::CartesianState s = state_of(sat, epoch);
  const CartesianVector site = below(s.position);
  const CartesianVector R = unit(s.position - site);
  const CartesianVector I = unit(cross(cross(s.position, s.velocity), R));
  const double theta = angle_for(x, (s.position - site).magnitude());
  return observe(site, epoch, scaled(R, std::cos(theta)) + scaled(I, std::sin(theta)), id);
}

Epoch minutes_after(double m) { return Epoch(test_epoch().days_since_1950 + m / 1440.0, orv::TimeSystem::UTC); }

TEST(SatelliteResiduals, ResidualsInOrderAndTheirRms) {
  const orv::Satellite sat = iss_ahead();
  const std::vector<Observation> obs{seen(sat, minutes_after(0), 3.0), seen(sat, minutes_after(5), 4.0)};
  const auto residuals = orv::get_residuals(sat, obs);
  ASSERT_TRUE(residuals.ok());
  ASSERT_EQ(residuals->size(), 2u);
  EXPECT_NEAR((*residuals)[0].range, 3.0, 1e-9);
  EXPECT_NEAR((*residuals)[1].range, 4.0, 1e-9);
  const auto rms = orv::get_rms(sat, obs);
  ASSERT_TRUE(rms.ok());
  EXPECT_NEAR(*rms, std::sqrt(12.5), 1e-9);
}

TEST(SatelliteResiduals, NoneWithoutAState) {
  const std::vector<Observation> obs{seen(iss_ahead(), minutes_after(0), 0.0)};
  const std::vector<Observation> none;
  const struct {
    const char* what;
    const orv::Satellite sat;
    const std::vector<Observation>& obs;
  } cases[] = {
      {"no propagator", orv::Satellite(), obs},
      {"no observations", iss_ahead(), none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto residuals = orv::get_residuals(c.sat, c.obs);
    ASSERT_FALSE(residuals.ok());
    EXPECT_EQ(residuals.error(), "No valid residuals computed");
    const auto rms = orv::get_rms(c.sat, c.obs);
    ASSERT_FALSE(rms.ok());
    EXPECT_EQ(rms.error(), "No valid residuals computed");
  }
}

// A cached ephemeris never changes a residual: exact observations between the stored
// states of a coarse cache (interpolated kilometres off) still have no residual, and
// after the elements change the residuals follow the new orbit inside the old cache's
// span too.
TEST(SatelliteResiduals, ComeFromThePropagatorWhateverIsCached) {
  orv::Satellite sat = iss_ahead();
  const orv::Satellite fresh = iss_ahead();
  const std::vector<Observation> obs{seen(fresh, minutes_after(7.3), 0.0), seen(fresh, minutes_after(41.9), 0.0)};
  auto eph = sat.get_ephemeris(minutes_after(-60), minutes_after(60), orv::TimeSpan::from_minutes(30.0));
  ASSERT_TRUE(eph.ok() && eph->has_value());
  const auto interpolated = (*eph)->get_state_at_epoch(minutes_after(41.9));
  ASSERT_TRUE(interpolated);
  ASSERT_GT(interpolated->position.distance(state_of(fresh, minutes_after(41.9)).position), 1.0);
  const auto cached = orv::get_residuals(sat, obs);
  ASSERT_TRUE(cached.ok());
  ASSERT_EQ(cached->size(), 2u);
  for (const auto& r : *cached) EXPECT_LT(r.range, 1e-6);

  orv::KeplerianState moved = *sat.keplerian_state();
  moved.elements.mean_anomaly += 1.0;  // about 117 km along the track
  ASSERT_TRUE(sat.set_keplerian_state(moved).ok());
  EXPECT_FALSE(sat.ephemeris_cache());
  const auto residuals = orv::get_residuals(sat, obs);
  ASSERT_TRUE(residuals.ok());
  for (const auto& r : *residuals) EXPECT_GT(r.range, 50.0);
}

TEST(SatelliteResiduals, AssociationsWithCollections) {
  const orv::Satellite sat = iss_ahead();
  auto collection = [](std::vector<Observation> o) { return *orv::ObservationCollection::create(std::move(o)); };
  const std::vector<orv::ObservationCollection> collections{
      collection({seen(sat, minutes_after(0), 2.0, "a"), seen(sat, minutes_after(0), 0.5, "b")}),
      collection({seen(iss_ahead(600.0), minutes_after(1), 0.0, "c")}),  // another object in view
      collection({seen(sat, minutes_after(2), 30.0, "d"), seen(sat, minutes_after(2), -30.0, "e")}),
  };
  const auto found = orv::get_associations(sat, collections);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].observation_id, "b");
  EXPECT_EQ(found[0].confidence, orv::AssociationConfidence::High);
  EXPECT_EQ(found[0].satellite_id, sat.id);
  EXPECT_EQ(found[1].observation_id, "d");  // the first of two equal ranges
  EXPECT_EQ(found[1].confidence, orv::AssociationConfidence::Medium);
  EXPECT_TRUE(orv::get_associations(orv::Satellite(), collections).empty());
}

}  // namespace
