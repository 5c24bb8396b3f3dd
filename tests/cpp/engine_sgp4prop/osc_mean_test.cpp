// KepOscToMean (libastrofunc) and element sets of type 6 (osculating elements).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support.h"

namespace {
using namespace sgp4prop_test;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
// KepOscToMean evaluates deep-space periodics at this epoch (2000 January 1 12:00 UTC).
constexpr double kOscToMeanEpoch = 18263.5;

// Equinoctial comparison, regular at e = 0 and i = 0: a relative, the eccentricity and
// inclination components, and the mean longitude (rad).
double element_distance(const double x[6], const double y[6]) {
  auto comps = [](const double k[6], double c[5]) {
    const double lp = (k[4] + k[5]) * kDeg, t = std::tan(0.5 * k[2] * kDeg);
    c[0] = k[1] * std::cos(lp);
    c[1] = k[1] * std::sin(lp);
    c[2] = t * std::sin(k[4] * kDeg);
    c[3] = t * std::cos(k[4] * kDeg);
    c[4] = k[3] + k[4] + k[5];
  };
  double a[5], b[5];
  comps(x, a);
  comps(y, b);
  double d = std::fabs(x[0] - y[0]) / y[0];
  for (int k = 0; k < 4; ++k) d = std::fmax(d, std::fabs(a[k] - b[k]));
  double dl = std::fmod(a[4] - b[4], 360.0);
  if (dl > 180.0) dl -= 360.0;
  if (dl < -180.0) dl += 360.0;
  return std::fmax(d, std::fabs(dl) * kDeg);
}

const MeanSet kMeanSets[] = {
    {kOscToMeanEpoch, 15.5, 0.0006, 51.6, 120.0, 80.0, 280.0},   // ISS-like
    {kOscToMeanEpoch, 14.3, 0.0012, 98.6, 300.0, 90.0, 10.0},    // sun-synchronous
    {kOscToMeanEpoch, 13.0, 0.05, 63.4, 40.0, 270.0, 200.0},     // eccentric low orbit
    {kOscToMeanEpoch, 15.0, 0.001, 0.5, 10.0, 20.0, 30.0},       // near-equatorial
    {kOscToMeanEpoch, 2.0, 0.01, 55.0, 100.0, 30.0, 60.0},       // MEO (deep space)
    {kOscToMeanEpoch, 1.0027, 0.0003, 0.05, 80.0, 300.0, 48.0},  // GEO (resonant)
    {kOscToMeanEpoch, 2.006, 0.72, 63.4, 250.0, 270.0, 10.0},    // Molniya (resonant)
};

// mean -> SGP4 state at the epoch -> osculating elements -> KepOscToMean -> mean.
TEST(KepOscToMean, RecoversTheMeanElementsOfAnSgp4State) {
  for (const MeanSet& m : kMeanSets) {
    SCOPED_TRACE(m.n_rev_day);
    const int64_t key = load(type2_set(m));
    ASSERT_GT(key, 0) << last_error();
    const Array at_epoch = prop_all(key, 0.0);
    double osc[6], mean[6];
    PosVelToKep(at_epoch.data() + 2, at_epoch.data() + 5, osc);
    DllSetLastErrMsg("");
    KepOscToMean(osc, mean);
    EXPECT_EQ(last_error(), "");
    const double want[6] = {NToA(m.n_rev_day), m.ecc, m.incl, m.ma, m.node, m.argp};
    EXPECT_LT(element_distance(mean, want), 1e-11);
    // The osculating elements themselves are far from the mean ones.
    EXPECT_GT(element_distance(osc, want), 1e-6);
    release(key);
  }
}

TEST(KepOscToMean, RefusesElementsWithoutAnOrbit) {
  const double cases[][6] = {
      {7000.0, 1.2, 50.0, 0.0, 0.0, 0.0},   // hyperbolic
      {-7000.0, 0.1, 50.0, 0.0, 0.0, 0.0},  // negative a
      {7000.0, NAN, 50.0, 0.0, 0.0, 0.0},   // not a number
  };
  for (const auto& osc : cases) {
    double mean[6];
    DllSetLastErrMsg("");
    KepOscToMean(osc, mean);
    EXPECT_NE(last_error().find("KepOscToMean"), std::string::npos);
    for (int k = 0; k < 6; ++k) {
      if (!std::isnan(osc[k])) {
        EXPECT_EQ(mean[k], osc[k]);
      }
    }
  }
}

// A type 6 set holds osculating elements at its epoch: its state at the epoch is the
// two-body state of those elements, and it propagates like the type 2 set of the mean
// elements it came from, with the drag term at position 2 (B* = term / 12.741621). Run at
// an epoch other than KepOscToMean's, so that deep-space sets show that the set's own epoch
// is used.
TEST(Sgp4PropType6, OsculatingSetReproducesItsStateAndPropagatesAsMean) {
  for (MeanSet m : kMeanSets) {
    SCOPED_TRACE(m.n_rev_day);
    m.epoch_ds50 = 26123.4;
    m.bstar = m.n_rev_day > 6.0 ? 1.0e-4 : 0.0;
    const int64_t key2 = load(type2_set(m));
    ASSERT_GT(key2, 0);
    const Array at_epoch = prop_all(key2, 0.0);
    double osc[6];
    PosVelToKep(at_epoch.data() + 2, at_epoch.data() + 5, osc);

    ElementSet set6 = type2_set(m, 90006);
    set6.xa[5] = 6;
    set6.xa[2] = m.bstar * 12.741621;  // drag term
    set6.xa[4] = 0.0;                  // AGOM
    set6.xa[20] = osc[2];
    set6.xa[21] = osc[4];
    set6.xa[22] = osc[1];
    set6.xa[23] = osc[5];
    set6.xa[24] = osc[3];
    set6.xa[25] = AToN(osc[0]);
    const int64_t key6 = load(set6);
    ASSERT_GT(key6, 0) << last_error();

    double r_want[3], v_want[3];
    KepToPosVel(osc, r_want, v_want);
    const State s0 = state_at(key6, 0.0);
    EXPECT_LT(dist3(s0.r, r_want), 1e-12 * norm3(r_want));
    EXPECT_LT(dist3(s0.v, v_want), 1e-12 * norm3(v_want));
    for (double t : {-700.0, 1440.0, 4000.0}) {
      const State a = state_at(key6, t), b = state_at(key2, t);
      EXPECT_LT(dist3(a.r, b.r), 1e-6) << t;
    }
    release(key2);
    release(key6);
  }
}

// Random mean sets of every regime, drawn from a fixed seed (splitmix64, so the table is
// the same on every platform): low orbits, MEO, GEO, HEO and Molniya, half of them within
// 1 deg of the equator, one in six with an eccentricity below 1e-4, and some with i = 0 or
// e = 0 exactly, as element sets carry them.
std::vector<MeanSet> random_mean_sets(int count) {
  uint64_t state = 0x5eed0f0c5eedULL;
  auto uniform = [&state](double lo, double hi) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
  };
  std::vector<MeanSet> sets;
  for (int c = 0; c < count; ++c) {
    MeanSet m{};
    m.epoch_ds50 = uniform(18000.0, 27000.0);
    switch (c % 5) {
      case 0: m.n_rev_day = uniform(11.0, 16.0); m.ecc = uniform(0.0, 0.05); break;  // LEO
      case 1: m.n_rev_day = uniform(1.8, 6.0); m.ecc = uniform(0.0, 0.05); break;    // MEO
      case 2: m.n_rev_day = uniform(0.98, 1.03); m.ecc = uniform(0.0, 0.01); break;  // GEO
      case 3: m.n_rev_day = uniform(1.5, 3.0); m.ecc = uniform(0.5, 0.8); break;     // HEO
      default: m.n_rev_day = uniform(2.0, 2.02); m.ecc = uniform(0.65, 0.75); break; // Molniya
    }
    m.incl = (c / 5) % 2 == 0 ? uniform(0.0, 1.0) : uniform(0.0, 180.0);
    if (c % 6 == 1) m.ecc = uniform(0.0, 1e-4);
    if (c % 23 == 4) m.incl = 0.0;
    if (c % 29 == 7 && c % 5 < 3) m.ecc = 0.0;
    m.node = uniform(0.0, 360.0);
    m.argp = uniform(0.0, 360.0);
    m.ma = uniform(0.0, 360.0);
    sets.push_back(m);
  }
  return sets;
}

// An element set of type 6 built from the osculating elements of an SGP4 state reproduces
// that state at its epoch: the mean elements it came from are an exact answer, also for
// near-equatorial and near-circular deep-space orbits, where the lunar-solar periodics
// move the osculating pole or eccentricity vector by more than the mean one's length.
TEST(Sgp4PropType6, OsculatingSetsOfSgp4StatesReproduceThemAtTheEpoch) {
  int tried = 0;
  for (const MeanSet& m : random_mean_sets(400)) {
    const int64_t key2 = load(type2_set(m));
    if (key2 == 0) continue;  // a set SGP4 refuses as mean elements (perigee far too low)
    double r[3], v[3];
    const int rc = Sgp4PropDs50UtcPosVel(key2, m.epoch_ds50, r, v);
    release(key2);
    if (rc != 0) continue;
    ++tried;
    double osc[6];
    PosVelToKep(r, v, osc);
    ElementSet set6 = type2_set(m, 90006);
    set6.xa[5] = 6;
    set6.xa[20] = osc[2];
    set6.xa[21] = osc[4];
    set6.xa[22] = osc[1];
    set6.xa[23] = osc[5];
    set6.xa[24] = osc[3];
    set6.xa[25] = AToN(osc[0]);
    const int64_t key6 = load(set6);
    ASSERT_GT(key6, 0) << last_error() << " n " << m.n_rev_day << " e " << m.ecc << " i "
                       << m.incl << " epoch " << m.epoch_ds50;
    const State s = state_at(key6, 0.0);
    EXPECT_LT(dist3(s.r, r), 1e-6)  // km
        << "n " << m.n_rev_day << " e " << m.ecc << " i " << m.incl << " node " << m.node
        << " argp " << m.argp << " M " << m.ma << " epoch " << m.epoch_ds50;
    EXPECT_LT(dist3(s.v, v), 1e-9);  // km/s
    release(key6);
  }
  EXPECT_GT(tried, 300);
}

}  // namespace
