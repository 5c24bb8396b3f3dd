// Manoeuvre events: the relative velocity at the close approach of an orbit and the same
// orbit after an in-track burn, in the primary's radial, in-track and cross-track axes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "saal/src/satellite.h"
#include "src/events/close_approach_search.h"
#include "src/events/maneuver_search.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::build_ephemeris;
using ephem_test::kDay;
using ephem_test::Kepler;
using ephem_test::kMu;
using orv::Ephemeris;

constexpr double kT0 = 26450.0;

// A circular orbit and the orbit after an in-track burn of dv (km/s) at t_burn: the burn
// point becomes the perigee (apogee for a negative dv) of the new orbit, a' = 1/(2/r - v'^2/mu),
// e' = |1 - r/a'|; the argument of perigee is the argument of latitude at the burn.
struct BurnPair {
  Kepler before, after;
};

BurnPair in_track_burn(double a, double inc, double raan, double t_burn, double dv) {
  const Kepler before{a, 0.0, inc, raan, 0.0, 0.0, kT0};
  const double u_burn = std::remainder(before.mean_motion() * (t_burn - kT0) * kDay, 2.0 * ephem_test::kPi);
  const double v = std::sqrt(kMu / a) + dv;
  const double a2 = 1.0 / (2.0 / a - v * v / kMu);
  const double e2 = std::fabs(1.0 - a / a2);
  const double argp = u_burn / ephem_test::kDeg + (dv < 0.0 ? 180.0 : 0.0);
  const double m0 = dv < 0.0 ? 180.0 : 0.0;
  return {before, Kepler{a2, e2, inc, raan, argp, m0, t_burn}};
}

TEST(ManeuverEvent, InTrackBurnSeenAtTheCloseApproach) {
  const double t_burn = kT0 + 2.0 / 24.0 + 123.4 / kDay;  // between grid points
  struct Case {
    const char* name;
    double dv_ms;
    double grid_s;
    double tol_ms;  // velocity interpolation error of the grid
  };
  const Case cases[] = {{"prograde_5ms_1min", 5.0, 60.0, 0.02},
                        {"retrograde_2ms_1min", -2.0, 60.0, 0.02},
                        {"prograde_5ms_10s", 5.0, 10.0, 1e-4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BurnPair p = in_track_burn(6878.0, 97.4, 20.0, t_burn, c.dv_ms / 1000.0);
    Ephemeris a = build_ephemeris("BEFORE", [&](double t) { return p.before.at(t); }, kT0, kT0 + 0.25, c.grid_s);
    Ephemeris b = build_ephemeris("AFTER", [&](double t) { return p.after.at(t); }, kT0, kT0 + 0.25, c.grid_s);
    auto ev = orv::get_maneuver_event(a, b, 1.0, 0.5);
    ASSERT_TRUE(ev.ok());
    ASSERT_TRUE(ev->has_value());
    EXPECT_EQ((*ev)->satellite_id, "BEFORE");
    EXPECT_NEAR(((*ev)->epoch.days_since_1950 - t_burn) * kDay, 0.0, 0.05);
    EXPECT_NEAR((*ev)->delta_v.x, 0.0, c.tol_ms);
    EXPECT_NEAR((*ev)->delta_v.y, c.dv_ms, c.tol_ms);
    EXPECT_NEAR((*ev)->delta_v.z, 0.0, c.tol_ms);
  }
}

TEST(ManeuverEvent, VelocityThresholdIsAtMostAndDistanceThresholdApplies) {
  const double t_burn = kT0 + 0.1;
  const BurnPair p = in_track_burn(6878.0, 51.6, 0.0, t_burn, 0.003);
  Ephemeris a = build_ephemeris("A", [&](double t) { return p.before.at(t); }, kT0, kT0 + 0.25, 60.0);
  Ephemeris b = build_ephemeris("B", [&](double t) { return p.after.at(t); }, kT0, kT0 + 0.25, 60.0);

  // The relative speed the search compares: that of the two states at the close approach.
  auto ca = orv::get_close_approach(a, b, 1.0);
  ASSERT_TRUE(ca.ok() && ca->has_value());
  const auto sa = a.get_state_at_epoch((*ca)->epoch);
  const auto sb = b.get_state_at_epoch((*ca)->epoch);
  const double speed_ms =
      saal::satellite::get_relative_array(sa->to_array(), sb->to_array(), 1, (*ca)->epoch.days_since_1950)[5] *
      1000.0;
  EXPECT_NEAR(speed_ms, 3.0, 0.02);

  struct Case {
    const char* name;
    double distance_threshold, velocity_threshold;
    bool event;
  };
  const Case cases[] = {
      {"equal_velocity_threshold", 1.0, speed_ms, true},
      {"velocity_threshold_above", 1.0, std::nextafter(speed_ms, 1e9), false},
      {"velocity_threshold_nan_passes", 1.0, std::nan(""), true},
      {"distance_threshold_not_reached", 0.0, 0.0, false},
  };
  for (const Case& c : cases) {
    auto ev = orv::get_maneuver_event(a, b, c.distance_threshold, c.velocity_threshold);
    ASSERT_TRUE(ev.ok());
    EXPECT_EQ(ev->has_value(), c.event) << c.name;
  }
}

}  // namespace
