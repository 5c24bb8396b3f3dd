// Manoeuvre estimation: observations of an orbit changed by an impulsive in-track velocity
// change, fitted from the pre-manoeuvre orbit; and the anchor observations that pin the
// pre-manoeuvre orbit. Oracles: the manoeuvre put into the truth (epoch, velocity change),
// the truth's positions, ERFA for the geodetic sub-satellite point.
#include <gtest/gtest.h>

#include <cstdio>

#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "src/estimation/batch_least_squares/fit_epochs.h"
#include "tests/cpp/estimation_bls/support.h"

using namespace orv;
using namespace bls_test;

namespace {

struct Scenario {
  TLE pre, post;
  double tm;  // manoeuvre day count
  std::vector<Observation> observations;
};

// The manoeuvre 30 min before the first pass after epoch + 0.2 day; observations of the
// changed orbit over the following day.
Scenario scenario(double dv, bool noise) {
  const TLE pre = tle(kIss1, kIss2);
  const double t0 = pre.keplerian_state.epoch.days_since_1950;
  ObservationPlan probe;
  probe.start = t0 + 0.2;
  probe.end = t0 + 0.6;
  const double first = observe(pre, probe).front().epoch().days_since_1950;
  const double tm = first - 30.0 * kMinute;
  Scenario s{pre, manoeuvred(pre, tm, dv), tm, {}};
  ObservationPlan plan;
  plan.start = tm + 20.0 * kMinute;
  plan.end = tm + 1.0;
  plan.add_noise = noise;
  s.observations = observe(s.post, plan);
  return s;
}

BatchLeastSquares maneuver_estimator(const Scenario& s) {
  BatchLeastSquares bls(s.observations, Satellite(s.pre));
  bls.estimate_maneuver = true;
  bls.reset();
  return bls;
}

double norm(const CartesianVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

TEST(Maneuver, InTrackChangeIsFoundWithItsEpochAndSize) {
  struct Case {
    const char* name;
    double dv;  // km/s
    bool noise;
    bool allow_radial;
  };
  const Case cases[] = {
      {"1.0 m/s", 1.0e-3, false, true},
      {"1.5 m/s", 1.5e-3, false, true},
      {"2.0 m/s", 2.0e-3, false, true},
      {"1.5 m/s, no radial change allowed", 1.5e-3, false, false},
      {"1.5 m/s, 0.002 deg noise", 1.5e-3, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Scenario s = scenario(c.dv, c.noise);
    BatchLeastSquares bls = maneuver_estimator(s);
    if (!c.allow_radial) bls.radial_delta_v_weight = 1e12;  // as the Python setter does
    const auto caller_ids = s.observations.size();
    auto st = bls.solve();
    ASSERT_TRUE(st) << st.error();
    ASSERT_TRUE(bls.maneuver_epoch && bls.delta_v);
    const double epoch_error_min = (bls.maneuver_epoch->days_since_1950 - s.tm) * 1440.0;
    EXPECT_LT(std::fabs(epoch_error_min), 3.0);
    EXPECT_NEAR(norm(*bls.delta_v), c.dv, 0.2 * c.dv);
    EXPECT_GT(bls.delta_v->y / c.dv, 0.8);  // in-track
    EXPECT_TRUE(bls.converged);
    EXPECT_EQ(bls.observations.size(), caller_ids);
    const TLE& fitted = *bls.current_estimate.propagator()->tle();
    const double error = worst_separation(s.post, fitted, s.tm + 20.0 * kMinute, s.tm + 1.0);
    EXPECT_LT(error, c.noise ? 0.5 : 0.02);
    std::printf(
        "[ figures  ] %-34s obs %2zu epoch error %+.2f min, delta-v (%.4f, %.4f, %.4f) m/s, "
        "post-fit worst %.4f km\n",
        c.name, s.observations.size(), epoch_error_min, bls.delta_v->x * 1e3, bls.delta_v->y * 1e3,
        bls.delta_v->z * 1e3, error);
  }
}

TEST(Maneuver, ChangeBelowFiveCentimetresPerSecondIsNotReported) {
  const Scenario s = scenario(0.03e-3, false);
  BatchLeastSquares bls = maneuver_estimator(s);
  auto st = bls.solve();
  ASSERT_TRUE(st) << st.error();
  EXPECT_FALSE(bls.maneuver_epoch);
  EXPECT_FALSE(bls.delta_v);
  // The estimate is the post-manoeuvre fit all the same.
  EXPECT_LT(worst_separation(s.post, *bls.current_estimate.propagator()->tle(), s.tm + 20.0 * kMinute, s.tm + 1.0),
            0.02);
}

TEST(Maneuver, FailedFinalFitLeavesTheCallersObservations) {
  const Scenario s = scenario(1.5e-3, false);
  BatchLeastSquares bls = maneuver_estimator(s);
  // A radiation-pressure column on a GP set is all zeros: the final fit (which estimates it,
  // unlike the search's fits) cannot be solved.
  bls.estimate_srp = true;
  auto st = bls.solve();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error(), "Unable to compute delta_x");
  ASSERT_EQ(bls.observations.size(), s.observations.size());
  for (std::size_t i = 0; i < s.observations.size(); ++i) EXPECT_EQ(bls.observations[i].id(), s.observations[i].id());
  EXPECT_FALSE(bls.converged);
}

TEST(Maneuver, SearchFailures) {
  const Scenario s = scenario(1.5e-3, false);
  BatchLeastSquares none({}, Satellite(s.pre));
  none.estimate_maneuver = true;
  auto st = none.solve();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error(), "No observations");

  BatchLeastSquares bls = maneuver_estimator(s);
  const Epoch after_all = bls::latest_epoch(s.observations);
  auto cost = bls.solve_at_maneuver_epoch(after_all);
  ASSERT_FALSE(cost);
  EXPECT_EQ(cost.error(), "No observations after maneuver epoch");
}

TEST(Maneuver, FitSupportCountsEpochsAndWeightedMeasurements) {
  // Measurements count where the observation holds them and its sensor weighs them.
  Sensor angles(0.01), radar(0.01), full(0.01);
  radar.range_noise = 0.02;
  full.range_noise = 0.02;
  full.range_rate_noise = 1e-4;
  full.angular_rate_noise = 1e-4;
  TopocentricElements bare(10.0, 20.0), measured(10.0, 20.0);
  measured.range = 1000.0;
  measured.range_rate = 1.0;
  measured.right_ascension_rate = 0.01;
  measured.declination_rate = -0.01;
  const CartesianVector site(6378.0, 0.0, 0.0);
  const auto at = [&](const Sensor& sensor, double days, const TopocentricElements& te) {
    return *Observation::create(sensor, utc(days), te, site);
  };
  const double t = 21448.5;
  struct Case {
    const char* what;
    std::vector<Observation> observations;
    std::size_t epochs, measurements;
  };
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"angles only", {at(angles, t, measured)}, 1, 2},
      {"angles and range", {at(radar, t, measured)}, 1, 3},
      {"a range without its noise", {at(angles, t, measured), at(radar, t + 1e-3, bare)}, 2, 4},
      {"every measurement", {at(full, t, measured)}, 1, 6},
      {"within 1e-10 day", {at(angles, t, bare), at(angles, t + 0.5e-10, bare), at(angles, t + 0.9e-10, bare)}, 1, 6},
      {"2e-10 day apart", {at(angles, t + 2e-10, bare), at(angles, t, bare)}, 2, 4},
  };
  for (const auto& c : cases) {
    const auto support = bls::fit_support(c.observations);
    EXPECT_EQ(support.epochs, c.epochs) << c.what;
    EXPECT_EQ(support.measurements, c.measurements) << c.what;
  }
}

TEST(Maneuver, AnchorsSitUnderThePriorOrbitAndSeeIt) {
  const TLE pre = tle(kIss1, kIss2);
  const double t = pre.keplerian_state.epoch.days_since_1950 + 0.3;
  BatchLeastSquares bls({}, Satellite(pre));
  for (std::size_t k : {5u, 9u}) {
    auto anchors = bls.create_anchor_observations(utc(t), k);
    ASSERT_TRUE(anchors) << anchors.error();
    ASSERT_EQ(anchors->size(), k);
    const auto state = pre.get_cartesian_state_at_epoch(utc(t));
    const V3 sub = teme_to_geodetic(state->position.to_array(), t);
    for (std::size_t j = 0; j < k; ++j) {
      const Observation& o = (*anchors)[j];
      EXPECT_EQ(o.epoch(), utc(t));
      EXPECT_EQ(o.sensor().angular_noise, 0.001);
      EXPECT_FALSE(o.sensor().range_noise);
      EXPECT_FALSE(o.observed_teme_topocentric().range);
      EXPECT_EQ(o.get_measurement_and_weight_vector().measurements.size(), 2u);
      // The observer: on the ellipsoid at the sub-satellite latitude, evenly spread over
      // -0.2..+0.2 deg of longitude around the sub-satellite point.
      const V3 site = teme_to_geodetic(o.observer_teme_position().to_array(), t);
      EXPECT_NEAR(site[0], sub[0], 1e-6);
      EXPECT_NEAR(std::remainder(site[1] - sub[1], 360.0), -0.2 + 0.4 * double(j) / double(k - 1), 1e-6);
      EXPECT_NEAR(site[2], 0.0, 1e-6);
      // The line of sight points at the prior orbit's position.
      const V3 r = state->position.to_array(), s = o.observer_teme_position().to_array();
      const V3 d = {r[0] - s[0], r[1] - s[1], r[2] - s[2]};
      const double rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const CartesianVector& u = o.observed_teme_topocentric().observed_direction();
      EXPECT_NEAR(u.x, d[0] / rho, 1e-9);
      EXPECT_NEAR(u.y, d[1] / rho, 1e-9);
      EXPECT_NEAR(u.z, d[2] / rho, 1e-9);
    }
  }
}
