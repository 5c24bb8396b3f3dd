// Full output of Sgp4PropAll (time fields, geodetic position, mean elements) and the mean
// equinoctial elements of XpGetNativeElts.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"

namespace {
using namespace sgp4prop_test;

constexpr double kPi = 3.14159265358979323846;

double wrap180(double d) {
  d = std::fmod(d, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

TEST(Sgp4PropAllOutput, TimeStateAndGeodeticFields) {
  const auto cases = read_fixture();
  ASSERT_FALSE(cases.empty());
  const ElementSet set = read_lines(cases[0].line1, cases[0].line2);
  const int64_t key = load(set);
  ASSERT_GT(key, 0);
  const double epoch = set.xa[1];
  for (double t : {-100.0, 0.0, 777.0}) {
    const Array by_min = prop_all(key, t);
    Array by_day{};
    ASSERT_EQ(Sgp4PropAll(key, 1, epoch + t / 1440.0, by_day.data()), 0) << last_error();
    EXPECT_EQ(by_min[0], t);
    EXPECT_DOUBLE_EQ(by_min[1], epoch + t / 1440.0);
    EXPECT_NEAR(by_day[0], t, 1e-7);
    EXPECT_EQ(by_day[1], epoch + t / 1440.0);
    double r[3], v[3];
    ASSERT_EQ(Sgp4PropDs50UtcPosVel(key, epoch + t / 1440.0, r, v), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(by_day[2 + k], r[k]);
      EXPECT_EQ(by_day[5 + k], v[k]);
    }
    double llh[3];
    XYZToLLHTime(by_day[1], r, llh);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(by_day[8 + k], llh[k]);
    for (int k : {11, 12, 13, 14}) EXPECT_EQ(by_day[k], 0.0);
    for (int k = 21; k < 64; ++k) EXPECT_EQ(by_day[k], 0.0);
  }
  release(key);
}

// At the epoch the mean elements are the set's own elements (a from the Brouwer mean
// motion), near-Earth and deep-space alike.
TEST(Sgp4PropAllOutput, MeanElementsAtEpochReproduceTheSet) {
  for (const auto& c : read_fixture()) {
    for (int type : {0, 2}) {
      ElementSet set = read_lines(c.line1, c.line2);
      SCOPED_TRACE(c.name + " type " + std::to_string(type));
      const double n_brouwer = KozaiToBrouwer(set.xa[22], set.xa[20], set.xa[25]);
      if (type == 2) {
        set.xa[5] = 2;
        set.xa[25] = n_brouwer;
      }
      const int64_t key = load(set);
      ASSERT_GT(key, 0);
      const Array out = prop_all(key, 0.0);
      EXPECT_NEAR(out[15] / NToA(n_brouwer), 1.0, 1e-12);
      EXPECT_NEAR(out[16], set.xa[22], 1e-12);
      EXPECT_NEAR(out[17], set.xa[20], 1e-10);
      EXPECT_NEAR(wrap180(out[18] - set.xa[24]), 0.0, 1e-10);
      EXPECT_NEAR(wrap180(out[19] - set.xa[21]), 0.0, 1e-10);
      EXPECT_NEAR(wrap180(out[20] - set.xa[23]), 0.0, 1e-10);
      release(key);
    }
  }
}

TEST(XpGetNativeElts, ElementsAreTheEquinoctialFormOfTheMeanElements) {
  for (const auto& c : read_fixture()) {
    SCOPED_TRACE(c.name);
    const ElementSet set = read_lines(c.line1, c.line2);
    const int64_t key = load(set);
    ASSERT_GT(key, 0);
    for (double days : {0.0, 0.37, 3.0}) {
      const double ds50 = set.xa[1] + days;
      Array all{};
      ASSERT_EQ(Sgp4PropAll(key, 1, ds50, all.data()), 0);
      double expect[6], eq[6], rates[6];
      KepToEqnx(all.data() + 15, expect);
      ASSERT_EQ(XpGetNativeElts(key, ds50, eq, rates), 0) << last_error();
      for (int k = 0; k < 6; ++k) EXPECT_EQ(eq[k], expect[k]) << k;
    }
    release(key);
  }
}

// Rates against the first-order J2 secular theory (Brouwer 1959): node rate
// -1.5 n J2 (Re/p)^2 cos i, perigee rate 0.75 n J2 (Re/p)^2 (5 cos^2 i - 1), mean longitude
// rate ~ n; SGP4's higher-order terms differ from it by well under 1 %.
TEST(XpGetNativeElts, RatesFollowTheJ2SecularMotion) {
  const MeanSet leo{26000.25, 15.2, 0.002, 51.6, 40.0, 70.0, 10.0, 0.0};
  const MeanSet sso{26000.25, 14.3, 0.001, 98.5, 300.0, 90.0, 200.0, 0.0};
  for (const MeanSet& m : {leo, sso}) {
    const int64_t key = load(type2_set(m));
    ASSERT_GT(key, 0) << last_error();
    double eq[6], rates[6];
    ASSERT_EQ(XpGetNativeElts(key, m.epoch_ds50 + 0.5, eq, rates), 0);
    const double a = NToA(m.n_rev_day), p = a * (1.0 - m.ecc * m.ecc);
    const double n_rad_day = m.n_rev_day * 2.0 * kPi;
    const double ci = std::cos(m.incl * kPi / 180.0);
    const double node_rate = -1.5 * n_rad_day * 0.001082616 * std::pow(6378.135 / p, 2) * ci;
    // d(psi + i chi)/dt = i node_rate (psi + i chi).
    const double t2 = eq[2] * eq[2] + eq[3] * eq[3];
    const double node_rate_from_rates = (eq[3] * rates[2] - eq[2] * rates[3]) / t2;
    EXPECT_NEAR(node_rate_from_rates / node_rate, 1.0, 1e-2);
    // d(a_f + i a_g)/dt = i (node rate + perigee rate) (a_f + i a_g).
    const double argp_rate =
        0.75 * n_rad_day * 0.001082616 * std::pow(6378.135 / p, 2) * (5.0 * ci * ci - 1.0);
    const double e2 = eq[0] * eq[0] + eq[1] * eq[1];
    const double lperi_rate_from_rates = (eq[0] * rates[1] - eq[1] * rates[0]) / e2;
    EXPECT_NEAR(lperi_rate_from_rates, node_rate + argp_rate,
                1e-2 * (std::fabs(node_rate) + std::fabs(argp_rate)));
    EXPECT_NEAR(rates[4] / (m.n_rev_day * 360.0), 1.0, 1e-2);
    EXPECT_NEAR(rates[5], 0.0, 1e-9);  // no drag: constant mean motion
    release(key);
  }
}

}  // namespace
