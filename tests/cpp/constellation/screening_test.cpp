// The pair filter of constellation screening: it may drop a pair only when the two
// interpolated trajectories provably stay at least the threshold apart.
//
// Oracles: the close-approach search with an unbounded threshold (the smallest refined
// separation of the pair) and the interpolated separation sampled every 20 s; a dropped
// pair must lie at or beyond the threshold by both.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/bodies/constellation_screening.h"
#include "src/events/close_approach_search.h"
#include "tests/cpp/constellation/support.h"

namespace {

using namespace const_test;
using orv::ApproachFilter;
using orv::Ephemeris;
using orv::TimeSpan;

std::vector<Ephemeris> ephemerides(std::vector<orv::Satellite>& satellites, double step_minutes) {
  std::vector<Ephemeris> out;
  for (auto& s : satellites)
    out.push_back(**s.get_ephemeris(utc(kStart), utc(kStart + 1.0), TimeSpan::from_minutes(step_minutes)));
  return out;
}

double sampled_minimum(const Ephemeris& a, const Ephemeris& b) {
  double best = 1e300;
  for (int s = 0; s <= 86400; s += 20) {
    const auto t = utc(kStart + s / 86400.0);
    best = std::min(best, a.get_state_at_epoch(t)->position.distance(b.get_state_at_epoch(t)->position));
  }
  return best;
}

TEST(ApproachFilter, DropsOnlyPairsThatStayApart) {
  Population shell;
  shell.altitude_min = 520.0, shell.altitude_max = 580.0;
  auto satellites = random_leo(60, 5, shell);
  const auto eph = ephemerides(satellites, 10.0);
  const ApproachFilter filter(eph);
  EXPECT_LT(filter.margin(), 0.1);  // km, for LEO coordinates
  int dropped = 0, kept = 0;
  for (double d : {5.0, 50.0, 500.0}) {
    for (std::size_t i = 0; i < eph.size(); ++i) {
      for (std::size_t j = i + 1; j < eph.size(); ++j) {
        if (filter.may_approach(i, j, d)) {
          ++kept;
          continue;
        }
        ++dropped;
        const auto closest = orv::get_close_approach(eph[i], eph[j], std::numeric_limits<double>::max());
        ASSERT_TRUE(closest);
        if (*closest) {
          EXPECT_GE((*closest)->distance, d) << i << " " << j;
        }
        if (d == 500.0) {
          EXPECT_GE(sampled_minimum(eph[i], eph[j]), d) << i << " " << j;
        }
      }
    }
  }
  // Both outcomes occur often enough for the checks above to mean something.
  EXPECT_GT(dropped, 1000);
  EXPECT_GT(kept, 200);
}

TEST(ApproachFilter, KeepsWhatItCannotJudge) {
  auto satellites = random_leo(3, 9);
  std::vector<Ephemeris> eph = ephemerides(satellites, 10.0);
  // Another grid (5-minute steps), and an ephemeris of a single state.
  orv::Satellite other_grid = satellites[1];
  eph.push_back(**other_grid.get_ephemeris(utc(kStart + 2.0), utc(kStart + 3.0), TimeSpan::from_minutes(5)));
  eph.push_back(*Ephemeris::create("single", std::nullopt, *satellites[2].get_state_at_epoch(utc(kStart))));
  const ApproachFilter filter(eph);
  struct Case {
    std::size_t i, j;
    double d;
    bool kept;
  } cases[] = {
      {0, 3, 1.0, true},                                        // grids differ
      {0, 4, 1.0, true},                                        // a single state
      {0, 1, std::numeric_limits<double>::quiet_NaN(), false},  // no threshold passes the search either
      {0, 1, -1.0, false},
      {0, 1, std::numeric_limits<double>::infinity(), true},
      {0, 0, 1.0, true},                                        // one trajectory against itself
  };
  for (const auto& c : cases) EXPECT_EQ(filter.may_approach(c.i, c.j, c.d), c.kept) << c.i << " " << c.j << " " << c.d;
}

}  // namespace
