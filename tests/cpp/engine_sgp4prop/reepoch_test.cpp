// Sgp4ReepochTLE: the re-epoched set against the original, and re-epoching to the own epoch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support.h"

namespace {
using namespace sgp4prop_test;

struct Lines {
  int status;
  std::string l1, l2;
};

Lines reepoch(int64_t key, double ds50) {
  char l1[SAAL_TEXT_LEN + 1], l2[SAAL_TEXT_LEN + 1];
  const int rc = Sgp4ReepochTLE(key, ds50, l1, l2);
  return Lines{rc, l1, l2};
}

// Largest position difference (km) of two keys over a day centred on the given UTC count,
// sampled every 10 minutes.
double max_difference(int64_t a, int64_t b, double centre_ds50) {
  double worst = 0.0;
  for (int j = -72; j <= 72; ++j) {
    const double ds50 = centre_ds50 + j * 10.0 / 1440.0;
    double ra[3], va[3], rb[3], vb[3];
    EXPECT_EQ(Sgp4PropDs50UtcPosVel(a, ds50, ra, va), 0) << last_error();
    EXPECT_EQ(Sgp4PropDs50UtcPosVel(b, ds50, rb, vb), 0) << last_error();
    worst = std::fmax(worst, dist3(ra, rb));
  }
  return worst;
}

// Tolerances (measured differences in the report line printed by the test): the lines round
// the angles to 1e-4 deg, e to 1e-7 and n to 1e-8 rev/day, i.e. up to ~12 m along track in
// low orbit and ~75 m at the geostationary radius. The rest is the model: SGP4 is not a group
// in time (a set moved to t1 restarts its drag polynomial, and for deep-space orbits its
// lunar-solar secular rates and resonance integration, at t1), which without any rounding
// leaves ~10 m after a day in low orbit and ~8 m (1 day), ~260 m (10 days) in GEO; a
// perigee of 130 km (strong drag) gives more than a kilometre after half a day.
TEST(Sgp4ReepochTLE, NewSetPropagatesLikeTheOriginal) {
  struct Case {
    const char* name;
    double shift_days;
    double tol_km;
  };
  const Case cases[] = {{"iss", 1.0, 0.05},    {"iss", -0.6, 0.05},   {"sso_drag", 2.0, 0.05},
                        {"low_perigee", 0.5, 2.0}, {"gps", 1.0, 0.15},  {"molniya", 1.0, 0.5},
                        {"geo", 1.0, 0.1},     {"geo", 10.0, 0.4}};
  const auto fixture = read_fixture();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.shift_days));
    const OracleCase* oc = nullptr;
    for (const auto& f : fixture)
      if (f.name == c.name) oc = &f;
    ASSERT_NE(oc, nullptr);
    const ElementSet set = read_lines(oc->line1, oc->line2);
    const int64_t key = load(set);
    ASSERT_GT(key, 0);
    const double t1 = set.xa[1] + c.shift_days;
    const Lines out = reepoch(key, t1);
    ASSERT_EQ(out.status, 0) << last_error();
    ASSERT_EQ(out.l1.size(), 68u);
    ASSERT_EQ(out.l2.size(), 68u);
    const ElementSet moved = read_lines(out.l1, out.l2);
    EXPECT_DOUBLE_EQ(moved.xa[1], t1);
    EXPECT_EQ(moved.xa[0], set.xa[0]);
    EXPECT_EQ(moved.xa[5], set.xa[5]);
    EXPECT_EQ(moved.xa[4], set.xa[4]);
    EXPECT_EQ(moved.xs, set.xs);
    const int64_t key2 = load(moved);
    ASSERT_GT(key2, 0) << last_error();
    const double diff = max_difference(key, key2, t1);
    std::printf("[ re-epoch ] %-8s %+5.1f d: max position difference over the day %.4f km\n",
                c.name, c.shift_days, diff);
    EXPECT_LT(diff, c.tol_km);
    release(key);
    release(key2);
  }
}

// Types 2 and 4 without rounding questions: a type 2 set re-epoched and read back keeps
// its type and mean-motion kind; a type 4 set keeps its B-term and AGOM.
TEST(Sgp4ReepochTLE, KeepsTypeAndForceTerms) {
  const MeanSet m{26000.25, 15.2, 0.002, 51.6, 40.0, 70.0, 10.0, 2.0e-4};
  for (const ElementSet& set : {type2_set(m), type4_set(m, 0.04)}) {
    const int64_t key = load(set);
    ASSERT_GT(key, 0) << last_error();
    const Lines out = reepoch(key, m.epoch_ds50 + 0.5);
    ASSERT_EQ(out.status, 0) << last_error();
    const ElementSet moved = read_lines(out.l1, out.l2);
    EXPECT_EQ(moved.xa[5], set.xa[5]);
    // The B* / B-term field keeps five digits, the AGOM field eight decimals.
    EXPECT_NEAR(moved.xa[4], set.xa[4], 1e-5 * std::fabs(set.xa[4]));
    EXPECT_NEAR(moved.xa[32], set.xa[32], 1e-5 * std::fabs(set.xa[32]));
    EXPECT_NEAR(moved.xa[38], set.xa[38], 1e-8);
    const int64_t key2 = load(moved);
    ASSERT_GT(key2, 0);
    EXPECT_LT(max_difference(key, key2, m.epoch_ds50 + 0.5), 0.05);
    release(key);
    release(key2);
  }
}

// Re-epoching to the set's own epoch writes the set itself: the lines TleGPArrayToLines
// writes for the stored array.
TEST(Sgp4ReepochTLE, ToTheOwnEpochGivesBackTheLines) {
  for (const auto& c : read_fixture()) {
    SCOPED_TRACE(c.name);
    const ElementSet set = read_lines(c.line1, c.line2);
    const int64_t key = load(set);
    ASSERT_GT(key, 0);
    const Lines out = reepoch(key, set.xa[1]);
    ASSERT_EQ(out.status, 0) << last_error();
    char w1[SAAL_TEXT_LEN + 1], w2[SAAL_TEXT_LEN + 1];
    TleGPArrayToLines(set.xa.data(), set.xs.c_str(), w1, w2);
    EXPECT_EQ(out.l1, w1);
    EXPECT_EQ(out.l2, w2);
    // And apart from the sign written for a zero exponent, the original text.
    std::string want1 = c.line1.substr(0, 68);
    for (int col : {50, 59})
      if (want1[col] == ' ' || want1.compare(col - 5, 7, "00000-0") == 0) want1[col] = '+';
    EXPECT_EQ(out.l1, want1);
    EXPECT_EQ(out.l2, c.line2.substr(0, 68));
    release(key);
  }
}

// The revolution number advances by the ascending-node passages between the epochs, counted
// here from the sign changes of z of the propagated state.
TEST(Sgp4ReepochTLE, RevolutionNumberCountsNodePassages) {
  const MeanSet m{26000.25, 15.2, 0.002, 51.6, 40.0, 70.0, 10.0, 1.0e-4};
  ElementSet set = type2_set(m);
  set.xa[26] = 500;
  const int64_t key = load(set);
  ASSERT_GT(key, 0);
  for (double shift : {1.37, -0.81}) {
    int passages = 0;
    const int steps = static_cast<int>(std::fabs(shift) * 2880.0);
    double prev_z = 0.0;
    for (int j = 0; j <= steps; ++j) {
      const double t = shift * 1440.0 * j / steps;
      const State s = state_at(key, t);
      // Going backwards in time, an ascending passage shows as z turning negative.
      if (j > 0 && shift > 0.0 && prev_z < 0.0 && s.r[2] >= 0.0) ++passages;
      if (j > 0 && shift < 0.0 && prev_z >= 0.0 && s.r[2] < 0.0) ++passages;
      prev_z = s.r[2];
    }
    const Lines out = reepoch(key, m.epoch_ds50 + shift);
    ASSERT_EQ(out.status, 0);
    const ElementSet moved = read_lines(out.l1, out.l2);
    EXPECT_EQ(moved.xa[26], 500 + (shift > 0 ? passages : -passages)) << shift;
  }
  release(key);
}

}  // namespace
