// Geocentric Sun and Moon in TEME: the J2000 vectors against ERFA's eraEpv00 / eraMoon98
// directly, and against published events of 2020 (USNO: March equinox 03:50 UTC, June
// solstice 21:44 UTC, new moon 24 Jan 21:42 UTC, full moon 9 Feb 07:33 UTC, lunar perigee
// 7 Apr 18:08 UTC at 356,907 km). The positions are geometric: at an apparent event the
// geometric Sun is 20.5" (aberration) ahead, well inside the tolerances.
#include <gtest/gtest.h>

#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"
#include "support.h"

namespace {
using namespace astrotest;

constexpr double kAu = 149597870.7;

void sun_moon(double t, double sun[3], double moon[3]) { JplCompSunMoonPos(t, sun, moon); }

TEST(SunMoon, J2000VectorsAreErfas) {
  for (double t : {ds50(1960, 1, 1), ds50(2004, 4, 6, 7, 51, 28.4), ds50(2020, 3, 20, 3, 50),
                   ds50(2049, 12, 31, 18)}) {
    double sun[3], moon[3], sun_j[3], moon_j[3], zero[3] = {0, 0, 0}, dummy[3];
    sun_moon(t, sun, moon);
    const double tai = UTCToTAI(t);
    RotDateToJ2K(0, 106, tai, sun, zero, sun_j, dummy);
    RotDateToJ2K(0, 106, tai, moon, zero, moon_j, dummy);
    const double tt = tai + 32.184 / kSecPerDay;
    double pvh[2][3], pvb[2][3], pvm[2][3];
    eraEpv00(kDs50Jd, tt, pvh, pvb);
    eraMoon98(kDs50Jd, tt, pvm);
    const double sun_e[3] = {-pvh[0][0] * kAu, -pvh[0][1] * kAu, -pvh[0][2] * kAu};
    const double moon_e[3] = {pvm[0][0] * kAu, pvm[0][1] * kAu, pvm[0][2] * kAu};
    EXPECT_LT(dist(sun_j, sun_e), 1.0e-5) << t;
    EXPECT_LT(dist(moon_j, moon_e), 1.0e-7) << t;
  }
}

TEST(SunMoon, DistancesStayInTheirRanges) {
  for (int month = 1; month <= 12; ++month) {
    double sun[3], moon[3];
    sun_moon(ds50(2023, month, 4), sun, moon);
    EXPECT_GT(norm(sun), 0.9832 * kAu) << month;
    EXPECT_LT(norm(sun), 1.0168 * kAu) << month;
    EXPECT_GT(norm(moon), 356000.0) << month;
    EXPECT_LT(norm(moon), 407000.0) << month;
  }
  double sun_jan[3], sun_jul[3], moon[3];
  sun_moon(ds50(2023, 1, 4, 16, 17), sun_jan, moon);  // perihelion 0.98330 au
  sun_moon(ds50(2023, 7, 6, 20, 6), sun_jul, moon);   // aphelion 1.01668 au
  EXPECT_NEAR(norm(sun_jan) / kAu, 0.98330, 2.0e-5);
  EXPECT_NEAR(norm(sun_jul) / kAu, 1.01668, 2.0e-5);
}

TEST(SunMoon, SunAtTheEquinoxAndSolstice) {
  struct Case {
    double t, ra, dec;
  } cases[] = {
      {ds50(2020, 3, 20, 3, 50), 0.0, 0.0},
      {ds50(2020, 6, 20, 21, 44), 90.0, 23.4365},
  };
  for (const Case& c : cases) {
    double sun[3], moon[3], ra = 0.0, dec = 0.0;
    sun_moon(c.t, sun, moon);
    eraC2s(sun, &ra, &dec);
    EXPECT_NEAR(ddeg(ra / kDeg, c.ra), 0.0, 0.02) << c.t;
    EXPECT_NEAR(dec / kDeg, c.dec, 0.02) << c.t;
  }
}

// Ecliptic longitude (deg) of a TEME vector, the ecliptic of date by the mean obliquity.
double ecliptic_longitude(double t, const double v[3]) {
  const double tt = UTCToET(t);
  const double eps = eraObl80(kDs50Jd, tt);
  const double y = std::cos(eps) * v[1] + std::sin(eps) * v[2];
  return std::atan2(y, v[0]) / kDeg;
}

TEST(SunMoon, MoonPhasesAndPerigee) {
  struct Case {
    double t;
    double elongation;  // Moon minus Sun ecliptic longitude (deg)
  } cases[] = {{ds50(2020, 1, 24, 21, 42), 0.0}, {ds50(2020, 2, 9, 7, 33), 180.0}};
  for (const Case& c : cases) {
    double sun[3], moon[3];
    sun_moon(c.t, sun, moon);
    // The Moon moves 0.5 deg/h against the Sun: the published minute is worth 0.008 deg.
    EXPECT_NEAR(ddeg(ecliptic_longitude(c.t, moon) - ecliptic_longitude(c.t, sun),
                     c.elongation),
                0.0, 0.03)
        << c.t;
  }
  double sun[3], moon[3];
  sun_moon(ds50(2020, 4, 7, 18, 8), sun, moon);
  EXPECT_NEAR(norm(moon), 356907.0, 10.0);
  record("perigee_distance_err_km", norm(moon) - 356907.0);
}

}  // namespace
