// The global search of the manoeuvre epoch on closed-form costs shaped like the manoeuvre
// cost: a V-shaped true minimum and rounded side minima nearly as deep a fifth of a period
// away, where a single golden-section search over the interval settles on a side one.
// Oracles: the closed forms themselves (their minima are known exactly) and Kepler's
// equation solved by bisection for the grid's anomalies.
#include "src/estimation/batch_least_squares/epoch_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::bls;

namespace {

constexpr double kPeriod = 109.5;             // min
constexpr double kWidth = 0.75 * kPeriod;     // the manoeuvre search interval
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A true minimum at x0 (V, slope s, bottom ~0) and rounded side minima 0.2 P either side,
// bottom 0.0439, on a background rising away from x0: the 5 m/s in-track shape.
double manoeuvre_like(double x, double x0) {
  const double s = 0.06;
  double f = s * std::fabs(x - x0);
  for (const double side : {x0 - 0.2 * kPeriod, x0 + 0.2 * kPeriod}) {
    const double d = x - side;
    f = std::min(f, 0.0439 + 0.02 * d * d + 0.01 * std::fabs(x - x0));
  }
  return f;
}

// The search as the estimator runs it on a circular orbit.
EpochSearch circular_search() {
  EpochSearch s;
  s.width = kWidth;
  s.samples = anomaly_grid(kWidth, kPeriod, 0.0, 0.0, 16.0);
  s.tolerance = 1.0;
  s.candidates = 3;
  return s;
}

// The single golden-section search over the whole interval (the search this one replaces).
double whole_interval_golden(double x0) {
  const double phi = 1.618033988749895;
  double lo = 0.0, hi = kWidth;
  double c = hi - (hi - lo) / phi, d = lo + (hi - lo) / phi;
  double fc = manoeuvre_like(c, x0), fd = manoeuvre_like(d, x0);
  while (hi - lo > 1.0) {
    if (fd > fc) {
      hi = d, d = c, fd = fc, c = hi - (hi - lo) / phi, fc = manoeuvre_like(c, x0);
    } else {
      lo = c, c = d, fc = fd, d = lo + (hi - lo) / phi, fd = manoeuvre_like(d, x0);
    }
  }
  return lo + (hi - lo) / 2.0;
}

// True anomaly (rad) of a mean anomaly (rad) in (-pi, pi): Kepler's equation by bisection.
double true_of_mean_by_bisection(double m, double e) {
  double lo = -std::numbers::pi, hi = std::numbers::pi;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (mid - e * std::sin(mid) < m ? lo : hi) = mid;
  }
  const double big_e = 0.5 * (lo + hi);
  return 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(big_e / 2.0));
}

}  // namespace

TEST(EpochSearch, FindsTheTrueMinimumWhereverItLies) {
  // True epochs across the interval, edges included; each side minimum that falls inside
  // the interval is nearly as deep as the true one.
  int golden_misses = 0;
  for (double x0 = 0.3; x0 < kWidth; x0 += 2.7) {
    SCOPED_TRACE(x0);
    int evaluations = 0;
    auto found = global_minimum(circular_search(), [&](double x) -> Result<double> {
      ++evaluations;
      return manoeuvre_like(x, x0);
    });
    ASSERT_TRUE(found) << found.error();
    EXPECT_NEAR(*found, x0, 0.05);
    EXPECT_GE(*found, 0.0);
    EXPECT_LE(*found, kWidth);
    if (std::fabs(whole_interval_golden(x0) - x0) > 3.0) ++golden_misses;
  }
  // The shape does fool the search over the whole interval.
  EXPECT_GT(golden_misses, 5);
}

TEST(EpochSearch, EveryRefinedMinimumIsKeptLowestFirst) {
  // The true minimum in the middle and both side minima inside the interval: three refined
  // minima, each near its closed-form bottom, the true one (0) first, then the side ones
  // (0.0439 + 0.01 x 0.2 P, alike), costs never decreasing.
  const double x0 = 0.45 * kWidth;
  auto minima = local_minima(circular_search(), [&](double x) -> Result<double> { return manoeuvre_like(x, x0); });
  ASSERT_TRUE(minima) << minima.error();
  ASSERT_EQ(minima->size(), 3u);
  const double side = 0.2 * kPeriod;
  EXPECT_NEAR((*minima)[0].x, x0, 0.05);
  EXPECT_NEAR((*minima)[0].f, 0.0, 0.01);
  const double a = std::min((*minima)[1].x, (*minima)[2].x), b = std::max((*minima)[1].x, (*minima)[2].x);
  EXPECT_NEAR(a, x0 - side, 0.5);
  EXPECT_NEAR(b, x0 + side, 0.5);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ((*minima)[k].f, manoeuvre_like((*minima)[k].x, x0));  // an evaluation, not a guess
    if (k) EXPECT_LE((*minima)[k - 1].f, (*minima)[k].f);
  }
  EXPECT_NEAR((*minima)[1].f, 0.0439 + 0.01 * side, 0.01);
  // Wherever the true minimum lies, lowest first, though its nearest grid sample may lie
  // higher than a side minimum's.
  for (double t = 0.3; t < kWidth; t += 2.7) {
    SCOPED_TRACE(t);
    auto found = local_minima(circular_search(), [&](double x) -> Result<double> { return manoeuvre_like(x, t); });
    ASSERT_TRUE(found) << found.error();
    EXPECT_NEAR(found->front().x, t, 0.05);
    for (std::size_t k = 1; k < found->size(); ++k) EXPECT_LE((*found)[k - 1].f, (*found)[k].f);
  }
  // Without a grid, the middle alone.
  EpochSearch none;
  none.width = 10.0;
  auto middle = local_minima(none, [](double x) -> Result<double> { return x; });
  ASSERT_TRUE(middle);
  ASSERT_EQ(middle->size(), 1u);
  EXPECT_EQ((*middle)[0].x, 5.0);
}

TEST(EpochSearch, PointsWhoseCostFailsAreNotTheMinimum) {
  // Where the cost cannot be computed, the search goes on over the other points: grid
  // samples, refinements of the true minimum and of the side ones.
  const auto grid = circular_search().samples;
  const auto on_grid = [&](double x) { return std::find(grid.begin(), grid.end(), x) != grid.end(); };
  const auto odd_sample = [&](double x) {
    const auto at = std::find(grid.begin(), grid.end(), x);
    return at != grid.end() && (at - grid.begin()) % 2 == 1;
  };
  struct Case {
    const char* what;
    std::function<bool(double x, double x0)> fails;
  } cases[] = {
      {"every other grid sample", [&](double x, double) { return odd_sample(x); }},
      {"everything 15 minutes or more after the minimum", [](double x, double x0) { return x >= x0 + 15.0; }},
      {"everything 15 minutes or more before the minimum", [](double x, double x0) { return x <= x0 - 15.0; }},
      {"every refinement more than 8 minutes from the minimum",
       [&](double x, double x0) { return std::fabs(x - x0) > 8.0 && !on_grid(x); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int failures = 0;
    for (double x0 = 0.3; x0 < kWidth; x0 += 2.7) {
      SCOPED_TRACE(x0);
      auto found = global_minimum(circular_search(), [&](double x) -> Result<double> {
        if (c.fails(x, x0)) {
          ++failures;
          return err("Error propagating satellite: SGP4: satellite has decayed");
        }
        return manoeuvre_like(x, x0);
      });
      ASSERT_TRUE(found) << found.error();
      // The side minima lie 22 minutes away. Next to the interval's end with the last
      // sample failed, the final V has one arm only: 0.1 minute, inside the 1-minute bracket.
      EXPECT_NEAR(*found, x0, 0.15);
      EXPECT_FALSE(c.fails(*found, x0));
    }
    EXPECT_GT(failures, 50);
  }

  // A cost that fails over part of the interval and is flat elsewhere: a point of the
  // part it can compute.
  auto partial = global_minimum(circular_search(), [](double x) -> Result<double> {
    if (x > 40.0) return err("No observations after maneuver epoch");
    return 1.0;
  });
  ASSERT_TRUE(partial) << partial.error();
  EXPECT_GE(*partial, 0.0);
  EXPECT_LE(*partial, 40.0);

  // No point can be computed: the search fails with the first failure's text (the first
  // grid sample's), not a later one.
  std::vector<double> asked;
  auto none = global_minimum(circular_search(), [&](double x) -> Result<double> {
    asked.push_back(x);
    return err("no fit at " + std::to_string(x));
  });
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no fit at " + std::to_string(grid.front()));
  EXPECT_EQ(asked, grid);  // every sample tried, nothing refined
}

TEST(EpochSearch, CostFailuresAndUnorderedValues) {
  // NaN costs rank last; the largest finite cost (a fit without RMS) is avoided too.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max()}) {
    auto found = global_minimum(circular_search(), [&](double x) -> Result<double> {
      if (std::fabs(x - 57.0) > 12.0) return bad;
      return std::fabs(x - 57.0);
    });
    ASSERT_TRUE(found) << found.error();
    EXPECT_NEAR(*found, 57.0, 0.05);
  }

  // A constant cost: some point of the interval, no failure.
  auto flat = global_minimum(circular_search(), [](double) -> Result<double> { return 2.0; });
  ASSERT_TRUE(flat);
  EXPECT_GE(*flat, 0.0);
  EXPECT_LE(*flat, kWidth);

  // An unusable interval: its one sample, at the middle, is the cost's to refuse.
  EpochSearch none;
  none.width = std::numeric_limits<double>::quiet_NaN();
  none.samples = anomaly_grid(none.width, kPeriod, 0.0, 0.0, 16.0);
  auto nan_width = global_minimum(none, [](double x) -> Result<double> {
    if (std::isnan(x)) return err("not a finite epoch");
    return 0.0;
  });
  ASSERT_FALSE(nan_width);
  EXPECT_EQ(nan_width.error(), "not a finite epoch");
}

TEST(EpochSearch, GridIsEvenInTrueAnomaly) {
  struct Case {
    double e, m0_deg;
  };
  const Case cases[] = {{0.0, 0.0}, {0.0, 250.0}, {0.001, 40.0}, {0.2, 300.0}, {0.73, -30.0}, {0.73, 150.0},
                        {0.73, 700.0}, {0.95, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "e " << c.e << " m0 " << c.m0_deg);
    const auto grid = anomaly_grid(kWidth, kPeriod, c.e, c.m0_deg, 16.0);
    ASSERT_FALSE(grid.empty());
    // The true anomaly of each sample, unwrapped from the start of the interval.
    const double m_start = std::remainder(c.m0_deg * std::numbers::pi / 180.0, kTwoPi);
    const double nu_start = true_of_mean_by_bisection(m_start, c.e);
    std::vector<double> nu;
    double turns = 0.0, previous = nu_start;
    for (const double x : grid) {
      ASSERT_GT(x, 0.0);
      ASSERT_LT(x, kWidth);
      double v = true_of_mean_by_bisection(std::remainder(m_start + kTwoPi * x / kPeriod, kTwoPi), c.e);
      while (v + turns < previous - 1e-9) turns += kTwoPi;
      previous = v + turns;
      nu.push_back(previous);
    }
    const double m_end = m_start + kTwoPi * kWidth / kPeriod;
    double nu_end = true_of_mean_by_bisection(std::remainder(m_end, kTwoPi), c.e);
    while (nu_end < previous) nu_end += kTwoPi;
    // Equal cells of at most 22.5 deg; the samples are their midpoints.
    const double cell = (nu_end - nu_start) / static_cast<double>(grid.size());
    EXPECT_LE(cell, kTwoPi / 16.0 + 1e-9);
    if (grid.size() > 1) {
      EXPECT_GT((nu_end - nu_start) / static_cast<double>(grid.size() - 1), kTwoPi / 16.0);
    }
    for (std::size_t j = 0; j < nu.size(); ++j)
      EXPECT_NEAR(nu[j], nu_start + (static_cast<double>(j) + 0.5) * cell, 1e-7) << j;
  }
  // A circular orbit: even in time, 12 cells of P / 16 over 0.75 P.
  const auto circular = anomaly_grid(kWidth, kPeriod, 0.0, 123.0, 16.0);
  ASSERT_EQ(circular.size(), 12u);
  for (std::size_t j = 0; j < circular.size(); ++j)
    EXPECT_NEAR(circular[j], (static_cast<double>(j) + 0.5) * kPeriod / 16.0, 1e-9);
  // An unusable orbit: even in time.
  for (const double e : {1.0, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
    const auto even = anomaly_grid(kWidth, kPeriod, e, 0.0, 16.0);
    ASSERT_EQ(even.size(), 12u) << e;
    EXPECT_NEAR(even[0], kPeriod / 32.0, 1e-9);
  }
}

TEST(EpochSearch, RefinesMoreThanTheLowestSample) {
  // A V-shaped true minimum at 31.3 min (cost 0) and three rounded side minima, the deepest
  // (0.3) at 62.5 min. The grid (every P / 16 from 3.42 min) samples four local minima, the
  // lowest at 65.02 min (0.427) beside the side minimum, the true one's at 30.80 min (0.503)
  // only second: refining the lowest sample alone settles on 62.5 min.
  struct Side {
    double at, bottom;
  };
  auto cost = [](double x) {
    double f = std::fabs(x - 31.3);
    for (const Side s : {Side{10.0, 0.6}, Side{45.0, 0.8}, Side{62.5, 0.3}})
      f = std::fmin(f, s.bottom + 0.02 * (x - s.at) * (x - s.at));
    return f;
  };
  const EpochSearch search = circular_search();
  const std::vector<double>& x = search.samples;
  int local_minima = 0;
  std::size_t lowest = 0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    const double f = cost(x[j]);
    local_minima += (j == 0 || f <= cost(x[j - 1])) && (j + 1 == x.size() || f <= cost(x[j + 1]));
    if (f < cost(x[lowest])) lowest = j;
  }
  ASSERT_EQ(local_minima, 4);
  ASSERT_NEAR(x[lowest], 65.02, 0.01);

  auto found = global_minimum(search, [&](double t) -> Result<double> { return cost(t); });
  ASSERT_TRUE(found) << found.error();
  EXPECT_NEAR(*found, 31.3, 0.05);
}
