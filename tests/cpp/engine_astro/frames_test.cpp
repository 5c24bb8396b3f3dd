// TEME <-> EFG <-> ECR and TEME <-> J2000 against the published example of Vallado,
// Crawford, Hujsak & Kelso, "Revisiting Spacetrack Report #3", AIAA 2006-6753 (also
// Vallado, Fundamentals of Astrodynamics and Applications, example 3-15), the Earth-rotation
// term of the velocity against finite differences of positions, and the inverses.
#include <gtest/gtest.h>

#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"
#include "support.h"

namespace {
using namespace astrotest;

// Epoch 2004-04-06 07:51:28.386009 UTC; dUT1 = -0.4399619 s, xp = -0.140682",
// yp = 0.333309", TAI-UTC = 32 s (the records hold the constants over the whole day).
const char kValladoConstants[] =
    "# date       TAI-UTC  UT1-UTC     xp         yp\n"
    "2004-04-06   32.0    -0.4399619  -0.140682   0.333309\n"
    "2004-04-07   32.0    -0.4399619  -0.140682   0.333309\n";

double vallado_epoch() { return ds50(2004, 4, 6, 7, 51, 28.386009); }

const double kTemeR[3] = {5094.18016210, 6127.64465950, 6380.34453270};
const double kTemeV[3] = {-4.746131487, 0.785818041, 5.531931288};
const double kItrfR[3] = {-1033.4793830, 7901.2952754, 6380.3565958};
const double kItrfV[3] = {-3.225636520, -2.872451450, 5.531924446};
const double kJ2000R[3] = {5102.5096, 6123.01152, 6378.1363};
const double kJ2000V[3] = {-4.7432196, 0.7905366, 5.53375619};

class ValladoExample : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tcon_.ok()) << tcon_.error(); }
  TimeConstantsFile tcon_{kValladoConstants};
};

TEST_F(ValladoExample, TemeToItrfAndBack) {
  const double t = vallado_epoch();
  double efg_r[3], efg_v[3], ecr_r[3], ecr_v[3];
  ECIToEFGTime(t, kTemeR, kTemeV, efg_r, efg_v);
  EFGToECRTime(t, efg_r, efg_v, ecr_r, ecr_v);
  EXPECT_LT(dist(ecr_r, kItrfR), 1.0e-5);
  EXPECT_LT(dist(ecr_v, kItrfV), 1.0e-6);
  record("teme_to_itrf_pos_err_km", dist(ecr_r, kItrfR));
  record("teme_to_itrf_vel_err_kms", dist(ecr_v, kItrfV));

  double back_efg_r[3], back_efg_v[3], teme_r[3], teme_v[3];
  ECRToEFGTime(t, kItrfR, kItrfV, back_efg_r, back_efg_v);
  EFGToECITime(t, back_efg_r, back_efg_v, teme_r, teme_v);
  EXPECT_LT(dist(teme_r, kTemeR), 1.0e-5);
  EXPECT_LT(dist(teme_v, kTemeV), 1.0e-6);
}

TEST_F(ValladoExample, TemeToJ2000AndBack) {
  const double tai = UTCToTAI(vallado_epoch());
  double r[3], v[3];
  ASSERT_EQ(RotDateToJ2K(0, 106, tai, kTemeR, kTemeV, r, v), 0);
  EXPECT_LT(dist(r, kJ2000R), 1.0e-3);
  EXPECT_LT(dist(v, kJ2000V), 1.0e-6);
  record("teme_to_j2000_pos_err_km", dist(r, kJ2000R));
  record("teme_to_j2000_vel_err_kms", dist(v, kJ2000V));

  ASSERT_EQ(RotJ2KToDate(0, 106, tai, kJ2000R, kJ2000V, r, v), 0);
  EXPECT_LT(dist(r, kTemeR), 1.0e-3);
  EXPECT_LT(dist(v, kTemeV), 1.0e-6);
}

TEST(EarthFixed, PolarMotionIsIdentityWithoutTimeConstants) {
  TConRemoveAll();
  const double r[3] = {-1033.4793830, 7901.2952754, 6380.3565958};
  const double v[3] = {-3.2, -2.8, 5.5};
  double ro[3], vo[3];
  EFGToECRTime(vallado_epoch(), r, v, ro, vo);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ro[k], r[k]);
    EXPECT_EQ(vo[k], v[k]);
  }
}

// A point moving on a straight line in TEME: its EFG velocity must be the time derivative of
// its EFG positions (fourth-order central differences, steps exact in the day count). The
// velocity uses the conventional rate omega, which the IAU 1982 GMST exceeds by 7.1e-12
// rad/s: that much times the distance from the axis is allowed.
TEST(EarthFixed, EfgVelocityIsTheDerivativeOfEfgPositions) {
  TConRemoveAll();
  struct Case {
    double t;  // UTC day count
    double r[3], v[3];
  } cases[] = {
      {ds50(2004, 4, 6, 7, 51, 28.386009), {5094.18, 6127.64, 6380.34}, {-4.746, 0.786, 5.532}},
      {ds50(2019, 12, 31, 23, 59, 0.0), {42164.0, 0.0, 0.0}, {0.0, 3.0747, 0.0}},
      {ds50(1985, 7, 1, 12), {-7000.0, 100.0, -50.0}, {0.01, -1.0, 7.4}},
  };
  const double h = std::ldexp(1.0, -14);  // days; t +- k h is exact for these counts
  for (const Case& c : cases) {
    auto efg_at = [&](int k, double out[3]) {
      const double tk = c.t + k * h;
      const double dt = (tk - c.t) * kSecPerDay;
      const double r[3] = {c.r[0] + c.v[0] * dt, c.r[1] + c.v[1] * dt, c.r[2] + c.v[2] * dt};
      double v[3];
      ECIToEFGTime(tk, r, c.v, out, v);
    };
    double p1[3], m1[3], p2[3], m2[3], r0[3], v0[3];
    efg_at(1, p1), efg_at(-1, m1), efg_at(2, p2), efg_at(-2, m2);
    ECIToEFGTime(c.t, c.r, c.v, r0, v0);
    const double hs = h * kSecPerDay;
    double fd[3];
    for (int k = 0; k < 3; ++k) fd[k] = (8.0 * (p1[k] - m1[k]) - (p2[k] - m2[k])) / (12.0 * hs);
    EXPECT_LT(dist(fd, v0), 1.0e-9 + 7.2e-12 * std::hypot(r0[0], r0[1])) << c.t;
    // And back: EFGToECITime restores the inertial velocity.
    double r1[3], v1[3];
    EFGToECITime(c.t, r0, v0, r1, v1);
    EXPECT_LT(dist(v1, c.v), 1.0e-12) << c.t;
  }
}

// The rotations are inverses of each other and keep lengths, over a range of dates; outputs
// may alias inputs.
TEST(Rotations, InversesAtManyDates) {
  TimeConstantsFile tcon(
      "1999-12-30 32.0  0.35  0.05  0.40\n"
      "2040-01-01 37.0 -0.20 -0.20  0.10\n");
  ASSERT_TRUE(tcon.ok()) << tcon.error();
  const double r0[3] = {-3000.0, 6000.0, 1500.0}, v0[3] = {-5.0, -2.0, 4.0};
  for (double t : {ds50(2000, 1, 1), ds50(2010, 6, 15, 6), ds50(2024, 2, 29, 18, 30),
                   ds50(2039, 12, 31, 23)}) {
    double r[3] = {r0[0], r0[1], r0[2]}, v[3] = {v0[0], v0[1], v0[2]};
    ECIToEFGTime(t, r, v, r, v);
    EFGToECRTime(t, r, v, r, v);
    EXPECT_NEAR(norm(r), norm(r0), 1.0e-9);
    ECRToEFGTime(t, r, v, r, v);
    EFGToECITime(t, r, v, r, v);
    EXPECT_LT(dist(r, r0), 1.0e-9) << t;
    EXPECT_LT(dist(v, v0), 1.0e-12) << t;

    const double tai = UTCToTAI(t);
    RotDateToJ2K(0, 106, tai, r, v, r, v);
    EXPECT_NEAR(norm(r), norm(r0), 1.0e-9);
    EXPECT_NEAR(norm(v), norm(v0), 1.0e-12);
    RotJ2KToDate(0, 106, tai, r, v, r, v);
    EXPECT_LT(dist(r, r0), 1.0e-9) << t;
    EXPECT_LT(dist(v, v0), 1.0e-12) << t;
  }
}

}  // namespace
