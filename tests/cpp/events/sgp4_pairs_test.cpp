// Encounter searches over ephemerides built from SGP4 (element sets loaded through TLE),
// against a brute-force search over direct SGP4 propagation every second.
#include <gtest/gtest.h>

#include "tests/cpp/support/tle_text.h"

#include <cmath>
#include <string>

#include "src/elements/tle.h"
#include "src/events/close_approach_search.h"
#include "src/events/maneuver_search.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::kDay;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Ephemeris;
using orv::Epoch;
using orv::TimeSystem;
using orv::TLE;

constexpr double kStart = 26450.0;  // 2022-06-01 00:00 UTC; the element sets' epoch is noon

using test_support::with_check_digit;

TLE tle(const std::string& l1, const std::string& l2) {
  auto t = TLE::from_lines(with_check_digit(l1), with_check_digit(l2));
  if (!t) throw std::runtime_error(t.error());
  return *t;
}

CartesianState sgp4(const TLE& t, double days) {
  auto s = t.get_cartesian_state_at_epoch(Epoch(days, TimeSystem::UTC));
  if (!s) throw std::runtime_error(s.error());
  return *s;
}

Ephemeris ephemeris(const char* id, const TLE& t, double span_days, double step_s) {
  return ephem_test::build_ephemeris(id, [&](double d) { return sgp4(t, d); }, kStart, kStart + span_days, step_s);
}

struct Minimum {
  double t, d, curvature, speed;
};

// Global minimum of the SGP4 separation every second, then golden-section search within
// +-1 s of the best second.
Minimum brute_force(const TLE& a, const TLE& b, double span_days, double* second_best) {
  auto dist = [&](double t) { return sgp4(a, t).position.distance(sgp4(b, t).position); };
  const int n = static_cast<int>(span_days * kDay);
  std::vector<double> d(n + 1);
  for (int s = 0; s <= n; ++s) d[s] = dist(kStart + s / kDay);
  int best = 0;
  double runner_up = 1e300;
  for (int s = 1; s < n; ++s) {
    if (d[s] < d[s - 1] && d[s] <= d[s + 1]) {
      if (d[s] < d[best] || best == 0) {
        if (best != 0) runner_up = std::min(runner_up, d[best]);
        best = s;
      } else {
        runner_up = std::min(runner_up, d[s]);
      }
    }
  }
  *second_best = runner_up;
  double lo = kStart + (best - 1) / kDay, hi = kStart + (best + 1) / kDay;
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int k = 0; k < 80; ++k) {
    const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
    if (dist(m1) < dist(m2)) hi = m2; else lo = m1;
  }
  const double t = 0.5 * (lo + hi);
  const double h = 1.0 / kDay;
  const CartesianVector dv = sgp4(a, t).velocity - sgp4(b, t).velocity;
  return {t, dist(t), dist(t + h) - 2.0 * dist(t) + dist(t - h), dv.magnitude()};
}

struct PairCase {
  const char* name;
  const char* a1;
  const char* a2;
  const char* b1;
  const char* b2;
  double grid_s;
  double eps_km;  // interpolation error of one ephemeris (measured bound, interpolation tests)
};

class Sgp4CloseApproach : public ::testing::TestWithParam<PairCase> {};

TEST_P(Sgp4CloseApproach, AgreesWithBruteForceWithinTheInterpolationError) {
  const PairCase& c = GetParam();
  const TLE a = tle(c.a1, c.a2), b = tle(c.b1, c.b2);
  double second = 0.0;
  const Minimum truth = brute_force(a, b, 1.0, &second);
  ASSERT_GT(second - truth.d, 4.0 * c.eps_km) << "the global minimum must be unambiguous";

  Ephemeris ea = ephemeris("A", a, 1.0, c.grid_s);
  Ephemeris eb = ephemeris("B", b, 1.0, c.grid_s);
  auto ca = orv::get_close_approach(ea, eb, 1000.0);
  ASSERT_TRUE(ca.ok());
  ASSERT_TRUE(ca->has_value());
  const double dist_tol = 2.0 * c.eps_km + 1e-6;
  const double time_tol = std::sqrt(2.0 * dist_tol / truth.curvature) + dist_tol / truth.speed + 1e-3;
  const double dt = ((*ca)->epoch.days_since_1950 - truth.t) * kDay;
  const double dd = (*ca)->distance - truth.d;
  std::printf("[ %s ] brute force %.6f km at %.3f s; found %+.3g s, %+.3g m (tolerance %.3g s, %.3g m)\n", c.name,
              truth.d, (truth.t - kStart) * kDay, dt, dd * 1e3, time_tol, dist_tol * 1e3);
  EXPECT_LE(std::fabs(dd), dist_tol);
  EXPECT_LE(std::fabs(dt), time_tol);
}

// LEO: an ISS-like orbit and a sun-synchronous one crossing it (94 km at best in the day,
// 413 km next). GEO: co-planar neighbours 0.05 deg apart in mean anomaly with different
// eccentricity and mean motion (5.4 km at best).
constexpr const char* kIss1 = "1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  999";
constexpr const char* kIss2 = "2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.49800000 3456";
constexpr const char* kSso1 = "1 43013U 17073A   22152.50000000  .00000100  00000-0  50000-4 0  999";
constexpr const char* kSso2 = "2 43013  97.8000 120.0000 0010000  90.0000 270.0000 15.20000000 2345";
constexpr const char* kGeo1 = "1 41866U 16071A   22152.50000000 -.00000100  00000-0  00000+0 0  999";
constexpr const char* kGeo2 = "2 41866   0.0300  90.0000 0001500 270.0000 180.0000  1.00270000 2000";
constexpr const char* kGeoB1 = "1 41867U 16071B   22152.50000000 -.00000100  00000-0  00000+0 0  999";
constexpr const char* kGeoB2 = "2 41867   0.0300  90.0000 0006000 270.0000 180.0500  1.00280000 2000";

INSTANTIATE_TEST_SUITE_P(
    Pairs, Sgp4CloseApproach,
    ::testing::Values(PairCase{"leo_crossing_1min", kIss1, kIss2, kSso1, kSso2, 60.0, 0.72e-3},
                      PairCase{"leo_crossing_10min", kIss1, kIss2, kSso1, kSso2, 600.0, 4.5},
                      PairCase{"geo_neighbours_1min", kGeo1, kGeo2, kGeoB1, kGeoB2, 60.0, 1.2e-3},
                      PairCase{"geo_neighbours_10min", kGeo1, kGeo2, kGeoB1, kGeoB2, 600.0, 12e-3}),
    [](const auto& info) { return std::string(info.param.name); });

// Radial, in-track and cross-track components of v in the frame of the state (r, v):
// R = r/|r|, C = r x v/|r x v|, I = C x R.
CartesianVector ric(const CartesianState& frame, const CartesianVector& v) {
  auto cross = [](const CartesianVector& a, const CartesianVector& b) {
    return CartesianVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  };
  auto unit = [](const CartesianVector& a) {
    const double m = a.magnitude();
    return CartesianVector(a.x / m, a.y / m, a.z / m);
  };
  const CartesianVector r = unit(frame.position);
  const CartesianVector c = unit(cross(frame.position, frame.velocity));
  const CartesianVector i = cross(c, r);
  return CartesianVector(v.dot(r), v.dot(i), v.dot(c));
}

TEST(Sgp4Maneuver, ElementSetsBeforeAndAfterAnInTrackChange) {
  // The same satellite before and after raising its mean motion by 0.005 rev/day: equal
  // mean anomaly at the element epoch (noon), 1.46 km apart radially.
  const TLE before = tle(kIss1, kIss2);
  const TLE after = tle("1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  999",
                        "2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.50300000 3457");
  Ephemeris a = ephemeris("BEFORE", before, 1.0, 60.0);
  Ephemeris b = ephemeris("AFTER", after, 1.0, 60.0);
  auto ev = orv::get_maneuver_event(a, b, 50.0, 0.1);
  ASSERT_TRUE(ev.ok());
  ASSERT_TRUE(ev->has_value());
  const Epoch at = (*ev)->epoch;
  EXPECT_NEAR((at.days_since_1950 - 26450.5) * kDay, 0.0, 600.0);

  // The oracle: direct SGP4 states at that epoch, differenced and projected on the
  // primary's axes.
  const CartesianState sa = sgp4(before, at.days_since_1950);
  const CartesianState sb = sgp4(after, at.days_since_1950);
  const CartesianVector expected = ric(sa, sb.velocity - sa.velocity);
  const double tol = 0.05;  // m/s: twice the SGP4 LEO 1-minute velocity error
  EXPECT_NEAR((*ev)->delta_v.x, expected.x * 1000.0, tol);
  EXPECT_NEAR((*ev)->delta_v.y, expected.y * 1000.0, tol);
  EXPECT_NEAR((*ev)->delta_v.z, expected.z * 1000.0, tol);
  // Mostly in-track: v da/(2a) with da = (2/3) a dn/n = 1.46 km gives 0.82 m/s.
  EXPECT_NEAR((*ev)->delta_v.y, 0.82, 0.05);
  std::printf("[ sgp4 manoeuvre ] delta-v (%.4f, %.4f, %.4f) m/s, oracle (%.4f, %.4f, %.4f) m/s\n",
              (*ev)->delta_v.x, (*ev)->delta_v.y, (*ev)->delta_v.z, expected.x * 1e3, expected.y * 1e3,
              expected.z * 1e3);
}

}  // namespace
