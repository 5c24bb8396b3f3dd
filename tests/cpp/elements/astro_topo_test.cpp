// Topocentric, horizon and right-ascension wrappers: closed-form line-of-sight geometry
// (Vallado, Fundamentals of Astrodynamics and Applications, 4th ed., algorithm 27, SEZ
// frame), ERFA's IAU 1976/1980 precession-nutation (eraPnm80, eraEqeq94) for the equinox
// rotations, and ERFA's Sun (eraEpv00) and Moon (eraMoon98) for the body positions.
#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "saal/src/astro.h"
#include "saal/src/time.h"

namespace {

constexpr double kRad = 0.017453292519943295;
constexpr double kDeg = 57.29577951308232;
constexpr double kOmega = 7.292115146706979e-5;  // rad/s, rate of GMST (IAU 1982)
constexpr double kDs50Jd = 2433281.5;

using saal::astro::State;
using saal::astro::Vec3;

double wrap360(double x) { return x - 360.0 * std::floor(x / 360.0); }
double angle_diff(double a, double b) { return std::remainder(a - b, 360.0); }

struct Geometry {
  double lst, lat;
  Vec3 sensor;
  State sat;
};

// A sensor on a sphere of radius 6378 km (direction of its geodetic latitude: the zenith is
// then the radial direction) and satellites around it.
std::vector<Geometry> geometries() {
  std::vector<Geometry> out;
  const double lsts[] = {0.3, 2.0, 4.5};
  const double lats[] = {35.0, -60.0, 5.0};
  const State sats[] = {{7000.0, 1000.0, 2000.0, -1.0, 7.0, 0.5},
                        {-3000.0, 6000.0, -1500.0, 2.0, 1.0, -7.0},
                        {20000.0, -30000.0, 10000.0, 1.5, 1.0, 0.2}};
  for (int k = 0; k < 3; ++k) {
    double t = lsts[k], p = lats[k] * kRad;
    Vec3 s{6378.0 * std::cos(p) * std::cos(t), 6378.0 * std::cos(p) * std::sin(t), 6378.0 * std::sin(p)};
    out.push_back({t, lats[k], s, sats[k]});
  }
  return out;
}

TEST(TemeToTopo, MatchesLineOfSightGeometry) {
  for (const auto& g : geometries()) {
    auto topo = saal::astro::teme_to_topo(g.lst, g.lat, g.sensor, g.sat);
    ASSERT_TRUE(topo.ok()) << topo.error();
    const auto& o = *topo;
    double rho[3] = {g.sat[0] - g.sensor[0], g.sat[1] - g.sensor[1], g.sat[2] - g.sensor[2]};
    double range = std::sqrt(rho[0] * rho[0] + rho[1] * rho[1] + rho[2] * rho[2]);
    EXPECT_NEAR(o[4], range, 1e-8);
    EXPECT_NEAR(angle_diff(o[0], wrap360(std::atan2(rho[1], rho[0]) * kDeg)), 0.0, 1e-9);
    EXPECT_NEAR(o[1], std::asin(rho[2] / range) * kDeg, 1e-9);
    // SEZ components
    double st = std::sin(g.lst), ct = std::cos(g.lst), sp = std::sin(g.lat * kRad), cp = std::cos(g.lat * kRad);
    double s = sp * ct * rho[0] + sp * st * rho[1] - cp * rho[2];
    double e = -st * rho[0] + ct * rho[1];
    double z = cp * ct * rho[0] + cp * st * rho[1] + sp * rho[2];
    EXPECT_NEAR(angle_diff(o[2], wrap360(std::atan2(e, -s) * kDeg)), 0.0, 1e-9);
    EXPECT_NEAR(o[3], std::asin(z / range) * kDeg, 1e-9);
    // range rate: the sensor moves with the Earth (omega x sensor)
    double vs[3] = {-kOmega * g.sensor[1], kOmega * g.sensor[0], 0.0};
    double rr = 0.0;
    for (int k = 0; k < 3; ++k) rr += rho[k] * (g.sat[3 + k] - vs[k]);
    EXPECT_NEAR(o[9], rr / range, 1e-9);
  }
}

TEST(TemeToTopo, AllZeroOutputIsTheLastErrorMessage) {
  // a satellite at the sensor has no line of sight
  Vec3 sensor{6378.0, 0.0, 0.0};
  auto topo = saal::astro::teme_to_topo(0.0, 0.0, sensor, {6378.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  ASSERT_FALSE(topo.ok());
  EXPECT_FALSE(topo.error().empty());
}

TEST(HorizonToTeme, InvertsTemeToTopo) {
  for (const auto& g : geometries()) {
    auto topo = saal::astro::teme_to_topo(g.lst, g.lat, g.sensor, g.sat);
    ASSERT_TRUE(topo.ok());
    const auto& o = *topo;
    saal::astro::HorizonArray rae{o[4], o[2], o[3], o[9], o[7], o[8]};
    auto back = saal::astro::horizon_to_teme(g.lst, g.lat, g.sensor, rae);
    ASSERT_TRUE(back.ok()) << back.error();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR((*back)[k], g.sat[k], 1e-7);
    for (int k = 3; k < 6; ++k) EXPECT_NEAR((*back)[k], g.sat[k], 1e-9);
  }
}

TEST(HorizonToTeme, AllZeroOutputIsTheLastErrorMessage) {
  auto out = saal::astro::horizon_to_teme(0.5, 10.0, {6378.0, 0.0, 0.0}, {-5.0, 10.0, 20.0, 0.0, 0.0, 0.0});
  ASSERT_FALSE(out.ok());
  EXPECT_FALSE(out.error().empty());
}

// J2000 mean direction -> TEME of date: eraPnm80 (precession-nutation to true of date at TT),
// then the equation of the equinoxes takes true right ascension to the mean-equinox (TEME) one.
std::pair<double, double> erfa_j2000_to_teme(double ds50_utc, double ra, double dec) {
  double tt = saal::time::utc_to_tt(ds50_utc);
  double m[3][3], u[3], w[3];
  eraPnm80(kDs50Jd, tt, m);
  eraS2c(ra * kRad, dec * kRad, u);
  eraRxp(m, u, w);
  double a = 0, d = 0;
  eraC2s(w, &a, &d);
  return {wrap360(a * kDeg - eraEqeq94(kDs50Jd, tt) * kDeg), d * kDeg};
}

TEST(RaDecEquinox, J2000ToDateMatchesErfaAndReturns) {
  struct Case {
    double ds50, ra, dec;
  } cases[] = {{19000.25, 10.0, 20.0}, {27000.5, 250.0, -45.0}, {10000.0, 359.9, 89.0}, {25567.0, 180.0, 0.0}};
  for (const auto& c : cases) {
    auto [ra, dec] = saal::astro::topo_meme_to_teme(2, c.ds50, c.ra, c.dec);
    auto [want_ra, want_dec] = erfa_j2000_to_teme(c.ds50, c.ra, c.dec);
    EXPECT_NEAR(angle_diff(ra, want_ra) * std::cos(dec * kRad), 0.0, 0.01 / 3600.0) << c.ds50;
    EXPECT_NEAR(dec, want_dec, 0.01 / 3600.0);
    auto [ra0, dec0] = saal::astro::topo_teme_to_meme(2, c.ds50, ra, dec);
    EXPECT_NEAR(angle_diff(ra0, c.ra) * std::cos(c.dec * kRad), 0.0, 1e-9);
    EXPECT_NEAR(dec0, c.dec, 1e-9);
  }
}

TEST(RaDecEquinox, OfDateCodeIsTheIdentity) {
  auto [ra, dec] = saal::astro::topo_meme_to_teme(0, 20000.0, 123.25, -12.5);
  EXPECT_NEAR(ra, 123.25, 1e-12);
  EXPECT_NEAR(dec, -12.5, 1e-12);
}

TEST(RaDecToAzEl, ReadsLatitudeAndLongitudeOnly) {
  double ds50 = 20000.3;
  std::array<double, 2> two{40.0, -105.0};
  std::array<double, 3> three{40.0, -105.0, 1.6};
  auto a = saal::astro::time_ra_dec_to_az_el(ds50, two, 100.0, 30.0);
  auto b = saal::astro::time_ra_dec_to_az_el(ds50, three, 100.0, 30.0);
  EXPECT_EQ(a, b);
  std::array<double, 1> one{40.0};
  EXPECT_THROW(saal::astro::time_ra_dec_to_az_el(ds50, one, 100.0, 30.0), std::out_of_range);

  // The same direction through the horizon frame of a sensor at that site: elevation from
  // the SEZ z component, azimuth from north through east.
  double lst = eraGmst82(kDs50Jd, ds50) + two[1] * kRad;
  double u[3];
  eraS2c(100.0 * kRad, 30.0 * kRad, u);
  double st = std::sin(lst), ct = std::cos(lst), sp = std::sin(40.0 * kRad), cp = std::cos(40.0 * kRad);
  double s = sp * ct * u[0] + sp * st * u[1] - cp * u[2];
  double e = -st * u[0] + ct * u[1];
  double z = cp * ct * u[0] + cp * st * u[1] + sp * u[2];
  EXPECT_NEAR(angle_diff(a.first, std::atan2(e, -s) * kDeg), 0.0, 1e-8);
  EXPECT_NEAR(a.second, std::asin(z) * kDeg, 1e-8);
}

TEST(SunAndMoon, PositionsSitInTheirSlotsAndPointRight) {
  const double ds50s[] = {19000.5, 22000.0, 26000.75};
  for (double ds50 : ds50s) {
    auto sm = saal::astro::get_jpl_sun_and_moon_position(ds50);
    double tt = saal::time::utc_to_tt(ds50);
    // geocentric Sun in J2000 mean axes (ICRS ~ J2000 within 0.02"), then into TEME
    double pvh[2][3], pvb[2][3], moon[2][3];
    eraEpv00(kDs50Jd, tt, pvh, pvb);
    eraMoon98(kDs50Jd, tt, moon);
    double m[3][3];
    eraPnm80(kDs50Jd, tt, m);
    double eq = eraEqeq94(kDs50Jd, tt);
    auto to_teme = [&](double in[3], double out[3]) {
      double tod[3];
      eraRxp(m, in, tod);
      out[0] = std::cos(eq) * tod[0] + std::sin(eq) * tod[1];
      out[1] = -std::sin(eq) * tod[0] + std::cos(eq) * tod[1];
      out[2] = tod[2];
    };
    double sun_j2k[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]}, sun[3], mn[3];
    to_teme(sun_j2k, sun);
    to_teme(moon[0], mn);
    double ours_sun[3] = {sm[0], sm[1], sm[2]}, ours_moon[3] = {sm[3], sm[4], sm[5]};
    double au = 149597870.7;
    EXPECT_NEAR(eraPm(ours_sun) / (eraPm(sun) * au), 1.0, 1e-4);
    EXPECT_NEAR(eraPm(ours_moon) / (eraPm(mn) * au), 1.0, 2e-3);
    EXPECT_LT(eraSepp(ours_sun, sun) * kDeg, 0.01);  // within 36"
    EXPECT_LT(eraSepp(ours_moon, mn) * kDeg, 0.05);
  }
}

}  // namespace
