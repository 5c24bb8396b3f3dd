// Geodetic coordinates on the WGS-72 ellipsoid: closed-form points, ERFA's eraGc2gde with
// the WGS-72 constants, round trips, and the TEME forms at a count (GMST from eraGmst82).
#include <gtest/gtest.h>

#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"
#include "support.h"

namespace {
using namespace astrotest;

// Polar radius b = a(1 - f), used as the z of the pole cases so that their height comes out
// exactly zero.
const double kB = kRe * (1.0 - kF);  // polar radius
// e^2 = f(2 - f), which equals 1 - (b/a)^2; the prime-vertical formula below depends on it.
const double kE2 = kF * (2.0 - kF);  // first eccentricity squared

// Points whose geodetic coordinates follow from the ellipsoid by hand.
TEST(Geodesy, ClosedFormPoints) {
  // Each case pairs an EFG position in km with the expected latitude and longitude in degrees and
  // the height in km.
  struct Case {
    const char* name;
    double efg[3];
    double llh[3];
  } cases[] = {
      {"equator, Greenwich", {kRe, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"equator, 90 E, 10 km up", {0.0, kRe + 10.0, 0.0}, {0.0, 90.0, 10.0}},
      {"equator, 90 W", {0.0, -kRe, 0.0}, {0.0, -90.0, 0.0}},
      {"antimeridian is +180", {-kRe - 1.0, -0.0, 0.0}, {0.0, 180.0, 1.0}},
      {"north pole", {0.0, 0.0, kB}, {90.0, 0.0, 0.0}},
      {"below the south pole", {0.0, 0.0, -kB + 5.0}, {-90.0, 0.0, -5.0}},
      {"geostationary", {0.0, -42164.0, 0.0}, {0.0, -90.0, 42164.0 - kRe}},
  };
  // The antimeridian case passes y = -0.0 and still expects longitude +180, so the sign of a zero
  // y must not flip the result to -180.
  for (const Case& c : cases) {
    double llh[3];
    EFGPosToLLH(c.efg, llh);
    EXPECT_NEAR(llh[0], c.llh[0], 1.0e-10) << c.name;
    EXPECT_NEAR(llh[1], c.llh[1], 1.0e-10) << c.name;
    EXPECT_NEAR(llh[2], c.llh[2], 1.0e-9) << c.name;
  }
}

// Geodetic -> EFG from the prime-vertical radius N = a / sqrt(1 - e^2 sin^2 lat).
TEST(Geodesy, LlhToEfgMatchesThePrimeVerticalFormula) {
  const double llh_cases[][3] = {
      {45.0, 30.0, 0.5}, {-33.9, 151.2, 0.05}, {89.9, -120.0, 400.0}, {-10.0, -170.0, -2.0}};
  for (const auto& llh : llh_cases) {
    const double phi = llh[0] * kDeg, lam = llh[1] * kDeg, h = llh[2];
    // Prime-vertical radius: at latitude 0 it equals kRe, and it grows toward the poles as the
    // sine term approaches e^2.
    const double n = kRe / std::sqrt(1.0 - kE2 * std::sin(phi) * std::sin(phi));
    // z uses N(1 - e^2) instead of N, because the ellipsoid is flattened along the axis.
    const double expect[3] = {(n + h) * std::cos(phi) * std::cos(lam),
                              (n + h) * std::cos(phi) * std::sin(lam),
                              (n * (1.0 - kE2) + h) * std::sin(phi)};
    double efg[3];
    LLHToEFGPos(llh, efg);
    EXPECT_LT(dist(efg, expect), 1.0e-9) << llh[0] << " " << llh[1];
  }
}

TEST(Geodesy, AgreesWithErfaAndRoundTrips) {
  const double efg_cases[][3] = {
      {-1033.4793830, 7901.2952754, 6380.3565958}, {6378.0, 1.0, -0.5},
      {1000.0, -2000.0, -6000.0},                 {-30000.0, -25000.0, 12000.0},
      {1.0e-3, 2.0e-3, 50.0},                     {3000.0, 0.0, 2000.0},
      {0.0, 0.0, -42000.0},                       {-5000.0, 4000.0, 0.0},
  };
  for (const auto& p : efg_cases) {
    double xyz[3] = {p[0], p[1], p[2]}, elong = 0.0, phi = 0.0, h = 0.0;
    // eraGc2gde returns 0 on success and gives the longitude, latitude and height in radians and
    // km.
    ASSERT_EQ(eraGc2gde(kRe, kF, xyz, &elong, &phi, &h), 0);
    double llh[3];
    EFGPosToLLH(p, llh);
    // eraGc2gde itself is good to ~1 mm (about 1e-8 deg) far from the surface.
    EXPECT_NEAR(llh[0], phi / kDeg, 1.0e-8);
    // The longitude has no iteration in either routine, so it is held to a much tighter tolerance
    // than the latitude.
    EXPECT_NEAR(llh[1], elong / kDeg, 1.0e-12);
    EXPECT_NEAR(llh[2], h, 2.0e-6);
    double back[3];
    LLHToEFGPos(llh, back);
    // The round trip is held to 1e-10 km, which is far tighter than the agreement with ERFA, so
    // the engine's two directions must be exact inverses of each other.
    EXPECT_LT(dist(back, p), 1.0e-10) << p[0] << " " << p[1] << " " << p[2];
  }
}

// TEME at a count: the EFG point turned back by the Greenwich angle of eraGmst82 at UT1.
TEST(Geodesy, TemeFormsUseTheGreenwichAngleOfTheCount) {
  TimeConstantsFile tcon("2021-03-01 37.0 -0.18 0.06 0.39\n2021-03-31 37.0 -0.19 0.07 0.38\n");
  ASSERT_TRUE(tcon.ok()) << tcon.error();
  struct Case {
    double t;
    double llh[3];
  } cases[] = {
      {ds50(2021, 3, 20, 9, 37, 5.0), {0.0, 0.0, 0.0}},
      {ds50(2021, 3, 10, 21), {0.0, -75.0, 2.0}},
      {ds50(2021, 3, 1, 0, 0, 0.5), {38.8, -104.5, 1.9}},
      {ds50(2021, 3, 30, 12), {-75.0, 166.7, 0.1}},
  };
  for (const Case& c : cases) {
    // UT1 by hand: UT1-UTC is interpolated linearly from -0.18 s on 1 March to -0.19 s on 31
    // March. For example, on 10 March at 21h, 9.875 days have elapsed, which gives -0.18 - 0.01 *
    // 9.875 / 30 ≈ -0.18329 s.
    const double ut1 = c.t + (-0.18 - 0.01 * (c.t - ds50(2021, 3, 1)) / 30.0) / kSecPerDay;
    const double theta = eraGmst82(kDs50Jd, ut1);
    double efg[3];
    LLHToEFGPos(c.llh, efg);
    const double ct = std::cos(theta), st = std::sin(theta);
    // A rotation by +theta about z takes the EFG point into TEME.
    const double expect[3] = {ct * efg[0] - st * efg[1], st * efg[0] + ct * efg[1], efg[2]};
    double xyz[3];
    LLHToXYZTime(c.t, c.llh, xyz);
    EXPECT_LT(dist(xyz, expect), 1.0e-7) << c.t;

    double llh[3], llh_angle[3];
    XYZToLLHTime(c.t, xyz, llh);
    // XYZToLLH takes the Greenwich angle directly instead of a time.
    XYZToLLH(theta, xyz, llh_angle);
    // Latitude and longitude are compared through ddeg so that a longitude near ±180 does not fail
    // on wrap-around.
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(ddeg(llh[k], c.llh[k]), 0.0, 1.0e-9) << c.t;
      EXPECT_NEAR(ddeg(llh_angle[k], c.llh[k]), 0.0, 1.0e-9) << c.t;
    }
    EXPECT_NEAR(llh[2], c.llh[2], 1.0e-7);
    EXPECT_NEAR(llh_angle[2], c.llh[2], 1.0e-7);
  }
}

TEST(Geodesy, ZeroVectorIsRefused) {
  const double zero[3] = {0.0, 0.0, 0.0};
  double llh[3] = {1.0, 2.0, 3.0};
  clear_error();
  EFGPosToLLH(zero, llh);
  EXPECT_EQ(llh[0], 0.0);
  EXPECT_EQ(llh[1], 0.0);
  EXPECT_EQ(llh[2], 0.0);
  EXPECT_NE(last_error().find("EFGPosToLLH"), std::string::npos) << last_error();

  // The outputs are reset to nonzero values so that the expected zeros show that the call wrote
  // them.
  llh[0] = llh[1] = llh[2] = 1.0;
  clear_error();
  XYZToLLH(1.0, zero, llh);
  EXPECT_EQ(llh[0], 0.0);
  EXPECT_EQ(llh[2], 0.0);
  EXPECT_NE(last_error().find("zero"), std::string::npos) << last_error();
}

}  // namespace
