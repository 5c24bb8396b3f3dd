// The radius band of an ephemeris: it holds every position a lookup can return (dense
// lookups between and beyond the stored states), it is close to the extremes of those
// positions, and bands that cannot meet are told apart.
//
// Oracles: the lookups themselves (the band claims to bound them) and closed-form two-body
// radii a(1 - e), a(1 + e).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/ephemeris/radius_band.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::Kepler;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Ephemeris;
using orv::Epoch;
using orv::RadiusBand;
using orv::TimeSystem;

constexpr double kT0 = 26450.0;

struct BandCase {
  const char* name;
  Kepler orbit;
  double span_days, step_seconds;
  double tail_seconds;  // a last, shorter step after the grid (0: none)
  double slack;         // km the band may reach beyond the looked-up extremes
};

class RadiusBandOfOrbits : public ::testing::TestWithParam<BandCase> {};

TEST_P(RadiusBandOfOrbits, HoldsEveryLookupAndFitsThem) {
  const BandCase& c = GetParam();
  const double end = kT0 + c.span_days;
  Ephemeris e = ephem_test::build_ephemeris(c.name, [&](double t) { return c.orbit.at(t); }, kT0, end,
                                            c.step_seconds);
  double last = end;
  if (c.tail_seconds > 0.0) {
    last = e.get_epoch_range()->second.days_since_1950 + c.tail_seconds / 86400.0;
    ASSERT_TRUE(e.add_state(c.orbit.at(last)).ok());
  }
  const RadiusBand band = orv::radius_band(e);
  double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
  const int samples = 40000;
  for (int k = -200; k <= samples + 200; ++k) {  // beyond both ends too
    const double t = kT0 + (last - kT0) * k / samples;
    const auto s = e.get_state_at_epoch(Epoch(t, TimeSystem::UTC));
    ASSERT_TRUE(s);
    const double r = s->position.magnitude();
    lo = std::fmin(lo, r), hi = std::fmax(hi, r);
  }
  EXPECT_LE(band.lower, lo) << c.name;
  EXPECT_GE(band.upper, hi) << c.name;
  EXPECT_GT(band.lower, lo - c.slack) << c.name;
  EXPECT_LT(band.upper, hi + c.slack) << c.name;
  // Over more than a revolution the lookups reach the two-body apogee radius (where the
  // motion is slow and the interpolation close).
  const double period_days = 2.0 * ephem_test::kPi / c.orbit.mean_motion() / 86400.0;
  if (c.span_days > period_days) {
    EXPECT_NEAR(hi, c.orbit.a * (1.0 + c.orbit.e), 0.05) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadiusBandOfOrbits,
    ::testing::Values(
        // A 10-minute LEO grid: the arcs dip up to about 3.5 km inside the stored radii.
        BandCase{"leo_circular_10min", Kepler{6878.0, 0.0, 53.0, 10.0, 0.0, 0.0, kT0}, 1.0, 600.0, 0.0, 0.2},
        BandCase{"leo_eccentric_10min", Kepler{7000.0, 0.02, 97.6, 40.0, 80.0, 10.0, kT0}, 1.0, 600.0, 0.0, 0.2},
        BandCase{"leo_with_short_tail", Kepler{6878.0, 0.001, 53.0, 10.0, 0.0, 0.0, kT0}, 0.25, 600.0, 173.0, 0.2},
        BandCase{"leo_1min", Kepler{6878.0, 0.001, 53.0, 10.0, 0.0, 0.0, kT0}, 0.2, 60.0, 0.0, 0.01},
        // Perigee passages of a Molniya orbit on a 10-minute grid: large dips and bulges.
        BandCase{"molniya_10min", Kepler{26560.0, 0.72, 63.4, 0.0, 270.0, 0.0, kT0}, 1.0, 600.0, 0.0, 5.0},
        BandCase{"geo_10min", Kepler{42164.0, 0.0002, 0.1, 0.0, 0.0, 0.0, kT0}, 1.0, 600.0, 0.0, 0.01}),
    [](const auto& info) { return std::string(info.param.name); });

CartesianState at(double t, CartesianVector r, CartesianVector v) {
  return CartesianState(Epoch(t, TimeSystem::UTC), r, v, orv::ReferenceFrame::TEME);
}

TEST(RadiusBand, OneStateAndValuesThatAreNotFinite) {
  auto one = Ephemeris::create("ONE", std::nullopt, at(kT0, {3000.0, 4000.0, 0.0}, {0.0, 0.0, 7.0}));
  ASSERT_TRUE(one);
  const RadiusBand b = orv::radius_band(*one);
  EXPECT_NEAR(b.lower, 5000.0, 2e-6);
  EXPECT_NEAR(b.upper, 5000.0, 2e-6);
  EXPECT_LE(b.lower, 5000.0);
  EXPECT_GE(b.upper, 5000.0);

  // A value that is not finite anywhere makes the band NaN, which separates nothing.
  auto bad = Ephemeris::create("BAD", std::nullopt, at(kT0, {7000.0, 0.0, 0.0}, {0.0, 7.5, 0.0}));
  ASSERT_TRUE(bad->add_state(at(kT0 + 0.01, {std::nan(""), 0.0, 0.0}, {0.0, 7.5, 0.0})).ok());
  const RadiusBand n = orv::radius_band(*bad);
  EXPECT_TRUE(std::isnan(n.lower) && std::isnan(n.upper));
  EXPECT_FALSE(orv::radius_bands_apart(n, RadiusBand{42000.0, 42200.0}, 10.0));
  EXPECT_FALSE(orv::radius_bands_apart(RadiusBand{42000.0, 42200.0}, n, 10.0));
}

TEST(RadiusBand, BandsApartOnlyWhenTheGapExceedsTheDistance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    RadiusBand a, b;
    double d;
    bool apart;
  } cases[] = {
      {{7000, 7010}, {7030, 7040}, 10.0, true},   // 20 km gap
      {{7030, 7040}, {7000, 7010}, 10.0, true},   // either order
      {{7000, 7010}, {7020, 7040}, 10.0, false},  // a gap of exactly the distance may still meet at it
      {{7000, 7010}, {7005, 7040}, 0.0, false},   // overlapping
      {{7000, 7010}, {7030, 7040}, nan, false},
  };
  for (const auto& c : cases) EXPECT_EQ(orv::radius_bands_apart(c.a, c.b, c.d), c.apart) << c.a.lower << " " << c.d;
}

}  // namespace
