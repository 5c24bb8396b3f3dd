// Mean motion relations: Kepler's third law with the WGS-72 mu, and the SGP4 Kozai -> Brouwer
// mean motion against python3-sgp4 (Satrec.sgp4init with WGS72: no_kozai -> no_unkozai).
#include <gtest/gtest.h>

#include "saalengine/astrofunc.h"
#include "support.h"

namespace {
using namespace astrotest;

TEST(MeanMotion, KeplersThirdLaw) {
  // n = sqrt(mu / a^3) in rev/day; a geostationary radius turns once per sidereal day.
  for (double a : {6578.135, 7000.0, 26560.0, 42164.17, 384400.0}) {
    const double n = std::sqrt(kMu / (a * a * a)) * kSecPerDay / (2.0 * kPi);
    EXPECT_NEAR(AToN(a), n, 1.0e-14 * n) << a;
    EXPECT_NEAR(NToA(n), a, 1.0e-12 * a) << a;
  }
  EXPECT_NEAR(AToN(42164.17), 1.00273790935, 2.0e-6);
}

TEST(MeanMotion, NonPositiveArgumentsAreRefused) {
  clear_error();
  EXPECT_EQ(AToN(0.0), 0.0);
  EXPECT_NE(last_error().find("AToN"), std::string::npos);
  clear_error();
  EXPECT_EQ(NToA(-1.0), 0.0);
  EXPECT_NE(last_error().find("NToA"), std::string::npos);
}

struct KozaiCase {
  double e, incl, n_kozai, n_brouwer;  // rev/day
};

// python3-sgp4 2.x: Satrec().sgp4init(WGS72, 'i', ..., ecco=e, inclo=radians(i),
// no_kozai=n*2pi/1440, ...); n_brouwer = satrec.no_unkozai * 1440 / (2 pi).
const KozaiCase kSgp4Cases[] = {
    {0.0001, 51.6, 15.5, 15.498253836666999},
    {0.7, 63.4, 2.006, 2.0061028040919946},
    {0.0, 0.0, 1.0027, 1.0026627428615462},
    {0.1, 98.7, 14.2, 14.208548260892172},
    {0.3, 150.0, 6.0, 5.998256408737495},
};

TEST(MeanMotion, KozaiToBrouwerMatchesSgp4) {
  for (const KozaiCase& c : kSgp4Cases) {
    EXPECT_NEAR(KozaiToBrouwer(c.e, c.incl, c.n_kozai), c.n_brouwer, 1.0e-13 * c.n_brouwer)
        << c.incl;
    EXPECT_NEAR(BrouwerToKozai(c.e, c.incl, c.n_brouwer), c.n_kozai, 1.0e-13 * c.n_kozai)
        << c.incl;
  }
}

// At cos^2 i = 1/3 the J2 term 3 cos^2 i - 1 vanishes: both mean motions are equal. Away from
// it the correction has the sign of 3 cos^2 i - 1 (Brouwer slower for low inclinations).
TEST(MeanMotion, KozaiCorrectionVanishesAtTheMagicInclination) {
  const double magic = std::acos(1.0 / std::sqrt(3.0)) / kDeg;
  EXPECT_NEAR(KozaiToBrouwer(0.2, magic, 12.0), 12.0, 1.0e-13);
  EXPECT_NEAR(BrouwerToKozai(0.2, magic, 12.0), 12.0, 1.0e-13);
  EXPECT_LT(KozaiToBrouwer(0.2, magic - 1.0, 12.0), 12.0);
  EXPECT_GT(KozaiToBrouwer(0.2, magic + 1.0, 12.0), 12.0);
}

TEST(MeanMotion, BrouwerToKozaiInvertsToFullPrecision) {
  for (double e : {0.0, 0.01, 0.5, 0.9}) {
    for (double i : {0.0, 28.5, 63.4, 97.0, 180.0}) {
      for (double n : {0.9, 2.0, 16.5}) {
        const double nb = KozaiToBrouwer(e, i, n);
        EXPECT_NEAR(BrouwerToKozai(e, i, nb), n, 4.0e-16 * n) << e << " " << i << " " << n;
      }
    }
  }
}

}  // namespace
