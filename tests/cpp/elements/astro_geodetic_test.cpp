// Geodetic conversions of the library interface against ERFA on the WGS-72 ellipsoid
// (a = 6378.135 km, f = 1/298.26): eraGc2gde / eraGd2gce, with the Greenwich angle of
// eraGmst82 (UT1 = UTC: no time constants are loaded in this process).
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "saal/src/astro.h"

namespace {

constexpr double kA = 6378.135;
constexpr double kF = 1.0 / 298.26;
constexpr double kDs50Jd = 2433281.5;
constexpr double kRad = 0.017453292519943295;

using saal::astro::Vec3;

TEST(EfgToLla, MatchesErfaOnWgs72) {
  const Vec3 cases[] = {
      {6378.135, 0.0, 1e-6},         {0.0, -7000.0, 10.0},   {-4000.0, 3000.0, 4500.0},
      {1.0, 2.0, 6356.0},            {3.0, -1.0, -6400.0},   {42164.0, 1.0, -3.0},
      {-6000.0, -1e-7, 100.0},       {100.0, 200.0, 300.0},  {5094.18, 6127.64, 6380.34},
  };
  for (const Vec3& p : cases) {
    double xyz[3] = {p[0], p[1], p[2]};
    double elong = 0, phi = 0, h = 0;
    ASSERT_EQ(eraGc2gde(kA, kF, xyz, &elong, &phi, &h), 0);
    auto lla = saal::astro::efg_to_lla(p);
    ASSERT_TRUE(lla.ok()) << lla.error();
    // the two agree far below 1e-9 degree (0.1 mm on the ground)
    EXPECT_NEAR((*lla)[0], phi / kRad, 1e-9) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_NEAR(std::remainder((*lla)[1] - elong / kRad, 360.0), 0.0, 1e-9);
    EXPECT_GT((*lla)[1], -180.0);
    EXPECT_LE((*lla)[1], 180.0);
    EXPECT_NEAR((*lla)[2], h, 1e-7);
  }
}

TEST(EfgToLla, ZeroVectorIsRefusedWithAFixedText) {
  auto lla = saal::astro::efg_to_lla({0.0, 0.0, 0.0});
  ASSERT_FALSE(lla.ok());
  EXPECT_EQ(lla.error(), "Input EFG position is zero vector.");
  // -0.0 compares equal to 0.0
  EXPECT_FALSE(saal::astro::efg_to_lla({-0.0, 0.0, -0.0}).ok());
}

TEST(EfgToLla, TinyNonZeroVectorReachesTheLibrary) {
  // A point 1e-9 km above the centre lies on the polar axis, a polar radius below the pole.
  auto lla = saal::astro::efg_to_lla({0.0, 0.0, 1e-9});
  ASSERT_TRUE(lla.ok()) << lla.error();
  EXPECT_NEAR((*lla)[0], 90.0, 1e-9);
  EXPECT_NEAR((*lla)[2], -kA * (1.0 - kF), 1e-6);
}

TEST(EfgToLla, NanPassesTheZeroTest) {
  auto lla = saal::astro::efg_to_lla({std::nan(""), 0.0, 0.0});
  EXPECT_TRUE(lla.ok() || lla.error() != "Input EFG position is zero vector.");
}

TEST(EfgToLla, AnAllZeroResultCountsAsAFailure) {
  // The surface point on the equator at longitude 0 has latitude, longitude and height all
  // exactly 0: by the wrapper's rule that is the library's last error, whatever it holds.
  auto lla = saal::astro::efg_to_lla({6378.135, 0.0, 0.0});
  EXPECT_FALSE(lla.ok());
  EXPECT_NE(lla.error(), "Input EFG position is zero vector.");
}

// TEME position of a geodetic point: eraGd2gce, then the Earth-fixed vector turned by the
// Greenwich mean sidereal angle (IAU 1982).
Vec3 erfa_teme(double ds50, const Vec3& lla) {
  double efg[3];
  eraGd2gce(kA, kF, lla[1] * kRad, lla[0] * kRad, lla[2], efg);
  double g = eraGmst82(kDs50Jd, ds50);
  return {std::cos(g) * efg[0] - std::sin(g) * efg[1], std::sin(g) * efg[0] + std::cos(g) * efg[1], efg[2]};
}

TEST(GeodeticTeme, LlaToTemeMatchesErfaAndRoundTrips) {
  struct Case {
    double ds50;
    Vec3 lla;
  } cases[] = {
      {19819.327, {45.0, 7.5, 0.3}},       {9000.5, {-33.9, -70.6, 2.5}},
      {25000.0, {89.9, 179.0, 1000.0}},    {0.75, {0.0, -179.5, -0.5}},
      {27000.125, {-60.0, 100.0, 35786.0}},
  };
  for (const auto& c : cases) {
    Vec3 teme = saal::astro::lla_to_teme(c.ds50, c.lla);
    Vec3 want = erfa_teme(c.ds50, c.lla);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(teme[k], want[k], 1e-6) << c.ds50 << " axis " << k;

    auto back = saal::astro::time_teme_to_lla(c.ds50, teme);
    EXPECT_NEAR(back[0], c.lla[0], 1e-9);
    EXPECT_NEAR(std::remainder(back[1] - c.lla[1], 360.0), 0.0, 1e-9);
    EXPECT_NEAR(back[2], c.lla[2], 1e-7);

    auto with_angle = saal::astro::gst_teme_to_lla(eraGmst82(kDs50Jd, c.ds50), teme);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(with_angle[k], back[k], 1e-8);
  }
}

}  // namespace
