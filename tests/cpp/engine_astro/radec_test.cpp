// Right ascension and declination between equinoxes and to azimuth/elevation: J2000 <-> TEME
// of date against the published example (Vallado et al., AIAA 2006-6753), mean of year
// against ERFA's eraPrec76 (IAU 1976 angles between two arbitrary epochs), B1950 against
// astropy's FK4 -> FK5 transformation, RaDecToAzElTime against eraHd2ae.
#include <gtest/gtest.h>

#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"
#include "support.h"

namespace {
using namespace astrotest;

void radec_of(const double v[3], double* ra, double* dec) {
  double w[3] = {v[0], v[1], v[2]}, a = 0.0, d = 0.0;
  eraC2s(w, &a, &d);
  *ra = eraAnp(a) / kDeg;
  *dec = d / kDeg;
}

// Angle between two directions given as RA/Dec (deg), in degrees.
double separation(double ra1, double dec1, double ra2, double dec2) {
  return eraSeps(ra1 * kDeg, dec1 * kDeg, ra2 * kDeg, dec2 * kDeg) / kDeg;
}

// The geocentric directions of the published TEME and J2000 positions.
TEST(RaDec, J2000ToDateMatchesThePublishedExample) {
  const double t = ds50(2004, 4, 6, 7, 51, 28.386009);
  const double teme[3] = {5094.18016210, 6127.64465950, 6380.34453270};
  const double j2000[3] = {5102.5096, 6123.01152, 6378.1363};
  double ra_t, dec_t, ra_j, dec_j;
  radec_of(teme, &ra_t, &dec_t);
  radec_of(j2000, &ra_j, &dec_j);
  const double tol = 1.0e-7;  // deg; the J2000 figures carry 0.1 m in 10,000 km

  double ra, dec;
  RotRADec_EqnxToDate(106, 2, t, ra_j, dec_j, &ra, &dec);
  EXPECT_LT(separation(ra, dec, ra_t, dec_t), tol);
  RotRADec_DateToEqnx(106, 2, t, ra_t, dec_t, &ra, &dec);
  EXPECT_LT(separation(ra, dec, ra_j, dec_j), tol);
  record("j2000_to_date_sep_deg", separation(ra, dec, ra_j, dec_j));

  // Epoch to epoch: the same epoch gives the direction back; decades apart it equals going
  // through J2000 with the two codes above.
  RotRADecl(106, 2, t, ra_t, dec_t, t, &ra, &dec);
  EXPECT_LT(separation(ra, dec, ra_t, dec_t), 1e-12);
  double ra_later, dec_later;
  RotRADec_EqnxToDate(106, 2, t + 9000.0, ra_j, dec_j, &ra_later, &dec_later);
  RotRADecl(106, 2, t, ra_t, dec_t, t + 9000.0, &ra, &dec);
  EXPECT_LT(separation(ra, dec, ra_later, dec_later), 1e-9);
  EXPECT_GT(separation(ra, dec, ra_t, dec_t), 0.1);  // precession over ~25 years
}

// Mean of 1 January 00:00 of the year: precessed to J2000 with ERFA's eraPrec76 angles
// (zeta, z, theta between the two epochs directly), it must land where the J2000 code does.
TEST(RaDec, MeanOfYearIsPrecessionFromTheStartOfTheYear) {
  struct Case {
    int year, month, day;
    double ra, dec;
  } cases[] = {{2004, 4, 6, 10.0, 20.0}, {1995, 7, 1, 250.0, -60.0},
               {2021, 11, 30, 123.4, 85.0}, {2030, 12, 31, 359.9, -1.0}};
  for (const Case& c : cases) {
    const double t = ds50(c.year, c.month, c.day, 12);
    // TT of 1 January 00:00 UTC: TAI-UTC from the engine's table, + 32.184 s.
    const double t0_tt = UTCToET(ds50(c.year, 1, 1));
    double zeta, z, theta;
    eraPrec76(kDs50Jd, t0_tt, 2451545.0, 0.0, &zeta, &z, &theta);
    double p[3][3];
    eraIr(p);
    eraRz(-zeta, p);
    eraRy(theta, p);
    eraRz(-z, p);
    double u[3], w[3];
    eraS2c(c.ra * kDeg, c.dec * kDeg, u);
    eraRxp(p, u, w);
    double ra_j, dec_j;
    radec_of(w, &ra_j, &dec_j);

    double ra1, dec1, ra2, dec2;
    RotRADec_EqnxToDate(106, 1, t, c.ra, c.dec, &ra1, &dec1);
    RotRADec_EqnxToDate(106, 2, t, ra_j, dec_j, &ra2, &dec2);
    EXPECT_LT(separation(ra1, dec1, ra2, dec2), 1.0e-9) << c.year;
    // Precession over months moves a star by arcminutes at most; the year code is no identity.
    EXPECT_GT(separation(ra1, dec1, c.ra, c.dec), 1.0e-4) << c.year;
  }
}

// B1950 (FK4) -> J2000 (FK5) from astropy 5.2 (FK4(equinox=B1950, obstime=date) ->
// FK5(equinox=J2000)), then J2000 -> of date.
TEST(RaDec, B1950MatchesAstropyFk4ToFk5) {
  struct Case {
    double t;
    double ra1950, dec1950, ra2000, dec2000;
  } cases[] = {
      {ds50(2004, 4, 6, 7, 51, 28.0), 10.0, 20.0, 10.659007539207941, 20.273803999726937},
      {ds50(1995, 7, 1), 250.0, -60.0, 251.0963146622327, -60.092733303056846},
      {ds50(2021, 11, 30, 12), 123.4, 85.0, 126.60460223455732, 84.84035138290325},
  };
  for (const Case& c : cases) {
    double ra, dec, ra_expect, dec_expect;
    RotRADec_EqnxToDate(106, 3, c.t, c.ra1950, c.dec1950, &ra, &dec);
    RotRADec_EqnxToDate(106, 2, c.t, c.ra2000, c.dec2000, &ra_expect, &dec_expect);
    // astropy and the Standish-based FK4 -> FK5 agree to a few milliarcseconds.
    EXPECT_LT(separation(ra, dec, ra_expect, dec_expect), 0.01 / 3600.0) << c.t;
    record("b1950_vs_astropy_arcsec", separation(ra, dec, ra_expect, dec_expect) * 3600.0);
  }
}

TEST(RaDec, EachCodeRoundTripsAndOfDateIsIdentity) {
  const double t = ds50(2012, 8, 15, 3, 20);
  const double dirs[][2] = {{0.0, 0.0}, {359.99, 45.0}, {180.0, -89.0}, {75.3, 12.7}};
  for (int code = 0; code <= 3; ++code) {
    for (const auto& d : dirs) {
      double ra, dec, ra2, dec2;
      RotRADec_EqnxToDate(106, code, t, d[0], d[1], &ra, &dec);
      RotRADec_DateToEqnx(106, code, t, ra, dec, &ra2, &dec2);
      // eraFk54z undoes eraFk45z to ~20 microarcseconds (the E-terms are removed
      // approximately); the rotations are exact.
      EXPECT_LT(separation(ra2, dec2, d[0], d[1]), code == 3 ? 3.0e-8 : 1.0e-9) << code;
      EXPECT_GE(ra, 0.0);
      EXPECT_LT(ra, 360.0);
      if (code == 0) {
        EXPECT_EQ(ra, d[0]);
        EXPECT_EQ(dec, d[1]);
      }
    }
  }
}

TEST(RaDec, UnknownCodesLeaveTheDirectionAndSayWhy) {
  double ra = 0.0, dec = 0.0;
  clear_error();
  RotRADec_EqnxToDate(106, 7, 20000.0, 12.0, 34.0, &ra, &dec);
  EXPECT_EQ(ra, 12.0);
  EXPECT_EQ(dec, 34.0);
  EXPECT_NE(last_error().find("equinox code 7"), std::string::npos) << last_error();
  clear_error();
  RotRADecl(106, 3, 20000.0, 12.0, 34.0, 20000.0, &ra, &dec);
  EXPECT_EQ(ra, 12.0);
  EXPECT_NE(last_error().find("direction 3"), std::string::npos) << last_error();
}

// Of-date RA/Dec -> Az/El: hour angle = GMST(UT1) + east longitude - RA (eraGmst82, eraHd2ae).
TEST(RaDec, AzElAgreeWithErfa) {
  TimeConstantsFile tcon("2015-06-01 35.0 0.30 0.1 0.3\n2015-07-31 36.0 -0.45 0.1 0.3\n");
  ASSERT_TRUE(tcon.ok()) << tcon.error();
  struct Case {
    int day, hour;
    double lat, lon, ra, dec;
  } cases[] = {
      {1, 0, 38.8, -104.5, 10.0, 20.0},    {15, 6, -33.9, 151.2, 250.0, -60.0},
      {30, 12, 0.0, 0.0, 123.4, 85.0},     {20, 18, 89.0, 45.0, 300.0, -10.0},
      {10, 3, -70.0, -179.9, 0.5, -89.5},
  };
  for (const Case& c : cases) {
    const double t = ds50(2015, 6, c.day, c.hour);
    // UT1-UTC from the records: 0.30 s at the start, UT1-TAI linear over 60 days.
    const double f = (t - ds50(2015, 6, 1)) / 60.0;
    const double ut1_tai = (0.30 - 35.0) + f * ((-0.45 - 36.0) - (0.30 - 35.0));
    const double ut1 = t + (ut1_tai + 35.0) / kSecPerDay;
    const double lst = eraGmst82(kDs50Jd, ut1) + c.lon * kDeg;
    double az_e, el_e, az, el;
    eraHd2ae(lst - c.ra * kDeg, c.dec * kDeg, c.lat * kDeg, &az_e, &el_e);
    RaDecToAzElTime(t, c.lat, c.lon, c.ra, c.dec, &az, &el);
    EXPECT_NEAR(ddeg(az, az_e / kDeg), 0.0, 1.0e-9) << c.day;
    EXPECT_NEAR(el, el_e / kDeg, 1.0e-9) << c.day;
  }
}

}  // namespace
