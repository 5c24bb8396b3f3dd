// Time scales with no time constants loaded: TAI-UTC from the built-in leap-second table
// (checked against ERFA's eraDat and IERS Bulletin C values), UTC <-> TAI round trips, TT,
// and the Greenwich angles (against eraGmst82 and ERFA's published test value).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "saalengine/timefunc.h"
#include "oracle.h"

namespace {
using timetest::erfa_ds50;
using timetest::kSecPerDay;
using timetest::Ymdhms;

constexpr double kTwoPi = 6.283185307179586476925287;

class Scales : public ::testing::Test {
 protected:
  void SetUp() override { TConRemoveAll(); }
};

double tai_minus_utc_s(double ds50) { return (UTCToTAI(ds50) - ds50) * kSecPerDay; }

TEST_F(Scales, TaiMinusUtcAroundLeapSeconds) {
  struct Case {
    Ymdhms at;
    double bulletin_c;  // published TAI-UTC (s); NaN before 1972 (drifting offsets)
  } cases[] = {
      {{1965, 6, 1, 12, 0, 0.0}, NAN},        {{1971, 12, 31, 23, 59, 59.0}, NAN},
      {{1972, 1, 1, 0, 0, 0.0}, 10.0},        {{1972, 6, 30, 23, 59, 59.0}, 10.0},
      {{1972, 7, 1, 0, 0, 0.0}, 11.0},        {{1998, 12, 31, 23, 59, 59.0}, 31.0},
      {{1999, 1, 1, 0, 0, 0.0}, 32.0},        {{2016, 12, 31, 23, 59, 59.0}, 36.0},
      {{2017, 1, 1, 0, 0, 0.0}, 37.0},        {{2024, 6, 1, 6, 0, 0.0}, 37.0},
      // 10 microseconds before the leap second: still the old offset.
      {{2016, 12, 31, 23, 59, 59.99999}, 36.0}, {{1998, 12, 31, 23, 59, 59.99999}, 31.0},
  };
  for (const Case& k : cases) {
    const Ymdhms& c = k.at;
    const double ds50 = erfa_ds50(c);
    double dat = 0.0;
    const double fd = (c.h * 3600.0 + c.mi * 60.0 + c.s) / kSecPerDay;
    ASSERT_GE(eraDat(c.y, c.mo, c.d, fd, &dat), 0);
    EXPECT_NEAR(tai_minus_utc_s(ds50), dat, 2.0e-6) << c.y << "-" << c.mo << "-" << c.d;
    if (!std::isnan(k.bulletin_c)) {
      EXPECT_NEAR(tai_minus_utc_s(ds50), k.bulletin_c, 2.0e-6);
    }
  }
  // Before 1960 there is no UTC offset: TAI is taken equal to UTC.
  const double early = erfa_ds50(1955, 3, 1);
  EXPECT_EQ(UTCToTAI(early), early);
}

TEST_F(Scales, UtcTaiUtcRoundTrip) {
  std::mt19937_64 rng(1972);
  std::uniform_real_distribution<double> dist(erfa_ds50(1960, 1, 1), erfa_ds50(2035, 1, 1));
  double worst = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double utc = dist(rng);
    worst = std::max(worst, std::fabs(TAIToUTC(UTCToTAI(utc)) - utc) * kSecPerDay);
  }
  // Instants just before and after leap seconds.
  for (const Ymdhms& c : {Ymdhms{2016, 12, 31, 23, 59, 59.5}, Ymdhms{2017, 1, 1, 0, 0, 0.0},
                          Ymdhms{2017, 1, 1, 0, 0, 0.5}, Ymdhms{1972, 6, 30, 23, 59, 59.9},
                          Ymdhms{1972, 7, 1, 0, 0, 0.1}, Ymdhms{1998, 12, 31, 23, 59, 59.0}}) {
    const double utc = erfa_ds50(c);
    worst = std::max(worst, std::fabs(TAIToUTC(UTCToTAI(utc)) - utc) * kSecPerDay);
  }
  EXPECT_LT(worst, 1.0e-6);  // seconds
  RecordProperty("worst_roundtrip_s", timetest::sci(worst));
}

// TT = TAI + 32.184 s, and UTC -> TT agrees with eraUtctai + eraTaitt (days without a leap
// second, where ERFA's quasi-JD UTC and the day count coincide).
TEST_F(Scales, TerrestrialTime) {
  for (const Ymdhms& c : {Ymdhms{1980, 1, 1, 12, 0, 0.0}, Ymdhms{1999, 1, 1, 0, 0, 1.0},
                          Ymdhms{2000, 1, 1, 12, 0, 0.0}, Ymdhms{2024, 6, 1, 6, 0, 0.0},
                          Ymdhms{1968, 3, 15, 0, 0, 0.0}}) {
    const double utc = erfa_ds50(c);
    EXPECT_NEAR((UTCToET(utc) - UTCToTAI(utc)) * kSecPerDay, 32.184, 2.0e-6);
    double u1 = 0, u2 = 0, a1 = 0, a2 = 0, t1 = 0, t2 = 0;
    ASSERT_GE(eraDtf2d("UTC", c.y, c.mo, c.d, c.h, c.mi, c.s, &u1, &u2), 0);
    ASSERT_GE(eraUtctai(u1, u2, &a1, &a2), 0);
    ASSERT_EQ(eraTaitt(a1, a2, &t1, &t2), 0);
    const double tt = (t1 - timetest::kDs50Jd) + t2;
    EXPECT_NEAR((UTCToET(utc) - tt) * kSecPerDay, 0.0, 2.0e-6) << c.y;
    const double tai = (a1 - timetest::kDs50Jd) + a2;
    EXPECT_NEAR((TAIToUTC(tai) - utc) * kSecPerDay, 0.0, 2.0e-6) << c.y;
    // No constants loaded: UT1 is UTC.
    EXPECT_EQ(UTCToUT1(utc), utc);
    EXPECT_NEAR((TAIToUT1(tai) - utc) * kSecPerDay, 0.0, 2.0e-6);
  }
}

TEST_F(Scales, GreenwichMeanSiderealTime) {
  // ERFA's own test value: eraGmst82(2400000.5, 53736.0) = 1.754174981860675096 rad
  // (MJD 53736 is ds50 20455).
  EXPECT_NEAR(ThetaGrnwchFK5(20455.0), 1.754174981860675096, 1.0e-12);
  for (const Ymdhms& c :
       {Ymdhms{1950, 1, 1, 0, 0, 0.0}, Ymdhms{1970, 1, 1, 0, 0, 0.0},
        Ymdhms{2000, 1, 1, 12, 0, 0.0},
        Ymdhms{2008, 9, 20, 12, 25, 40.104192}, Ymdhms{2024, 2, 29, 18, 0, 0.0},
        Ymdhms{2049, 12, 31, 23, 0, 0.0}}) {
    const double ut1 = erfa_ds50(c);
    const double want = eraGmst82(timetest::kDs50Jd, ut1);
    const double fk5 = ThetaGrnwchFK5(ut1);
    EXPECT_NEAR(std::remainder(fk5 - want, kTwoPi), 0.0, 1.0e-12) << c.y;
    EXPECT_TRUE(fk5 >= 0.0 && fk5 < kTwoPi);
    // The FK4-era linear formula stays within 2e-5 rad of the IAU 1982 angle (it differs by
    // the FK4/FK5 equinox offset and rate), and is reduced to [0, 2 pi) as well.
    const double fk4 = ThetaGrnwchFK4(ut1);
    EXPECT_TRUE(fk4 >= 0.0 && fk4 < kTwoPi);
    EXPECT_NEAR(std::remainder(fk4 - want, kTwoPi), 0.0, 2.0e-5) << c.y;
  }
  // The linear formula at its reference count: theta(0) = 1.72944494 rad.
  EXPECT_NEAR(ThetaGrnwchFK4(0.0), 1.72944494, 1.0e-15);
}

}  // namespace
