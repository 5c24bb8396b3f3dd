// Close approaches of 200 LEO orbits over one day, screened from 10-minute ephemerides,
// against a brute-force search by direct SGP4 propagation (the same element sets, no
// ephemeris, no interpolation).
//
// Brute force, restricted to candidates without losing any: every satellite is propagated
// every 10 s; between two samples a pair's separation changes by at most v_rel x 5 s
// (v_rel bounds the relative speed, taken as twice the largest sampled speed plus 1 km/s),
// so a pair can come within d of each other only where a sample lies within d + v_rel x 5 s.
// Around every such sample the pair is propagated every second over +-10 s and the best
// second is refined by golden-section search on the directly propagated separation
// (+-1 s). The smallest result per pair is its true closest approach.
//
// The screening works on Hermite interpolation of states 10 minutes apart; its error is
// measured here on the same 10-s samples (largest position error over all satellites and
// samples, eps). The separation of two interpolated trajectories is then within 2 eps of
// the true one, and the test asserts:
//   - every pair whose true closest distance is below d - 2 eps is reported;
//   - every reported distance lies within 2 eps of the pair's true closest distance (and
//     so below d + 2 eps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "src/bodies/constellation_reports.h"
#include "src/lib/thread_pool.h"
#include "tests/cpp/constellation/support.h"

namespace {

using namespace const_test;

constexpr int kSatellites = 200;
constexpr double kThreshold = 50.0;  // km: enough encounters among 200 orbits in one day
constexpr double kSampleSeconds = 10.0;

struct Truth {
  double distance = 1e300;
  double days = 0.0;
};

TEST(ConstellationOracle, CloseApproachesAgreeWithDirectPropagation) {
  Population shell;  // 500-560 km, e < 0.002, i 40-100 deg: overlapping radii
  const auto satellites = random_leo(kSatellites, 7, shell);
  orv::Constellation c = constellation_of(satellites);
  auto report = orv::get_ca_report_vs_many(c, utc(kStart), utc(kStart + 1.0), kThreshold);
  ASSERT_TRUE(report) << report.error();

  // The span the screening covered: that of the members' ephemerides (all on one grid).
  const auto range = c.get(satellites[0].id)->ephemeris_cache()->get_epoch_range();
  ASSERT_TRUE(range);
  const double t0 = range->first.days_since_1950, t1 = range->second.days_since_1950;
  const int samples = static_cast<int>(std::floor((t1 - t0) * 86400.0 / kSampleSeconds + 1e-6)) + 1;

  // Direct states every 10 s, and the interpolation error of the cached ephemerides there.
  const auto& tles = satellites;
  std::vector<std::vector<orv::CartesianVector>> r(kSatellites, std::vector<orv::CartesianVector>(samples));
  std::vector<double> fastest(kSatellites, 0.0), worst(kSatellites, 0.0);
  orv::pool::parallel_for(kSatellites, [&](std::size_t s) {
    const orv::TLE& tle = *tles[s].propagator()->tle();
    const orv::Ephemeris eph = *c.get(tles[s].id)->ephemeris_cache();
    for (int m = 0; m < samples; ++m) {
      const double t = t0 + m * kSampleSeconds / 86400.0;
      const auto direct = tle.get_cartesian_state_at_epoch(utc(t));
      ASSERT_TRUE(direct);
      r[s][m] = direct->position;
      fastest[s] = std::max(fastest[s], direct->velocity.magnitude());
      worst[s] = std::max(worst[s], eph.get_state_at_epoch(utc(t))->position.distance(direct->position));
    }
  });
  const double eps = *std::max_element(worst.begin(), worst.end());
  const double v_rel = 2.0 * *std::max_element(fastest.begin(), fastest.end()) + 1.0;
  const double tolerance = 2.0 * eps;

  // Candidate samples of every pair, then the true closest approach of each candidate pair.
  std::vector<std::map<int, Truth>> truth(kSatellites);  // truth[i][j], i < j
  orv::pool::parallel_for(kSatellites, [&](std::size_t i) {
    const orv::TLE& a = *tles[i].propagator()->tle();
    for (int j = static_cast<int>(i) + 1; j < kSatellites; ++j) {
      const orv::TLE& b = *tles[j].propagator()->tle();
      auto dist = [&](double t) {
        return a.get_cartesian_state_at_epoch(utc(t))->position.distance(
            b.get_cartesian_state_at_epoch(utc(t))->position);
      };
      Truth best;
      for (int m = 0; m < samples; ++m) {
        if (r[i][m].distance(r[j][m]) >= kThreshold + tolerance + v_rel * kSampleSeconds / 2.0) continue;
        const double tm = t0 + m * kSampleSeconds / 86400.0;
        double tb = tm, db = 1e300;
        for (int s = -10; s <= 10; ++s) {
          const double t = std::clamp(tm + s / 86400.0, t0, t1);
          if (const double d = dist(t); d < db) db = d, tb = t;
        }
        double lo = std::max(t0, tb - 1.0 / 86400.0), hi = std::min(t1, tb + 1.0 / 86400.0);
        const double g = (std::sqrt(5.0) - 1.0) / 2.0;
        for (int k = 0; k < 50; ++k) {
          const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
          (dist(m1) < dist(m2) ? hi : lo) = dist(m1) < dist(m2) ? m2 : m1;
        }
        const double tr = 0.5 * (lo + hi);
        const double dr = std::min(dist(tr), db);
        if (dr < best.distance) best = Truth{dr, dr == db ? tb : tr};
      }
      if (best.distance < kThreshold + tolerance) truth[i][j] = best;
    }
  });

  // Index of every satellite id.
  std::map<std::string, int> index;
  for (int s = 0; s < kSatellites; ++s) index[tles[s].id] = s;
  std::map<std::pair<int, int>, double> reported;
  for (const auto& ca : report->close_approaches) {
    int i = index.at(ca.primary_id), j = index.at(ca.secondary_id);
    reported[{std::min(i, j), std::max(i, j)}] = ca.distance;
  }

  int true_pairs = 0, required = 0;
  double largest_difference = 0.0;
  for (int i = 0; i < kSatellites; ++i) {
    for (const auto& [j, t] : truth[i]) {
      if (t.distance < kThreshold) ++true_pairs;
      const auto it = reported.find({i, j});
      if (t.distance < kThreshold - tolerance) {
        ++required;
        EXPECT_NE(it, reported.end()) << tles[i].id << " " << tles[j].id << " true " << t.distance << " km at "
                                      << t.days << " (span " << t0 << " - " << t1 << ")";
      }
      if (it != reported.end()) largest_difference = std::max(largest_difference, std::fabs(it->second - t.distance));
    }
  }
  for (const auto& [pair, d] : reported) {
    const auto it = truth[pair.first].find(pair.second);
    ASSERT_NE(it, truth[pair.first].end()) << "reported " << d << " km, truly farther than " << kThreshold + tolerance;
    EXPECT_LE(std::fabs(d - it->second.distance), tolerance) << tles[pair.first].id << " " << tles[pair.second].id;
  }
  EXPECT_GT(required, 20);  // the population does meet
  std::printf(
      "[ oracle ] %d satellites, one day, %.0f km: %zu reported, %d truly below the threshold (%d below "
      "d - 2 eps); interpolation error eps %.3f km (10-min Hermite); largest |reported - true| %.3f km\n",
      kSatellites, kThreshold, reported.size(), true_pairs, required, eps, largest_difference);
}

}  // namespace
