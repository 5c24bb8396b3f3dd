// Orbit recovery: a truth element set generates right-ascension/declination (and range)
// observations from ground sites (ERFA site positions and sidereal time, plain vector
// geometry for the directions); an a priori set displaced by several km is fitted to them.
// Oracle: the truth set itself (its propagated positions over the fit span, its drag and
// radiation-pressure coefficients).
#include <gtest/gtest.h>

#include <cstdio>

#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "tests/cpp/estimation_bls/support.h"

using namespace orv;
using namespace bls_test;

namespace {

struct RecoveryCase {
  const char* name;
  TLE truth;
  ForceProperties prior_forces;  // force properties of the a priori set
  bool estimate_drag, estimate_srp;
  double days;
  bool noise;
  std::optional<double> range_noise;  // km
  double max_error_km;                // largest position error over the fit span
};

ForceProperties forces(double drag, double srp) {
  ForceProperties f;
  f.drag_coefficient = drag;
  f.srp_coefficient = srp;
  f.drag_area = f.srp_area = f.mass = 1.0;
  return f;
}

std::vector<RecoveryCase> recovery_cases() {
  const TLE iss = tle(kIss1, kIss2);
  const TLE cbers = tle(kCbers1, kCbers2);
  const TLE gps = tle(kGps1, kGps2);
  // Drag stronger than the ISS's own (B* 2.5e-4) so that one day shows it.
  const TLE iss_drag = retyped(iss, KeplerianType::MeanKozaiGP, forces(2.5e-4 * kBStarScale, 0.0));
  const TLE cbers_brouwer = retyped(cbers, KeplerianType::MeanBrouwerGP, forces(2e-4 * kBStarScale, 0.0));
  const TLE iss_xp = retyped(iss, KeplerianType::MeanBrouwerXP, forces(0.004, 0.0));
  const TLE gps_xp = retyped(gps, KeplerianType::MeanBrouwerXP, forces(0.0, 0.05));
  return {
      {"gp_kozai", iss, iss.force_properties, false, false, 1.0, false, {}, 0.010},
      {"gp_kozai_drag", iss_drag, forces(0.0, 0.0), true, false, 1.5, false, {}, 0.010},
      {"gp_brouwer_drag", cbers_brouwer, forces(0.0, 0.0), true, false, 2.0, false, {}, 0.010},
      {"xp_drag", iss_xp, forces(0.0, 0.0), true, false, 1.5, false, {}, 0.010},
      {"xp_deep_space_srp", gps_xp, forces(0.0, 0.0), false, true, 2.0, false, {}, 0.010},
      {"gp_kozai_range", iss, iss.force_properties, false, false, 1.0, false, 0.01, 0.010},
      {"gp_kozai_noise", iss, iss.force_properties, false, false, 1.0, true, {}, 0.5},
      {"gp_kozai_drag_noise", iss_drag, forces(0.0, 0.0), true, false, 1.5, true, {}, 0.5},
      {"xp_deep_space_srp_noise", gps_xp, forces(0.0, 0.0), false, true, 2.0, true, {}, 1.0},
  };
}

TLE with_forces(const TLE& base, const ForceProperties& f) {
  auto t =
      TLE::create(base.id, base.norad_id, base.name, base.classification, base.designator, base.keplerian_state, f);
  if (!t) throw std::runtime_error(t.error());
  return *t;
}

}  // namespace

TEST(Recovery, DisplacedAPrioriConvergesToTheTruth) {
  for (const auto& c : recovery_cases()) {
    SCOPED_TRACE(c.name);
    const double t0 = c.truth.keplerian_state.epoch.days_since_1950;
    ObservationPlan plan;
    plan.start = t0;
    plan.end = t0 + c.days;
    plan.step = c.truth.keplerian_state.mean_motion() > 6.0 ? 60.0 / 86400.0 : 600.0 / 86400.0;
    plan.add_noise = c.noise;
    plan.range_noise = c.range_noise;
    const auto observations = observe(c.truth, plan);
    ASSERT_GE(observations.size(), 20u);

    // A priori: 5 to 10 km away at the epoch (axis, node and mean anomaly displaced) and
    // with other force coefficients.
    const double a = c.truth.keplerian_state.elements.semi_major_axis;
    const TLE prior = with_forces(displaced(c.truth, 0.5 * a / 6778.0, -0.03, 0.06 * 6778.0 / a), c.prior_forces);
    const double start_error = worst_separation(c.truth, prior, t0, t0);
    EXPECT_GT(start_error, 4.0);

    BatchLeastSquares bls(observations, Satellite(prior));
    bls.estimate_drag = c.estimate_drag;
    bls.estimate_srp = c.estimate_srp;
    bls.reset();
    ASSERT_EQ(bls.estimate_srp, c.estimate_srp);
    auto st = bls.solve();
    ASSERT_TRUE(st) << st.error();
    EXPECT_TRUE(bls.converged);
    EXPECT_LE(bls.iteration_count, 8u);

    const TLE& fitted = *bls.current_estimate.propagator()->tle();
    const double error = worst_separation(c.truth, fitted, t0, t0 + c.days);
    EXPECT_LT(error, c.max_error_km);
    if (c.noise) {
      EXPECT_GT(*bls.weighted_rms, 0.8);
      EXPECT_LT(*bls.weighted_rms, 1.2);
    } else {
      EXPECT_LT(*bls.weighted_rms, 0.05);
    }
    if (c.estimate_drag && !c.noise) {
      EXPECT_NEAR(fitted.force_properties.drag_coefficient, c.truth.force_properties.drag_coefficient,
                  0.01 * std::fabs(c.truth.force_properties.drag_coefficient));
    }
    if (c.estimate_srp && !c.noise) {
      EXPECT_NEAR(fitted.force_properties.srp_coefficient, c.truth.force_properties.srp_coefficient,
                  0.01 * c.truth.force_properties.srp_coefficient);
    }
    std::printf(
        "[ figures  ] %-24s obs %3zu start %.2f km -> worst %.4f km, %zu iterations, weighted RMS %.4f, "
        "drag %.6g (truth %.6g), srp %.6g (truth %.6g)\n",
        c.name, observations.size(), start_error, error, bls.iteration_count, *bls.weighted_rms,
        fitted.force_properties.drag_coefficient, c.truth.force_properties.drag_coefficient,
        fitted.force_properties.srp_coefficient, c.truth.force_properties.srp_coefficient);
  }
}
