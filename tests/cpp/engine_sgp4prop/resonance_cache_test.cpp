// Plain SGP4 sets (types 0 and 2) of 12 h and 24 h resonant orbits resume the resonance
// integration from the nodes their key keeps: every output equals, bit for bit, the SGP4
// core integrating from the epoch on each call, whatever the key was asked before and from
// any number of threads at once. Times beyond the kept nodes' reach are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/sgp4_model.h"
#include "support.h"

namespace {
using namespace sgp4prop_test;
namespace sgp4 = saalengine::sgp4;

constexpr double kDay = 1440.0;
constexpr double kYear = 365.25 * kDay;

// The resonant fixture sets (python3-sgp4 checks them near the epoch): a Molniya (12 h)
// and a geostationary orbit (24 h), as loaded (type 0) and as type 2 sets with the same
// Brouwer mean motion.
struct Case {
  std::string name;
  ElementSet set;
  int irez;
};

std::vector<Case> resonant_cases() {
  std::vector<Case> out;
  for (const OracleCase& c : read_fixture()) {
    const int irez = c.name == "molniya" ? 2 : c.name == "geo" ? 1 : 0;
    if (irez == 0) continue;
    const ElementSet set = read_lines(c.line1, c.line2);
    ElementSet brouwer = set;
    brouwer.xa[5] = 2;
    brouwer.xa[25] = KozaiToBrouwer(set.xa[22], set.xa[20], set.xa[25]);
    out.push_back({c.name, set, irez});
    out.push_back({c.name, brouwer, irez});
  }
  return out;
}

// The core as the key's element set initialises it, propagating without kept nodes.
sgp4::Propagator core_of(const ElementSet& s) {
  const auto& xa = s.xa;
  const sgp4::Elements el{xa[1],  xa[25], xa[5] != 0.0, xa[22], xa[20],
                          xa[21], xa[23], xa[24],       xa[4]};
  sgp4::Propagator p;
  EXPECT_EQ(sgp4::Propagator::init(el, &p), sgp4::kOk);
  return p;
}

struct Answer {
  int rc;
  Array out;
  bool operator==(const Answer&) const = default;
};

Answer ask(int64_t key, double t) {
  Answer a{};
  a.rc = Sgp4PropAll(key, 0, t, a.out.data());
  return a;
}

// Times on, just off and between the integrator's 720-minute boundaries near the epoch,
// and at random up to twenty years either side.
std::vector<double> table_times(std::mt19937* rng) {
  std::vector<double> t{0.0, 20.0 * kYear, -20.0 * kYear};
  for (double d : {1e-6, 719.99, 720.0, 720.0001, 1440.0, 3.3 * kDay, 400.5 * kDay})
    for (double s : {1.0, -1.0}) t.push_back(s * d);
  std::uniform_real_distribution<double> span(-20.0 * kYear, 20.0 * kYear);
  for (int i = 0; i < 12; ++i) t.push_back(span(*rng));
  return t;
}

TEST(Sgp4PropResonance, StatesEqualTheIntegrationFromEpochWhateverWasAskedBefore) {
  const std::vector<Case> cases = resonant_cases();
  ASSERT_EQ(cases.size(), 4u);
  std::mt19937 rng(18);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " type " + std::to_string(static_cast<int>(c.set.xa[5])));
    const sgp4::Propagator core = core_of(c.set);
    ASSERT_EQ(core.resonance(), c.irez);
    // `used` is asked twenty years out both ways first, then every time in a shuffled
    // order; a fresh key answers each time first.
    const int64_t used = load(c.set);
    ASSERT_GT(used, 0) << last_error();
    ask(used, 20.0 * kYear);
    ask(used, -20.0 * kYear);
    std::vector<double> times = table_times(&rng);
    std::shuffle(times.begin(), times.end(), rng);
    int answered = 0;
    for (double t : times) {
      double r[3], v[3];
      sgp4::MeanElements m{};
      int want = core.propagate(t, r, v, &m);
      if (want == sgp4::kDecayed) want = 6;  // a decay is an error of the library
      const int64_t fresh = load(c.set);
      ASSERT_GT(fresh, 0);
      const Answer a = ask(fresh, t), b = ask(used, t);
      // The native elements and the re-epoched set come from the same kept steps.
      const double ds50 = c.set.xa[1] + t / kDay;
      double eq_a[6], rate_a[6], eq_b[6], rate_b[6];
      char l1a[SAAL_TEXT_LEN + 1], l2a[SAAL_TEXT_LEN + 1], l1b[SAAL_TEXT_LEN + 1],
          l2b[SAAL_TEXT_LEN + 1];
      ASSERT_EQ(XpGetNativeElts(fresh, ds50, eq_a, rate_a),
                XpGetNativeElts(used, ds50, eq_b, rate_b));
      ASSERT_EQ(Sgp4ReepochTLE(fresh, ds50, l1a, l2a), Sgp4ReepochTLE(used, ds50, l1b, l2b));
      release(fresh);
      for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(eq_a[k], eq_b[k]) << "t " << t / kDay << " d";
        ASSERT_EQ(rate_a[k], rate_b[k]) << "t " << t / kDay << " d";
      }
      ASSERT_STREQ(l1a, l1b);
      ASSERT_STREQ(l2a, l2b);
      ASSERT_EQ(a.rc, want) << "t " << t / kDay << " d: " << last_error();
      ASSERT_TRUE(a == b) << "t " << t / kDay << " d";
      if (want != 0) continue;
      ++answered;
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(a.out[2 + k], r[k]) << "t " << t / kDay << " d";
        ASSERT_EQ(a.out[5 + k], v[k]) << "t " << t / kDay << " d";
      }
      const double mean[6] = {m.a_km, m.ecc, m.incl_deg, m.mean_anom_deg, m.node_deg, m.argp_deg};
      for (int k = 0; k < 6; ++k) ASSERT_EQ(a.out[15 + k], mean[k]) << "t " << t / kDay << " d";
    }
    EXPECT_GE(answered, 10);
    release(used);
  }
}

// Many threads asking one fresh key for random times in both directions (extending its
// nodes at the same time) get exactly the answers of one thread.
TEST(Sgp4PropResonance, ThreadsGetTheSingleThreadedAnswers) {
  const std::vector<Case> cases = resonant_cases();
  ASSERT_FALSE(cases.empty());
  const Case& c = cases[0];  // the Molniya: the costlier half-day resonance
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> span(-30.0 * kYear, 30.0 * kYear);
  std::vector<double> times(300);
  for (double& t : times) t = span(rng);
  std::vector<Answer> want(times.size());
  const int64_t single = load(c.set);
  ASSERT_GT(single, 0);
  for (std::size_t i = 0; i < times.size(); ++i) want[i] = ask(single, times[i]);
  release(single);
  ASSERT_GT(std::count_if(want.begin(), want.end(), [](const Answer& a) { return a.rc == 0; }),
            100);

  const int64_t key = load(c.set);
  ASSERT_GT(key, 0);
  expect_same_on_all_threads(times.size(), [&](std::size_t i) { return ask(key, times[i]) == want[i]; });
  release(key);
}

// Past the kept nodes' reach a resonant orbit's state is refused at once, with a text
// that says why; the key keeps answering nearer times. A non-resonant deep-space orbit
// has no integration to keep and still answers there.
TEST(Sgp4PropResonance, TimesBeyondTheReachAreRefused) {
  const std::vector<Case> cases = resonant_cases();
  ASSERT_GE(cases.size(), 3u);
  const int64_t key = load(cases[2].set);  // geostationary: SGP4 propagates it that far
  ASSERT_GT(key, 0);
  for (double days : {250001.0, -3.0e5, 1.0e12}) {
    Array out{};
    out[2] = 1.0;
    EXPECT_EQ(Sgp4PropAll(key, 0, days * kDay, out.data()), 108) << days;
    EXPECT_NE(last_error().find("resonance of the orbit is integrated up to 250000 days"),
              std::string::npos)
        << last_error();
    EXPECT_EQ(out[2], 0.0);
  }
  EXPECT_EQ(prop_all(key, 100.0 * kYear)[0], 100.0 * kYear);
  release(key);

  for (const OracleCase& c : read_fixture()) {
    if (c.name != "gps") continue;
    const int64_t gps = load(read_lines(c.line1, c.line2));
    ASSERT_GT(gps, 0);
    EXPECT_EQ(prop_all(gps, 300000.0 * kDay)[0], 300000.0 * kDay);
    release(gps);
  }
}

}  // namespace
