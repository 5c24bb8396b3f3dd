// The kept radiation-pressure integration of extended element sets (type 4): the states
// equal those of the per-state integration from the epoch (srp_reference.h) to 1 mm over
// ten years in both directions; the answer at a time does not depend on what the key was
// asked before, nor on how many threads ask at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "srp_reference.h"
#include "support.h"

namespace {
using namespace sgp4prop_test;

constexpr double kDay = 1440.0;

struct XpCase {
  const char* name;
  MeanSet m;  // m.bstar: B-term / 12.741621
  double agom;
};

// Near-Earth: the orbit of the estimator benchmark (large B* over a small eccentricity,
// whose drag terms move the perigee at the orbital period), a high area-to-mass object and
// a sun-synchronous orbit. Deep space: a 12 h MEO (not resonant), a Molniya (12 h
// resonance), a geostationary orbit (24 h resonance) and a geostationary object of very
// high area-to-mass ratio. Then orbits that take the other branches of the state's angles
// and of Kepler's equation: eccentricity above 0.8, a retrograde low orbit and a
// near-equatorial deep-space orbit (the lunar-solar periodics in their form for small
// inclinations).
const XpCase kCases[] = {
    {"leo", {21448.51782528, 15.7187, 0.0006703, 51.6416, 247.4627, 130.536, 325.0288, 3.14e-4}, 0.02},
    {"leo_high_agom", {21448.5, 15.0, 0.01, 60.0, 30.0, 60.0, 0.0, 1.0e-4}, 1.0},
    {"sso", {21448.5, 14.2, 0.001, 98.6, 100.0, 250.0, 10.0, 2.0e-5}, 0.05},
    {"meo", {21448.5, 2.0056, 0.01, 55.0, 110.5, 45.0, 320.0, 1.0e-5}, 0.02},
    {"molniya", {21448.5, 2.006, 0.72, 63.4, 250.0, 270.0, 10.0, 1.0e-5}, 0.01},
    {"geo", {21448.5, 1.0027, 0.0003, 0.05, 80.0, 300.0, 48.0, 0.0}, 0.02},
    {"geo_high_agom", {21448.5, 1.0027, 0.001, 5.0, 80.0, 300.0, 48.0, 0.0}, 5.0},
    {"heo_e_0.85", {21448.5, 2.2, 0.85, 20.0, 80.0, 300.0, 48.0, 0.0}, 2.0},
    {"leo_retrograde", {21448.5, 14.8, 0.02, 140.0, 200.0, 120.0, 45.0, 1.0e-5}, 0.5},
    {"deep_equatorial", {21448.5, 3.0, 0.1, 0.01, 80.0, 180.0, 300.0, 0.0}, 0.5},
};

saalengine::sgp4::Elements elements_of(const MeanSet& m) {
  return saalengine::sgp4::Elements{m.epoch_ds50, m.n_rev_day, true, m.ecc, m.incl,
                                    m.node,       m.argp,      m.ma, m.bstar};
}

// Spans in days, both directions: within the first step, on and just past whole days, and
// far out, up to ten years.
std::vector<double> table_times() {
  std::vector<double> t{0.0};
  for (double d : {1e-6, 0.3, 1.0, 1.5, 2.0, 10.25, 100.7, 1000.1, 3650.0})
    for (double s : {1.0, -1.0}) t.push_back(s * d * kDay);
  return t;
}

TEST(Sgp4PropSrpCache, StatesEqualThePerStateIntegrationFromEpoch) {
  std::vector<double> times = table_times();
  for (const XpCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<srp_reference::Result> want =
        srp_reference::states(elements_of(c.m), c.agom, times);
    const int64_t key = load(type4_set(c.m, c.agom));
    ASSERT_GT(key, 0) << last_error();
    // Far times first, so the nodes for the near ones are there already.
    for (std::size_t i = times.size(); i-- > 0;) {
      Array got{};
      const int rc = Sgp4PropAll(key, 0, times[i], got.data());
      ASSERT_EQ(rc, want[i].rc) << "t " << times[i] / kDay << " d: " << last_error();
      if (rc != 0) continue;
      EXPECT_LT(dist3(got.data() + 2, want[i].r), 1e-6) << "t " << times[i] / kDay << " d";
      EXPECT_LT(dist3(got.data() + 5, want[i].v), 1e-9) << "t " << times[i] / kDay << " d";
      EXPECT_NEAR(got[15], want[i].kep[0], 1e-9);
      EXPECT_NEAR(got[16], want[i].kep[1], 1e-12);
      for (int k = 2; k < 6; ++k) {
        const double d = std::remainder(got[15 + k] - want[i].kep[k], 360.0);
        EXPECT_LT(std::fabs(d), 1e-9) << "t " << times[i] / kDay << " d, element " << k;
      }
    }
    release(key);
  }
}

// Bit-for-bit equal answers: a key that has been asked for ten years in both directions
// first, then for the times in a shuffled order, against a freshly loaded key per time.
TEST(Sgp4PropSrpCache, AnswerDoesNotDependOnEarlierQueries) {
  std::mt19937 rng(18);
  std::uniform_real_distribution<double> span(-3650.0 * kDay, 3650.0 * kDay);
  std::vector<double> times{0.0, kDay, -kDay, 3650.0 * kDay, 0.5, -2.5 * kDay};
  for (int i = 0; i < 10; ++i) times.push_back(span(rng));
  for (const XpCase& c : {kCases[0], kCases[4]}) {
    SCOPED_TRACE(c.name);
    const ElementSet set = type4_set(c.m, c.agom);
    const int64_t used = load(set);
    ASSERT_GT(used, 0);
    Array scratch{};
    Sgp4PropAll(used, 0, 3650.0 * kDay, scratch.data());
    Sgp4PropAll(used, 0, -3650.0 * kDay, scratch.data());
    std::vector<double> shuffled = times;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    for (double t : shuffled) {
      const int64_t fresh = load(set);
      ASSERT_GT(fresh, 0);
      Array a{}, b{};
      const int ra = Sgp4PropAll(fresh, 0, t, a.data());
      const int rb = Sgp4PropAll(used, 0, t, b.data());
      ASSERT_EQ(ra, rb) << t;
      for (int k = 0; k < 64; ++k) ASSERT_EQ(a[k], b[k]) << "t " << t << " position " << k;
      release(fresh);
    }
    release(used);
  }
}

// Many threads asking one key for random times in both directions (extending its nodes
// at the same time) get exactly the answers of one thread on a fresh key.
TEST(Sgp4PropSrpCache, ThreadsGetTheSingleThreadedAnswers) {
  const XpCase& c = kCases[4];  // resonant: both kinds of kept nodes
  const ElementSet set = type4_set(c.m, c.agom);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> span(-1000.0 * kDay, 1000.0 * kDay);
  std::vector<double> times(400);
  for (double& t : times) t = span(rng);
  // Some times lie past the decay (backwards, with drag): their failure is an answer too.
  std::vector<Array> want(times.size());
  std::vector<int> want_rc(times.size());
  const int64_t single = load(set);
  ASSERT_GT(single, 0);
  for (std::size_t i = 0; i < times.size(); ++i)
    want_rc[i] = Sgp4PropAll(single, 0, times[i], want[i].data());
  release(single);
  ASSERT_GT(std::count(want_rc.begin(), want_rc.end(), 0), 300);

  const int64_t key = load(set);
  ASSERT_GT(key, 0);
  expect_same_on_all_threads(times.size(), [&](std::size_t i) {
    Array got{};
    return Sgp4PropAll(key, 0, times[i], got.data()) == want_rc[i] && got == want[i];
  });
  release(key);
}

}  // namespace

// Past the reach of the kept integration a state is refused at once (nothing is integrated
// that far), with a text that says why; the key keeps answering nearer times.
TEST(Sgp4PropSrpCache, TimesBeyondTheReachAreRefused) {
  const XpCase& c = kCases[5];  // geostationary: SGP4 itself propagates it that far
  const int64_t key = load(type4_set(c.m, c.agom));
  ASSERT_GT(key, 0);
  for (double days : {250001.0, -3.0e5, 1.0e12}) {
    Array out{};
    EXPECT_EQ(Sgp4PropAll(key, 0, days * kDay, out.data()), 106) << days;
    EXPECT_NE(last_error().find("up to 250000 days (684 years) from the epoch"), std::string::npos)
        << last_error();
    EXPECT_EQ(out[2], 0.0);
  }
  EXPECT_EQ(prop_all(key, 10.0 * kDay)[0], 10.0 * kDay);
  release(key);
}
