// Close-approach and proximity searches: constructed trajectories with closed-form answers
// (straight motion and quadratic relative motion, which cubic Hermite reproduces exactly),
// the edge cases of the scan, and real-looking orbit pairs against a dense brute-force
// search over the exact trajectories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "src/elements/ephemeris/ephemeris.h"
#include "src/events/close_approach_search.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::build_ephemeris;
using ephem_test::Kepler;
using ephem_test::kDay;
using ephem_test::Linear;
using ephem_test::Trajectory;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Ephemeris;
using orv::Epoch;
using orv::ReferenceFrame;
using orv::TimeSystem;

constexpr double kT0 = 26450.0;
constexpr double kHour = 1.0 / 24.0;

// The primary of the constructed cases: straight motion at 7.5 km/s.
const Linear kPrimary{CartesianVector(7000.0, 0.0, 0.0), CartesianVector(0.0, 7.5, 0.0), kT0};

// A trajectory displaced by q + w u + c u^2 per axis (km; u in s from kT0), velocities
// adjusted by the derivative.
struct Offset {
  CartesianVector q, w, c;
};
Trajectory displaced(const Trajectory& base, const Offset& o) {
  return [base, o](double t) {
    CartesianState s = base(t);
    const double u = (t - kT0) * kDay;
    s.position = s.position + CartesianVector(o.q.x + u * (o.w.x + u * o.c.x), o.q.y + u * (o.w.y + u * o.c.y),
                                              o.q.z + u * (o.w.z + u * o.c.z));
    s.velocity = s.velocity + CartesianVector(o.w.x + 2.0 * u * o.c.x, o.w.y + 2.0 * u * o.c.y,
                                              o.w.z + 2.0 * u * o.c.z);
    return s;
  };
}

Trajectory primary() {
  return [](double t) { return kPrimary.at(t); };
}

Ephemeris grid(const char* id, const Trajectory& f, double start = kT0, double end = kT0 + kHour,
               double step = 60.0) {
  return build_ephemeris(id, f, start, end, step);
}

double seconds_from_t0(const Epoch& e) { return (e.days_since_1950 - kT0) * kDay; }

// ---- constructed cases with closed-form answers ----

struct ClosedFormCase {
  const char* name;
  Offset relative;  // secondary = primary + relative
  bool found;
  double u_star;  // s from kT0
  double d_star;  // km
};

class CloseApproachClosedForm : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(CloseApproachClosedForm, EpochAndDistance) {
  const ClosedFormCase& c = GetParam();
  Ephemeris a = grid("A", primary());
  Ephemeris b = grid("B", displaced(primary(), c.relative));
  for (double threshold : {1e3, std::numeric_limits<double>::infinity()}) {
    auto ca = orv::get_close_approach(a, b, threshold);
    ASSERT_TRUE(ca.ok()) << ca.error();
    ASSERT_EQ(ca->has_value(), c.found) << threshold;
    if (!c.found) continue;
    const orv::CloseApproach& r = **ca;
    EXPECT_EQ(r.primary_id, "A");
    EXPECT_EQ(r.secondary_id, "B");
    EXPECT_NEAR(seconds_from_t0(r.epoch), c.u_star, 1e-5);
    EXPECT_NEAR(r.distance, c.d_star, 1e-9);
    EXPECT_EQ(r.epoch.time_system, TimeSystem::UTC);
  }
}

// Straight relative motion q + w u has its minimum at u* = -q.w/|w|^2, d* = |q + w u*|.
ClosedFormCase straight(const char* name, CartesianVector q, CartesianVector w) {
  const double u = -q.dot(w) / w.dot(w);
  const CartesianVector at(q.x + w.x * u, q.y + w.y * u, q.z + w.z * u);
  const bool inside = u >= 0.0 && u <= 3600.0;
  return {name, {q, w, {}}, inside, u, at.magnitude()};
}

// The quadratic x = k (u - 900)(u - 2700) at constant y = 3 km has two minima of exactly
// 3 km; the earlier is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseApproachClosedForm,
    ::testing::Values(straight("mid_span", {5, 1398, 0}, {0, -1, 0}),
                      straight("oblique", {-30, 2000, 400}, {0.02, -1, -0.2}),
                      straight("inside_first_step", {2, 90, 0}, {0, -1, 0}),
                      straight("inside_last_step", {2, 3500, 0}, {0, -1, 0}),
                      // Minimum before or after the span: the separation only grows or
                      // only shrinks inside it; the end points are not candidates.
                      straight("minimum_before_span", {5, -100, 0}, {0, -1, 0}),
                      straight("minimum_after_span", {5, 4000, 0}, {0, -1, 0}),
                      ClosedFormCase{"equal_minima_earlier_kept",
                                     {{1e-5 * 900 * 2700, 3, 0}, {-1e-5 * 3600, 0, 0}, {1e-5, 0, 0}},
                                     true,
                                     900.0,
                                     3.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloseApproach, ThresholdIsStrict) {
  Ephemeris a = grid("A", primary());
  Ephemeris b = grid("B", displaced(primary(), {{5, 1398, 0}, {0, -1, 0}, {}}));
  auto ca = orv::get_close_approach(a, b, 1e3);
  ASSERT_TRUE(ca.ok() && ca->has_value());
  const double d = (*ca)->distance;
  auto at = orv::get_close_approach(a, b, d);
  ASSERT_TRUE(at.ok());
  EXPECT_FALSE(at->has_value());
  auto above = orv::get_close_approach(a, b, std::nextafter(d, 1e9));
  ASSERT_TRUE(above.ok());
  ASSERT_TRUE(above->has_value());
  EXPECT_EQ((*above)->distance, d);
  auto nan = orv::get_close_approach(a, b, std::nan(""));
  ASSERT_TRUE(nan.ok());
  EXPECT_FALSE(nan->has_value());
}

TEST(CloseApproach, AgainstItselfNothingForAnyThreshold) {
  Ephemeris a = grid("A", primary());
  for (double threshold : {1.0, 1e300, std::numeric_limits<double>::infinity()}) {
    auto ca = orv::get_close_approach(a, a, threshold);
    ASSERT_TRUE(ca.ok());
    EXPECT_FALSE(ca->has_value()) << threshold;
  }
}

TEST(CloseApproach, GridsWhoseEpochsDifferByRoundingStillScanTheWholeSpan) {
  // The secondary's states lie 3e-11 day (2.6 us) after the primary's grid points, as two
  // grids built by different sums do; the minimum lies late in the span.
  const Offset rel{{4, 3000, 0}, {0, -1, 0}, {}};
  const Trajectory sec = displaced(primary(), rel);
  Ephemeris a = grid("A", primary());
  // The stored epochs move, not the motion.
  auto shifted = Ephemeris::create("B", std::nullopt, sec(kT0));
  for (int k = 0; k <= 60; ++k) {
    CartesianState s = sec(kT0 + k * 60.0 / kDay);
    s.epoch.days_since_1950 += 3e-11;
    ASSERT_TRUE(shifted->add_state(s).ok());
  }
  ASSERT_EQ(shifted->get_number_of_states(), 61u);  // the first state was replaced, not added
  auto ca = orv::get_close_approach(a, *shifted, 100.0);
  ASSERT_TRUE(ca.ok());
  ASSERT_TRUE(ca->has_value()) << "scan stopped early";
  EXPECT_NEAR(seconds_from_t0((*ca)->epoch), 3000.0, 1e-3);
  EXPECT_NEAR((*ca)->distance, 4.0, 1e-6);
}

TEST(CloseApproach, SecondarySpanDecidesWhatIsScanned) {
  // Relative motion with minima near 15 min (about 6 km) and near 45 min (about 2 km).
  const Offset rel{{1e-5 * 900 * 2700, 8, 0}, {-1e-5 * 3600, -6.0 / 1800, 0}, {1e-5, 0, 0}};
  const Trajectory sec = displaced(primary(), rel);
  Ephemeris a = grid("A", primary());

  struct Case {
    const char* name;
    double start, end;  // secondary span, s from kT0
    bool found;
    double u_near;  // s
  };
  const Case cases[] = {
      {"full_cover", 0, 3600, true, 2700},
      {"ends_after_first_minimum", 0, 1800, true, 900},
      {"starts_after_primary", 300, 3600, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ephemeris b = grid("B", sec, kT0 + c.start / kDay, kT0 + c.end / kDay);
    auto ca = orv::get_close_approach(a, b, 100.0);
    ASSERT_TRUE(ca.ok());
    ASSERT_EQ(ca->has_value(), c.found);
    if (c.found) {
      EXPECT_NEAR(seconds_from_t0((*ca)->epoch), c.u_near, 60.0);
    }
  }
}

TEST(CloseApproach, ScanThatCannotAdvanceIsAnError) {
  // At 1e15 days one unit in the last place is 0.125 day: a 10-minute step is lost.
  auto a = Ephemeris::create("FAR", std::nullopt, kPrimary.at(1e15));
  ASSERT_TRUE(a->add_state(kPrimary.at(1e15 + 1.0)).ok());
  auto ca = orv::get_close_approach(*a, *a, 1e3);
  ASSERT_FALSE(ca.ok());
  EXPECT_NE(ca.error().find("cannot advance"), std::string::npos) << ca.error();
  auto prox = orv::get_proximity_event(*a, *a, 1e3);
  ASSERT_FALSE(prox.ok());
  EXPECT_NE(prox.error().find("cannot advance"), std::string::npos) << prox.error();
}

TEST(LinearEstimate, EpochMatchingWithinTheTolerance) {
  const CartesianState a = kPrimary.at(kT0);
  const struct {
    const char* name;
    double db;  // day offset of b's epoch
    TimeSystem system;
    bool some;
  } cases[] = {{"same", 0.0, TimeSystem::UTC, true},
               {"within_tolerance", 9e-11, TimeSystem::UTC, true},
               {"beyond_tolerance", 2e-10, TimeSystem::UTC, false},
               {"other_time_system", 0.0, TimeSystem::TAI, false},
               {"not_a_number", std::nan(""), TimeSystem::UTC, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartesianState b = displaced(primary(), {{5, 1398, 0}, {0, -1, 0}, {}})(kT0);
    b.epoch = Epoch(kT0 + c.db, c.system);
    const auto e = orv::estimate_close_approach_epoch(a, b);
    ASSERT_EQ(e.has_value(), c.some);
    if (e) {
      EXPECT_NEAR(seconds_from_t0(*e), 1398.0, 1e-6);
    }
  }
  // Relative speed below the guard: the epoch itself.
  const auto same = orv::estimate_close_approach_epoch(a, kPrimary.at(kT0));
  ASSERT_TRUE(same);
  EXPECT_EQ(same->days_since_1950, kT0);
}

// ---- proximity ----

TEST(Proximity, EndPointsCountAndTheThresholdIsAtMost) {
  Ephemeris a = grid("A", primary());
  // Separation grows from 5 km to sqrt(25 + 3600^2 * 1e-6) km: no stationary point inside.
  Ephemeris b = grid("B", displaced(primary(), {{5, 0, 0}, {0, 0.001, 0}, {}}));
  auto p = orv::get_proximity_event(a, b, 10.0);
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p->has_value());
  const double d1 = std::sqrt(25.0 + 3.6 * 3.6);
  EXPECT_NEAR((*p)->minimum_distance, 5.0, 1e-8);
  EXPECT_NEAR((*p)->maximum_distance, d1, 1e-8);
  EXPECT_EQ((*p)->start_epoch.days_since_1950, kT0);
  EXPECT_NEAR(seconds_from_t0((*p)->end_epoch), 3600.0, 1e-6);
  EXPECT_EQ((*p)->primary_id, "A");
  EXPECT_EQ((*p)->secondary_id, "B");

  const double max = (*p)->maximum_distance;
  auto at = orv::get_proximity_event(a, b, max);
  ASSERT_TRUE(at.ok());
  EXPECT_TRUE(at->has_value());
  auto below = orv::get_proximity_event(a, b, std::nextafter(max, 0.0));
  ASSERT_TRUE(below.ok());
  EXPECT_FALSE(below->has_value());
}

TEST(Proximity, InteriorMinimumFromTheRefinement) {
  // x = k (u - 900)(u - 2700), y = 3: minima of 3 km at 15 and 45 min inside, 24.5 km at
  // both ends.
  Ephemeris a = grid("A", primary());
  Ephemeris b = grid("B", displaced(primary(), {{1e-5 * 900 * 2700, 3, 0}, {-1e-5 * 3600, 0, 0}, {1e-5, 0, 0}}));
  const double x0 = 1e-5 * 900 * 2700;
  auto p = orv::get_proximity_event(a, b, 100.0);
  ASSERT_TRUE(p.ok() && p->has_value());
  EXPECT_NEAR((*p)->minimum_distance, 3.0, 1e-8);
  EXPECT_NEAR((*p)->maximum_distance, std::sqrt(x0 * x0 + 9.0), 1e-8);
  auto tight = orv::get_proximity_event(a, b, 10.0);
  ASSERT_TRUE(tight.ok());
  EXPECT_FALSE(tight->has_value());
}

// ---- real-looking orbit pairs against brute force ----

struct Minimum {
  double t;  // day count
  double d;  // km
  double curvature;  // d'' (km/s^2)
  double speed;      // relative speed there (km/s)
};

// Global minimum of |A(t) - B(t)| over [start, end]: every second, then golden-section
// search on the exact trajectories within +-1 s of the best second.
Minimum brute_force(const Kepler& a, const Kepler& b, double start, double end) {
  auto dist = [&](double t) { return a.at(t).position.distance(b.at(t).position); };
  double best_t = start, best_d = dist(start);
  for (double s = 1.0; start + s / kDay <= end; s += 1.0) {
    const double t = start + s / kDay;
    const double d = dist(t);
    if (d < best_d) best_d = d, best_t = t;
  }
  double lo = best_t - 1.0 / kDay, hi = best_t + 1.0 / kDay;
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int k = 0; k < 80; ++k) {
    const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
    if (dist(m1) < dist(m2)) hi = m2; else lo = m1;
  }
  const double t = 0.5 * (lo + hi);
  const double h = 1.0 / kDay;
  const double curvature = (dist(t + h) - 2.0 * dist(t) + dist(t - h));
  const CartesianVector dv = a.at(t).velocity - b.at(t).velocity;
  return {t, dist(t), curvature, dv.magnitude()};
}

// Hermite position error bound for near-circular motion (see the interpolation tests).
double hermite_position_bound(const Kepler& k, double h) {
  return 1.1 * std::pow(k.mean_motion() * h, 4) * k.a * (1.0 + k.e) / 384.0;
}

struct OrbitPairCase {
  const char* name;
  Kepler a, b;
  double span_days;
  double grid_seconds;
};

Kepler at_node(Kepler k, double seconds_after_t0) {
  k.m0 = -k.mean_motion() * seconds_after_t0 / ephem_test::kDeg;
  return k;
}

class CloseApproachBruteForce : public ::testing::TestWithParam<OrbitPairCase> {};

TEST_P(CloseApproachBruteForce, AgreesWithinTheInterpolationError) {
  const OrbitPairCase& c = GetParam();
  const double end = kT0 + c.span_days;
  Ephemeris a = build_ephemeris("A", [&](double t) { return c.a.at(t); }, kT0, end, c.grid_seconds);
  Ephemeris b = build_ephemeris("B", [&](double t) { return c.b.at(t); }, kT0, end, c.grid_seconds);
  auto ca = orv::get_close_approach(a, b, 500.0);
  ASSERT_TRUE(ca.ok());
  ASSERT_TRUE(ca->has_value());
  const Minimum truth = brute_force(c.a, c.b, kT0, end);

  // Each interpolated position is off by at most eps; the separation by at most 2 eps, and
  // the epoch of a minimum with curvature d'' by sqrt(2 (2 eps) / d'') (a flat minimum) plus
  // 2 eps / v (a fast crossing).
  const double eps = hermite_position_bound(c.a, c.grid_seconds) + hermite_position_bound(c.b, c.grid_seconds);
  const double dist_tol = eps + 1e-6;
  const double time_tol = std::sqrt(2.0 * dist_tol / truth.curvature) + dist_tol / truth.speed + 1e-3;
  const double dt = ((*ca)->epoch.days_since_1950 - truth.t) * kDay;
  const double dd = (*ca)->distance - truth.d;
  std::printf("[ %s ] brute force %.6f km at %.3f s; found %+.3g s, %+.3g m (tolerance %.3g s, %.3g m)\n", c.name,
              truth.d, (truth.t - kT0) * kDay, dt, dd * 1e3, time_tol, dist_tol * 1e3);
  EXPECT_LE(std::fabs(dd), dist_tol);
  EXPECT_LE(std::fabs(dt), time_tol);
}

// LEO: a polar and an ISS-like orbit whose ascending nodes coincide; they reach the node
// 0.3 s apart 3 h 4 min 17 s in (between grid points), with perigees there, and every other node passage is tens
// of km or more apart. GEO: co-planar neighbours with different eccentricity and drift,
// two unequal minima in the day.
const Kepler kPolar = at_node({7000.0, 0.001, 98.0, 0.0, 0.0, 0.0, kT0}, 3 * 3600.0 + 257.0);
const Kepler kInclined = at_node({7020.0, 0.0038, 51.6, 0.0, 0.0, 0.0, kT0}, 3 * 3600.0 + 257.3);
const Kepler kGeoA{42164.0, 0.0002, 0.05, 90.0, 270.0, 0.0, kT0};
const Kepler kGeoB{42166.0, 0.0006, 0.05, 90.0, 270.0, 0.03, kT0};

INSTANTIATE_TEST_SUITE_P(Pairs, CloseApproachBruteForce,
                         ::testing::Values(OrbitPairCase{"leo_crossing_1min", kPolar, kInclined, 0.25, 60.0},
                                           OrbitPairCase{"leo_crossing_10min", kPolar, kInclined, 0.25, 600.0},
                                           OrbitPairCase{"geo_neighbours_1min", kGeoA, kGeoB, 1.0, 60.0},
                                           OrbitPairCase{"geo_neighbours_10min", kGeoA, kGeoB, 1.0, 600.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
