// Finite-difference companions, corrected element sets and pseudo-observations of a TLE.
// Oracles: the base set's own equinoctial elements at its epoch (each companion differs in
// exactly one parameter by its step), ERFA for the geodetic point under the satellite, plain
// vector geometry for the line of sight.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "src/bodies/satellite_estimation.h"
#include "src/estimation/batch_least_squares/tle_observation.h"
#include "src/lib/panic.h"
#include "tests/cpp/estimation_bls/support.h"

using namespace orv;
using namespace bls_test;

namespace {

TLE xp_base() {
  ForceProperties f;
  f.drag_coefficient = 0.004;
  f.srp_coefficient = 0.02;
  f.drag_area = f.srp_area = f.mass = 1.0;
  return retyped(tle(kIss1, kIss2), KeplerianType::MeanBrouwerXP, f);
}

std::array<double, 6> equinoctial_at_epoch(const TLE& t) {
  auto e = t.get_equinoctial_elements_at_epoch(t.keplerian_state.epoch);
  if (!e) throw std::runtime_error(e.error());
  return e->to_array();
}

// Round-trip noise of the equinoctial elements through Keplerian form, per component.
constexpr double kRoundTrip[6] = {1e-12, 1e-12, 1e-12, 1e-12, 1e-10, 1e-11};

}  // namespace

TEST(PerturbedSatellites, OneCompanionPerParameterInOrder) {
  const TLE base = xp_base();
  const auto e0 = equinoctial_at_epoch(base);
  struct Case {
    bool drag, srp;
    std::vector<double> steps;
    int drag_at, srp_at;  // companion index, -1 for none
  };
  const Case cases[] = {
      {false, false, {1e-6, 1e-6, 1e-6, 1e-6, 1e-8, 1e-6}, -1, -1},
      {true, false, {1e-6, 1e-6, 1e-6, 1e-6, 1e-8, 1e-6, 1e-4}, 6, -1},
      {false, true, {1e-6, 1e-6, 1e-6, 1e-6, 1e-8, 1e-6, 1e-4}, -1, 6},
      {true, true, {1e-6, 1e-6, 1e-6, 1e-6, 1e-8, 1e-6, 1e-4, 1e-4}, 6, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "drag " << c.drag << " srp " << c.srp);
    auto companions = build_perturbed_satellites(base, c.drag, c.srp);
    ASSERT_TRUE(companions) << companions.error();
    ASSERT_EQ(companions->size(), c.steps.size());
    std::set<int64_t> keys{base.key()};
    for (std::size_t k = 0; k < companions->size(); ++k) {
      const auto& [satellite, step] = (*companions)[k];
      EXPECT_EQ(step, c.steps[k]);
      const TLE& t = *satellite.propagator()->tle();
      keys.insert(t.key());
      EXPECT_EQ(t.id, base.id);
      EXPECT_EQ(t.norad_id, base.norad_id);
      EXPECT_EQ(t.designator, base.designator);
      EXPECT_EQ(t.keplerian_state.keplerian_type, base.keplerian_state.keplerian_type);
      EXPECT_EQ(t.keplerian_state.epoch, base.keplerian_state.epoch);
      const bool is_drag = int(k) == c.drag_at, is_srp = int(k) == c.srp_at;
      EXPECT_EQ(t.force_properties.drag_coefficient, base.force_properties.drag_coefficient + (is_drag ? 1e-4 : 0.0));
      EXPECT_EQ(t.force_properties.srp_coefficient, base.force_properties.srp_coefficient + (is_srp ? 1e-4 : 0.0));
      if (k >= 6) {
        // Force companions keep the stored elements exactly.
        EXPECT_EQ(t.keplerian_state.elements.semi_major_axis, base.keplerian_state.elements.semi_major_axis);
        EXPECT_EQ(t.keplerian_state.elements.mean_anomaly, base.keplerian_state.elements.mean_anomaly);
        continue;
      }
      const auto e = equinoctial_at_epoch(t);
      for (std::size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(e[j] - e0[j], j == k ? step : 0.0, kRoundTrip[j]) << "component " << j << " of companion " << k;
    }
    EXPECT_EQ(keys.size(), companions->size() + 1);  // every companion holds a key of its own
  }
}

TEST(PerturbedSatellites, CorrectionIsAppliedInEquinoctialSpace) {
  const TLE base = xp_base();
  const auto e0 = equinoctial_at_epoch(base);
  const std::vector<double> dx6 = {2e-5, -3e-5, 1e-5, -1e-5, 0.01, 1e-4};
  struct Case {
    bool drag, srp;
    std::vector<double> tail;
    double drag_change, srp_change;
  };
  const Case cases[] = {
      {false, false, {}, 0.0, 0.0},
      {true, false, {5e-4}, 5e-4, 0.0},
      {false, true, {7e-3}, 0.0, 7e-3},  // without drag the SRP entry is the seventh
      {true, true, {5e-4, 7e-3}, 5e-4, 7e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "drag " << c.drag << " srp " << c.srp);
    std::vector<double> dx = dx6;
    dx.insert(dx.end(), c.tail.begin(), c.tail.end());
    auto corrected = new_with_delta_x(base, dx, c.drag, c.srp);
    ASSERT_TRUE(corrected) << corrected.error();
    EXPECT_EQ(corrected->keplerian_state.frame, ReferenceFrame::TEME);
    EXPECT_DOUBLE_EQ(corrected->force_properties.drag_coefficient,
                     base.force_properties.drag_coefficient + c.drag_change);
    EXPECT_DOUBLE_EQ(corrected->force_properties.srp_coefficient, base.force_properties.srp_coefficient + c.srp_change);
    const auto e = equinoctial_at_epoch(*corrected);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(e[j] - e0[j], dx[j], kRoundTrip[j]) << "component " << j;
    // The receiving set is unchanged.
    EXPECT_EQ(equinoctial_at_epoch(base), e0);
  }
}

TEST(PerturbedSatellites, CorrectionLeavingNoOrbitIsNotComputable) {
  // Corrections that leave no finite elliptic orbit are refused with the estimator's text,
  // not the element loader's: an eccentricity vector of length >= 1, a mean motion (rev/day)
  // at or below zero, numbers that are not finite (in the elements or a coefficient), a
  // drag coefficient that no orbit survives (the set does not load).
  const TLE base = xp_base();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> cases[] = {
      {1.5, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, -20.0},
      {0, 0, 0, 0, 0, -1e6},         {nan, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 1e308, 0, 1e308}, {0, 0, 0, 0, 0, 0, nan},
  };
  for (const auto& dx : cases) {
    auto corrected = new_with_delta_x(base, dx, dx.size() > 6, false);
    ASSERT_FALSE(corrected) << dx[0] << " " << dx[5];
    EXPECT_EQ(corrected.error(), "Unable to compute delta_x");
  }
}

TEST(PerturbedSatellites, ShortCorrectionIsABrokenInvariant) {
  const TLE base = xp_base();
  for (const auto& [size, drag] : std::vector<std::pair<std::size_t, bool>>{{5, false}, {6, true}}) {
    try {
      (void)new_with_delta_x(base, std::vector<double>(size, 0.0), drag, false);
      ADD_FAILURE() << "no panic for " << size << " entries";
    } catch (const Panic& p) {
      EXPECT_STREQ(p.what(), "Matrix index out of bounds.");
    }
  }
}

TEST(PerturbedSatellites, SatelliteOperationsNeedATlePropagator) {
  const Satellite bare;
  auto companions = build_perturbed_satellites(bare, false, false);
  ASSERT_FALSE(companions);
  EXPECT_EQ(companions.error(), "Inertial propagator is not set");
  auto corrected = new_with_delta_x(bare, std::vector<double>(6, 0.0), false, false);
  ASSERT_FALSE(corrected);
  EXPECT_EQ(corrected.error(), "Inertial propagator is not set");

  Satellite iss(tle(kIss1, kIss2));
  iss.name = "ISS";
  auto moved = new_with_delta_x(iss, {1e-5, 0, 0, 0, 0, 0}, false, false);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(moved->id, iss.id);
  EXPECT_EQ(moved->name, iss.name);
  EXPECT_NE(moved->propagator()->tle()->key(), iss.propagator()->tle()->key());
  EXPECT_EQ(moved->keplerian_state()->elements.eccentricity,
            moved->propagator()->tle()->keplerian_state.elements.eccentricity);
  EXPECT_NE(moved->keplerian_state()->elements.eccentricity, iss.keplerian_state()->elements.eccentricity);
}

TEST(TleObservation, SeenFromTheGroundPointBelowTheSatellite) {
  const TLE iss = tle(kIss1, kIss2);
  for (double dt : {0.0, 0.137, 0.71}) {
    const double t = iss.keplerian_state.epoch.days_since_1950 + dt;
    auto o = get_observation_at_epoch(iss, utc(t));
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->epoch(), utc(t));
    EXPECT_EQ(o->sensor().angular_noise, 0.01);
    EXPECT_FALSE(o->sensor().range_noise || o->sensor().range_rate_noise || o->sensor().angular_rate_noise);
    EXPECT_FALSE(o->observed_teme_topocentric().range || o->observed_teme_topocentric().range_rate);
    const V3 r = iss.get_cartesian_state_at_epoch(utc(t))->position.to_array();
    const V3 s = o->observer_teme_position().to_array();
    const V3 sub = teme_to_geodetic(r, t), site = teme_to_geodetic(s, t);
    EXPECT_NEAR(site[0], sub[0], 1e-6);
    EXPECT_NEAR(std::remainder(site[1] - sub[1], 360.0), 0.0, 1e-6);
    EXPECT_NEAR(site[2], 0.0, 1e-6);
    // Nearly at the zenith: the line of sight is the local vertical, and it meets the satellite.
    const V3 d = {r[0] - s[0], r[1] - s[1], r[2] - s[2]};
    const double rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const CartesianVector& u = o->observed_teme_topocentric().observed_direction();
    EXPECT_NEAR(u.x, d[0] / rho, 1e-9);
    EXPECT_NEAR(u.y, d[1] / rho, 1e-9);
    EXPECT_NEAR(u.z, d[2] / rho, 1e-9);
    EXPECT_NEAR(rho, sub[2], 1e-3);
  }
}

TEST(TleObservation, PropagationFailureIsPassedOn) {
  // SL-6 R/B(2): SGP4 gives up about 510 minutes after the epoch.
  const TLE decaying = tle("1 22312U 93002D   06094.46235912  .99999999  81888-5  49949-3 0  3953",
                           "2 22312  62.1486  77.4698 0308723 267.9229  88.7392 15.95744531 98783");
  const Epoch late = utc(decaying.keplerian_state.epoch.days_since_1950 + 2.0);
  auto direct = decaying.get_cartesian_state_at_epoch(late);
  ASSERT_FALSE(direct);
  auto o = get_observation_at_epoch(decaying, late);
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error(), direct.error());
}
