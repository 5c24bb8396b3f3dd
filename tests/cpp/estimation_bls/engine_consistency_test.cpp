// Consistency of the propagator with the element sets at their own epoch, on which every
// finite-difference partial rests: the equinoctial elements read back from SGP4 at the epoch
// reproduce the stored elements, and a set rebuilt from them (a zero correction) propagates
// as the original does. Oracle: the element set's own fields and its own propagation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/bodies/satellite_estimation.h"
#include "tests/cpp/estimation_bls/support.h"

using namespace orv;
using namespace bls_test;

namespace {

struct Case {
  const char* name;
  TLE tle;
};

std::vector<Case> cases() {
  const TLE iss = tle(kIss1, kIss2);
  const TLE gps = tle(kGps1, kGps2);
  ForceProperties xp;
  xp.drag_coefficient = 0.02;
  xp.srp_coefficient = 0.05;
  xp.srp_area = 1.0;
  xp.mass = 1.0;
  return {
      {"iss_kozai", iss},
      {"cbers_kozai", tle(kCbers1, kCbers2)},
      {"molniya_kozai", tle(kMolniya1, kMolniya2)},
      {"gps_kozai", gps},
      {"iss_brouwer", retyped(iss, KeplerianType::MeanBrouwerGP, iss.force_properties)},
      {"iss_xp", retyped(iss, KeplerianType::MeanBrouwerXP, xp)},
      {"gps_xp", retyped(gps, KeplerianType::MeanBrouwerXP, xp)},
  };
}

double angle_difference(double a, double b) { return std::remainder(a - b, 360.0); }

}  // namespace

TEST(EngineConsistency, ElementsReadBackAtEpochReproduceTheSet) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    const KeplerianState& k = c.tle.keplerian_state;
    auto eq = c.tle.get_equinoctial_elements_at_epoch(k.epoch);
    ASSERT_TRUE(eq) << eq.error();
    const KeplerianElements back = eq->to_keplerian();
    EXPECT_NEAR(back.semi_major_axis, k.elements.semi_major_axis, 1e-9 * k.elements.semi_major_axis);
    EXPECT_NEAR(back.eccentricity, k.elements.eccentricity, 1e-12);
    EXPECT_NEAR(back.inclination, k.elements.inclination, 1e-10);
    EXPECT_NEAR(angle_difference(back.raan, k.elements.raan), 0.0, 1e-10);
    // Argument of perigee and mean anomaly separately are ill-defined for e -> 0; their sum
    // (the argument of latitude at the epoch) is not.
    EXPECT_NEAR(angle_difference(back.argument_of_perigee + back.mean_anomaly,
                                 k.elements.argument_of_perigee + k.elements.mean_anomaly),
                0.0, 1e-9);
    if (k.elements.eccentricity > 1e-3) {
      EXPECT_NEAR(angle_difference(back.mean_anomaly, k.elements.mean_anomaly), 0.0, 1e-7);
    }
    // Mean motion of the equinoctial set = Kepler's third law for the stored (Brouwer)
    // axis, WGS-72 mu = 398600.8 km^3/s^2.
    const double a = k.elements.semi_major_axis;
    EXPECT_NEAR(eq->mean_motion, std::sqrt(398600.8 / (a * a * a)) * 86400.0 / (2.0 * M_PI), 1e-9);
  }
}

TEST(EngineConsistency, ZeroCorrectionPropagatesIdentically) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    auto rebuilt = new_with_delta_x(c.tle, std::vector<double>(8, 0.0), true, true);
    ASSERT_TRUE(rebuilt) << rebuilt.error();
    EXPECT_NE(rebuilt->key(), c.tle.key());
    EXPECT_EQ(rebuilt->keplerian_state.keplerian_type, c.tle.keplerian_state.keplerian_type);
    EXPECT_EQ(rebuilt->keplerian_state.epoch, c.tle.keplerian_state.epoch);
    EXPECT_EQ(rebuilt->force_properties.drag_coefficient, c.tle.force_properties.drag_coefficient);
    EXPECT_EQ(rebuilt->force_properties.srp_coefficient, c.tle.force_properties.srp_coefficient);
    const double t0 = c.tle.keplerian_state.epoch.days_since_1950;
    double worst = 0.0;
    for (double dt : {0.0, 0.1, 0.5, 1.0, 2.0, -1.0}) {
      auto a = c.tle.get_cartesian_state_at_epoch(utc(t0 + dt));
      auto b = rebuilt->get_cartesian_state_at_epoch(utc(t0 + dt));
      ASSERT_TRUE(a && b);
      worst = std::max(worst, distance(a->position, b->position));
    }
    // Rounding of a double round trip only: below 0.1 mm, far below any finite-difference
    // signal (a 1e-6 step in a_f moves the satellite by several metres).
    EXPECT_LT(worst, 1e-7) << "km";
  }
}
