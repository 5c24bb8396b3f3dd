// Cubic Hermite interpolation and the grid lookup: exactness on cubics, the uniform-grid
// index against the binary search, and the accuracy of ephemerides on 1- and 10-minute
// grids against the trajectories they sample (closed-form two-body motion, and SGP4 from
// python3-sgp4 for a LEO and a GEO element set).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/ephemeris/interpolation.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::Kepler;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Ephemeris;
using orv::Epoch;
using orv::ReferenceFrame;
using orv::TimeSystem;

constexpr double kT0 = 26450.0;

// A cubic trajectory per axis, r(t) = c0 + c1 u + c2 u^2 + c3 u^3 with u in seconds from kT0.
struct Cubic {
  double c[3][4];
  CartesianState at(double t) const {
    const double u = (t - kT0) * 86400.0;
    double r[3], v[3];
    for (int k = 0; k < 3; ++k) {
      r[k] = c[k][0] + u * (c[k][1] + u * (c[k][2] + u * c[k][3]));
      v[k] = c[k][1] + u * (2.0 * c[k][2] + u * 3.0 * c[k][3]);
    }
    return CartesianState(Epoch(t, TimeSystem::UTC), CartesianVector(r[0], r[1], r[2]),
                          CartesianVector(v[0], v[1], v[2]), ReferenceFrame::TEME);
  }
};

TEST(Hermite, ReproducesCubicTrajectoriesAndTheBracketingStates) {
  const Cubic f{{{7000.0, 1.5, -2e-4, 3e-8}, {-1200.0, -6.0, 1e-4, -5e-8}, {300.0, 0.7, 3e-5, 2e-9}}};
  const double ta = kT0 + 0.01, tb = ta + 300.0 / 86400.0;
  const CartesianState a = f.at(ta), b = f.at(tb);
  for (double s : {0.0, 1.0, 0.5, 0.1, 0.77, -0.25, 1.4}) {
    SCOPED_TRACE(s);
    const double x = ta + s * (tb - ta);
    const CartesianState h = orv::hermite_interpolate(a, b, TimeSystem::TAI, x);
    const CartesianState exact = f.at(x);
    EXPECT_EQ(h.epoch.days_since_1950, x);
    EXPECT_EQ(h.epoch.time_system, TimeSystem::TAI);
    EXPECT_EQ(h.frame, ReferenceFrame::TEME);
    EXPECT_NEAR(h.position.distance(exact.position), 0.0, 1e-8);
    EXPECT_NEAR(h.velocity.distance(exact.velocity), 0.0, 1e-11);
  }
  // At s = 0 and s = 1 the neighbours come back (to rounding).
  const CartesianState h0 = orv::hermite_interpolate(a, b, TimeSystem::UTC, ta);
  const CartesianState h1 = orv::hermite_interpolate(a, b, TimeSystem::UTC, tb);
  EXPECT_LT(h0.position.distance(a.position), 1e-9);
  EXPECT_LT(h0.velocity.distance(a.velocity), 1e-12);
  EXPECT_LT(h1.position.distance(b.position), 1e-9);
  EXPECT_LT(h1.velocity.distance(b.velocity), 1e-12);
}

TEST(Hermite, CoincidentStatesGiveTheFirstUnchanged) {
  const Cubic f{{{7000.0, 1.0, 0, 0}, {0, 7.5, 0, 0}, {0, 0, 0, 0}}};
  const CartesianState a = f.at(kT0);
  CartesianState b = f.at(kT0 + 1e-17);
  b.position.x += 50.0;
  const CartesianState h = orv::hermite_interpolate(a, b, TimeSystem::TT, kT0 + 0.3);
  EXPECT_EQ(h.epoch.days_since_1950, kT0);
  EXPECT_EQ(h.epoch.time_system, TimeSystem::UTC);
  EXPECT_EQ(h.position.x, a.position.x);
}

TEST(GridLookup, UniformIndexAgreesWithBinarySearch) {
  // Two stores of the same 60 s samples, the last one 37 s after the one before it (a
  // short tail, as where a span is not a whole number of steps). The first is built in
  // epoch order and keeps a uniform grid; the second takes its first two states 120 s
  // apart, so its grid is not uniform and its lookups take the binary search.
  const Kepler leo{6778.0, 0.001, 51.6, 30.0, 40.0, 0.0, kT0};
  const double end = kT0 + 0.25;
  const double tail = end + 37.0 / 86400.0;
  Ephemeris uniform = ephem_test::build_ephemeris("U", [&](double t) { return leo.at(t); }, kT0, end, 60.0);
  ASSERT_TRUE(uniform.add_state(leo.at(tail)).ok());
  auto searched = Ephemeris::create("S", std::nullopt, leo.at(kT0 + 120.0 / 86400.0));
  ASSERT_TRUE(searched);
  for (int k = 0; kT0 + k * 60.0 / 86400.0 <= end + 1e-10; ++k)
    ASSERT_TRUE(searched->add_state(leo.at(kT0 + k * 60.0 / 86400.0)).ok());
  ASSERT_TRUE(searched->add_state(leo.at(tail)).ok());
  ASSERT_EQ(uniform.get_number_of_states(), searched->get_number_of_states());
  ASSERT_TRUE(uniform.get_grid().is_uniform);
  ASSERT_TRUE(uniform.get_grid().short_tail);
  ASSERT_FALSE(searched->get_grid().is_uniform);

  std::vector<double> offsets;  // s from kT0
  for (double u = -100.0; u < 0.25 * 86400.0 + 60.0; u += 13.7) offsets.push_back(u);
  // On the last grid point, inside the tail, at its end and on the grid point the tail
  // falls short of. (Within 8.64e-6 s of a grid point the uniform index returns the grid
  // state where the search interpolates, by design; such requests are left out.)
  for (double u : {0.0, 60.0, 21540.0, 21599.99, 21600.0, 21600.01, 21610.0, 21636.9999, 21637.0, 21637.0001,
                   21659.9999, 21660.0})
    offsets.push_back(u);
  for (double u : offsets) {
    const Epoch e(kT0 + u / 86400.0, TimeSystem::UTC);
    const auto a = uniform.get_state_at_epoch(e);
    const auto b = searched->get_state_at_epoch(e);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->epoch.days_since_1950, b->epoch.days_since_1950) << u;
    EXPECT_EQ(a->position.x, b->position.x) << u;
    EXPECT_EQ(a->position.y, b->position.y) << u;
    EXPECT_EQ(a->velocity.z, b->velocity.z) << u;
  }
}

// Largest position (km) and velocity (km/s) error of states interpolated from `eph` at the
// reference samples that lie off its grid.
struct Errors {
  double position = 0.0;
  double velocity = 0.0;
};

Errors measure(const Ephemeris& eph, const std::vector<CartesianState>& truth) {
  Errors out;
  for (const CartesianState& s : truth) {
    const auto got = eph.get_state_at_epoch(s.epoch);
    EXPECT_TRUE(got.has_value());
    if (!got) continue;
    out.position = std::max(out.position, got->position.distance(s.position));
    out.velocity = std::max(out.velocity, got->velocity.distance(s.velocity));
  }
  return out;
}

// Error bounds of cubic Hermite interpolation over a step h (Burden & Faires 3.4): with
// M4 = max |r''''|, position error <= M4 h^4 / 384 and velocity error <= sqrt(3)/216 M4 h^3.
// For near-circular motion M4 ~ n^4 r; `slack` covers eccentricity and perturbations.
Errors hermite_bounds(double radius, double mean_motion, double h, double slack) {
  const double m4 = std::pow(mean_motion, 4) * radius;
  return {slack * m4 * std::pow(h, 4) / 384.0, slack * m4 * std::pow(h, 3) * std::sqrt(3.0) / 216.0};
}

struct TwoBodyCase {
  const char* name;
  Kepler orbit;
  double span_days;
  double grid_seconds;
};

class TwoBodyAccuracy : public ::testing::TestWithParam<TwoBodyCase> {};

TEST_P(TwoBodyAccuracy, WithinTheHermiteBound) {
  const TwoBodyCase& c = GetParam();
  const double end = kT0 + c.span_days;
  Ephemeris eph = ephem_test::build_ephemeris(c.name, [&](double t) { return c.orbit.at(t); }, kT0, end,
                                              c.grid_seconds);
  std::vector<CartesianState> truth;
  for (double u = 3.3; u < c.span_days * 86400.0; u += 7.1) truth.push_back(c.orbit.at(kT0 + u / 86400.0));
  const Errors e = measure(eph, truth);
  const double rmax = c.orbit.a * (1.0 + c.orbit.e);
  const Errors bound = hermite_bounds(rmax, c.orbit.mean_motion(), c.grid_seconds, 1.05 * (1.0 + 10.0 * c.orbit.e));
  RecordProperty("max_position_error_m", std::to_string(e.position * 1e3));
  RecordProperty("max_velocity_error_mm_s", std::to_string(e.velocity * 1e6));
  std::printf("[ two-body %s ] max error %.3g m, %.3g mm/s (bound %.3g m, %.3g mm/s)\n", c.name, e.position * 1e3,
              e.velocity * 1e6, bound.position * 1e3, bound.velocity * 1e6);
  EXPECT_LE(e.position, bound.position);
  EXPECT_LE(e.velocity, bound.velocity);
  // The bound is reached within a factor of a few: the error is the interpolation's, not noise.
  EXPECT_GE(e.position, 0.2 * bound.position);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, TwoBodyAccuracy,
    ::testing::Values(TwoBodyCase{"leo_1min", {6778.0, 0.001, 51.6, 30.0, 40.0, 10.0, kT0}, 0.25, 60.0},
                      TwoBodyCase{"leo_10min", {6778.0, 0.001, 51.6, 30.0, 40.0, 10.0, kT0}, 0.25, 600.0},
                      TwoBodyCase{"geo_1min", {42164.0, 0.0002, 0.05, 90.0, 270.0, 0.0, kT0}, 1.0, 60.0},
                      TwoBodyCase{"geo_10min", {42164.0, 0.0002, 0.05, 90.0, 270.0, 0.0, kT0}, 1.0, 600.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- SGP4 reference trajectories (python3-sgp4) ----

struct Sgp4Trajectory {
  double sample_seconds = 0.0;
  double velocity_mismatch = 0.0;  // km/s: SGP4 velocity against the derivative of its position
  std::vector<CartesianState> states;
};

std::map<std::string, Sgp4Trajectory> read_trajectories() {
  std::map<std::string, Sgp4Trajectory> out;
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/cpp/ephemeris/sgp4_trajectories.txt");
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string tag;
    ss >> tag;
    if (tag == "case") {
      ss >> current >> out[current].sample_seconds;
    } else if (tag == "dv") {
      ss >> out[current].velocity_mismatch;
    } else if (tag == "s") {
      double t, r[3], v[3];
      ss >> t >> r[0] >> r[1] >> r[2] >> v[0] >> v[1] >> v[2];
      out[current].states.emplace_back(Epoch(t, TimeSystem::UTC), CartesianVector(r[0], r[1], r[2]),
                                       CartesianVector(v[0], v[1], v[2]), ReferenceFrame::TEME);
    }
  }
  return out;
}

struct Sgp4Case {
  const char* trajectory;
  double grid_seconds;
  double radius;       // km
  double mean_motion;  // rad/s
};

class Sgp4Accuracy : public ::testing::TestWithParam<Sgp4Case> {};

TEST_P(Sgp4Accuracy, WithinTheHermiteBound) {
  const Sgp4Case& c = GetParam();
  static const auto trajectories = read_trajectories();
  ASSERT_TRUE(trajectories.count(c.trajectory)) << "sgp4_trajectories.txt unreadable";
  const Sgp4Trajectory& tr = trajectories.at(c.trajectory);
  const auto every = static_cast<std::size_t>(std::lround(c.grid_seconds / tr.sample_seconds));
  ASSERT_GE(every, 2u);

  auto eph = Ephemeris::create(c.trajectory, std::nullopt, tr.states[0]);
  std::vector<CartesianState> truth;
  for (std::size_t k = 1; k < tr.states.size(); ++k) {
    if (k % every == 0)
      ASSERT_TRUE(eph->add_state(tr.states[k]).ok());
    else
      truth.push_back(tr.states[k]);
  }
  // Samples past the last grid state are not interpolated.
  const double last = eph->get_epoch_range()->second.days_since_1950;
  truth.erase(std::remove_if(truth.begin(), truth.end(),
                             [&](const CartesianState& s) { return s.epoch.days_since_1950 > last; }),
              truth.end());
  ASSERT_TRUE(eph->get_grid().is_uniform);

  const Errors e = measure(*eph, truth);
  // Hermite takes the sampled velocities as the derivative; SGP4's velocity differs from the
  // derivative of its position by up to dv, which adds at most (|h10| + |h11|) h dv <= h dv / 4
  // to the position and (|h10'| + |h11'| + 1) dv <= 2 dv to the velocity.
  Errors bound = hermite_bounds(c.radius, c.mean_motion, c.grid_seconds, 1.2);
  bound.position += 0.25 * c.grid_seconds * tr.velocity_mismatch;
  bound.velocity += 2.0 * tr.velocity_mismatch;
  RecordProperty("max_position_error_m", std::to_string(e.position * 1e3));
  RecordProperty("max_velocity_error_mm_s", std::to_string(e.velocity * 1e6));
  std::printf("[ sgp4 %s %gs ] max error %.3g m, %.3g mm/s (bound %.3g m, %.3g mm/s)\n", c.trajectory,
              c.grid_seconds, e.position * 1e3, e.velocity * 1e6, bound.position * 1e3, bound.velocity * 1e6);
  // The reference is printed to 1e-8 km and 1e-11 km/s.
  EXPECT_LE(e.position, bound.position + 2e-8);
  EXPECT_LE(e.velocity, bound.velocity + 2e-11);
}

// LEO: a ~ 6797 km, 15.498 rev/day; GEO: a ~ 42164 km, 1.0027 rev/day.
INSTANTIATE_TEST_SUITE_P(
    Grids, Sgp4Accuracy,
    ::testing::Values(Sgp4Case{"leo", 60.0, 6800.0, 15.498 * 2.0 * ephem_test::kPi / 86400.0},
                      Sgp4Case{"leo", 600.0, 6800.0, 15.498 * 2.0 * ephem_test::kPi / 86400.0},
                      Sgp4Case{"geo", 60.0, 42180.0, 1.0027 * 2.0 * ephem_test::kPi / 86400.0},
                      Sgp4Case{"geo", 600.0, 42180.0, 1.0027 * 2.0 * ephem_test::kPi / 86400.0}),
    [](const auto& info) {
      return std::string(info.param.trajectory) + "_" + std::to_string(static_cast<int>(info.param.grid_seconds)) + "s";
    });

}  // namespace
