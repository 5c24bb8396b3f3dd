// The propagated close-approach search (propagated_approach.h) on pairs built so that each
// reaches one branch of it: a minimum that only the last inner sample of a piece brackets,
// and a filter whose margin must hold the secondary's error bound as well as the
// primary's. Each test asserts the geometry that makes it reach its branch.
//
// Oracle: brute force over the propagator itself (TLE::get_cartesian_state_at_epoch, SGP4
// against python3-sgp4 is checked elsewhere): the separation every second, then
// golden-section search around the least second.
#include <gtest/gtest.h>

#include "tests/cpp/support/tle_text.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/bodies/approach_tracks.h"
#include "src/bodies/satellite.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/events/propagated_approach.h"
#include "src/events/propagated_pair.h"
#include "src/events/separation_bound.h"

namespace {

using orv::CartesianState;
using orv::Epoch;
using orv::Satellite;
using orv::TimeSystem;

constexpr double kDay = 86400.0;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kStart = 27088.0;  // 2024-02-29 00:00 UTC, the element sets' epoch

Epoch utc(double days) { return Epoch(days, TimeSystem::UTC); }

CartesianState state(const orv::TLE& t, double days) {
  auto out = t.get_cartesian_state_at_epoch(utc(days));
  if (!out) throw std::runtime_error(out.error());
  return *out;
}

// g = dr . dv (km^2/s) of the two propagated states at a day count: negative while they
// close in.
double g_at(const orv::TLE& a, const orv::TLE& b, double days) {
  const CartesianState sa = state(a, days), sb = state(b, days);
  return (sa.position - sb.position).dot(sa.velocity - sb.velocity);
}

struct Minimum {
  double t;  // day count
  double d;  // km
};

// The least propagated separation over [t0, t1] (day counts): every second, then
// golden-section search within a second of the best one (60 steps: down to the resolution
// of a day count, a few 1e-7 s).
Minimum brute_force(const orv::TLE& a, const orv::TLE& b, double t0, double t1) {
  auto dist = [&](double t) { return state(a, t).position.distance(state(b, t).position); };
  const int n = static_cast<int>(std::round((t1 - t0) * kDay));
  int best = 0;
  double least = dist(t0);
  for (int s = 1; s <= n; ++s) {
    const double d = dist(t0 + s / kDay);
    if (d < least) least = d, best = s;
  }
  double lo = t0 + (best - 1) / kDay, hi = t0 + (best + 1) / kDay;
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int i = 0; i < 60; ++i) {
    const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
    if (dist(m1) < dist(m2)) hi = m2; else lo = m1;
  }
  const double t = 0.5 * (lo + hi);
  return {t, dist(t)};
}

using test_support::tle_from;

void expect_at(const orv::Result<std::optional<orv::CloseApproach>>& found, const Minimum& truth,
               const std::string& what) {
  ASSERT_TRUE(found.ok()) << what;
  ASSERT_TRUE(found->has_value()) << what;
  EXPECT_NEAR((*found)->distance, truth.d, 1e-3) << what;                          // 1 m
  EXPECT_NEAR(((*found)->epoch.days_since_1950 - truth.t) * kDay, 0.0, 1e-3) << what;  // 1 ms
}

// Two circular polar orbits 500 km up, one with its node 180 deg from the other's: one
// plane, travelled in opposite senses, so the separation turns every 23.7 minutes (3.6 km
// at the meeting at 00:47:24, 13,768 km half a relative revolution before).
constexpr const char* kNorth1 = "1 81001U 24001A   24060.00000000  .00000000  00000-0  00000-0 0  999";
constexpr const char* kNorth2 = "2 81001  90.0000   0.0000 0001000   0.0000   0.0000 15.20876694    1";
constexpr const char* kSouth1 = "1 81002U 24001B   24060.00000000  .00000000  00000-0  00000-0 0  999";
constexpr const char* kSouth2 = "2 81002  90.0000 180.0000 0001000   0.0000 180.0000 15.19221355    1";

// An ephemeris of the two states of a satellite at t0 and t1: one piece.
orv::Ephemeris piece_of(const orv::TLE& s, const char* id, double t0, double t1) {
  auto e = orv::Ephemeris::create(id, 81000, state(s, t0));
  if (!e) throw std::runtime_error(e.error());
  if (!e->add_state(state(s, t1)).ok()) throw std::runtime_error("add_state");
  return *e;
}

TEST(PropagatedCloseApproach, MinimumInTheLastQuarterOfAPieceWhoseEndsDoNotBracketIt) {
  const orv::TLE north = tle_from(kNorth1, kNorth2), south = tle_from(kSouth1, kSouth2);
  // One 30-minute piece from 00:21 to 00:51: a maximum at 00:23:42, the minimum at 00:47:24.
  const double u0 = kStart + 21.0 * kMinute, u1 = kStart + 51.0 * kMinute;
  const Minimum truth = brute_force(north, south, u0, u1);
  ASSERT_NEAR(truth.d, 3.62, 0.01);
  // The geometry: the ends do not show the change of sign of g = dr.dv (the separation
  // grows at both), the minimum lies in the last quarter, and the last inner sample sees
  // the pair closing in.
  EXPECT_GT(g_at(north, south, u0), 0.0);
  EXPECT_GT(g_at(north, south, u1), 0.0);
  const double last_inner = u0 + 0.75 * (u1 - u0);
  EXPECT_GT(truth.t, last_inner);
  EXPECT_LT(g_at(north, south, last_inner), 0.0);

  const orv::Ephemeris a = piece_of(north, "north", u0, u1), b = piece_of(south, "south", u0, u1);
  const orv::ApproachTrack ta = orv::approach_track(Satellite(north), a);
  const orv::ApproachTrack tb = orv::approach_track(Satellite(south), b);
  ASSERT_TRUE(ta.propagated() && tb.propagated());
  expect_at(orv::get_propagated_close_approach(ta.track, tb.track, 10.0), truth, "north first");
  expect_at(orv::get_propagated_close_approach(tb.track, ta.track, 10.0), truth, "south first");
  // Just under the minimum: nothing.
  const auto under = orv::get_propagated_close_approach(ta.track, tb.track, truth.d - 1e-3);
  ASSERT_TRUE(under.ok());
  EXPECT_FALSE(under->has_value());
}

// A GTO (250 x 35,786 km, 27 deg) whose perigee passes 2.08 km from a circular LEO (228 km,
// 51.6 deg) at 00:04:47, mid-way through the first 10-minute step, where the GTO's
// interpolation is 12 km off and the LEO's 4 km.
constexpr const char* kGto1 = "1 82001U 24001C   24060.00000000  .00000000  00000-0  00000-0 0  999";
constexpr const char* kGto2 = "2 82001  27.0000   0.0000 7283121   0.0000 357.1500  2.27889833    0";
constexpr const char* kLeo1 = "1 82002U 24001D   24060.00000000  .00000000  00000-0  00000-0 0  999";
constexpr const char* kLeo2 = "2 82002  51.6000   0.0000 0000000   0.0000 340.6986 16.16904608    0";

TEST(PropagatedCloseApproach, FilterMarginHoldsTheSecondarysErrorBound) {
  const orv::TLE leo_tle = tle_from(kLeo1, kLeo2), gto_tle = tle_from(kGto1, kGto2);
  Satellite leo(leo_tle), gto(gto_tle);
  const double t0 = kStart, t1 = kStart + 60.0 * kMinute;
  const Minimum truth = brute_force(leo_tle, gto_tle, t0, t1);
  ASSERT_NEAR(truth.d, 2.08, 0.01);
  const double threshold = truth.d + 0.25;

  const auto ea = leo.get_ephemeris(utc(t0), utc(t1), orv::TimeSpan::from_minutes(10.0));
  const auto eb = gto.get_ephemeris(utc(t0), utc(t1), orv::TimeSpan::from_minutes(10.0));
  ASSERT_TRUE(ea.ok() && ea->has_value() && eb.ok() && eb->has_value());
  const orv::ApproachTrack ta = orv::approach_track(leo, **ea), tb = orv::approach_track(gto, **eb);
  ASSERT_TRUE(ta.propagated() && tb.propagated());

  // The geometry: in the step holding the minimum, the interpolated separation stays
  // farther than the threshold plus the LEO's error bound; only the GTO's bound brings it
  // within reach.
  std::vector<CartesianState> A, B;
  {
    const orv::EphemerisPairReader lock(**ea, **eb);
    A.assign(lock.first().states.begin(), lock.first().states.end());
    B.assign(lock.second().states.begin(), lock.second().states.end());
  }
  ASSERT_EQ(A.size(), 7u);
  const std::size_t k = static_cast<std::size_t>((truth.t - t0) / (10.0 * kMinute));
  ASSERT_EQ(k, 0u);
  const auto q = orv::piece_separation(A, k, B, k, A[k].epoch.days_since_1950, A[k + 1].epoch.days_since_1950);
  const double leo_bound = ta.track.error.bounds[k], gto_bound = tb.track.error.bounds[k];
  EXPECT_GT(gto_bound, 2.0 * leo_bound);
  EXPECT_FALSE(orv::separation_may_reach(q, threshold + leo_bound));
  EXPECT_TRUE(orv::separation_may_reach(q, threshold + leo_bound + gto_bound));

  // Found with either as the primary.
  expect_at(orv::get_propagated_close_approach(ta.track, tb.track, threshold), truth, "LEO first");
  expect_at(orv::get_propagated_close_approach(tb.track, ta.track, threshold), truth, "GTO first");
}

}  // namespace
