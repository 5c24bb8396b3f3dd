// Topocentric quantities of an observer fixed on the rotating Earth: directions of known
// geometry, azimuth/elevation against ERFA's eraHd2ae, every rate against finite differences
// of positions along the real motion of satellite and observer, RAEToECI as the inverse, and
// the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "saalengine/astrofunc.h"
#include "support.h"

namespace {
using namespace astrotest;

// Directions whose RA/Dec and Az/El follow from the definitions: at local sidereal angle
// theta and geodetic latitude lat, up = (cos lat cos theta, cos lat sin theta, sin lat),
// north = (-sin lat cos theta, -sin lat sin theta, cos lat), east = (-sin theta, cos theta, 0).
TEST(Topocentric, KnownDirections) {
  const double c45 = std::sqrt(0.5), c30 = std::sqrt(0.75);
  struct Case {
    const char* name;
    double theta_deg, lat;
    double dir[3];  // unit vector from the sensor, TEME
    double ra, dec, az, el;
  } cases[] = {
      {"zenith at the equator", 0.0, 0.0, {1.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 90.0},
      {"north horizon", 0.0, 0.0, {0.0, 0.0, 1.0}, 0.0, 90.0, 0.0, 0.0},
      {"east horizon", 0.0, 0.0, {0.0, 1.0, 0.0}, 90.0, 0.0, 90.0, 0.0},
      {"south horizon", 0.0, 0.0, {0.0, 0.0, -1.0}, 0.0, -90.0, 180.0, 0.0},
      {"west horizon", 0.0, 0.0, {0.0, -1.0, 0.0}, 270.0, 0.0, 270.0, 0.0},
      {"north at 30 deg elevation", 0.0, 0.0, {0.5, 0.0, c30}, 0.0, 60.0, 0.0, 30.0},
      {"az 45 el 45", 0.0, 0.0, {c45, 0.5, 0.5}, 35.264389682754654, 30.0, 45.0, 45.0},
      {"zenith at 45 N, theta 90", 90.0, 45.0, {0.0, c45, c45}, 90.0, 45.0, 0.0, 90.0},
      {"north horizon at 45 N", 90.0, 45.0, {0.0, -c45, c45}, 270.0, 45.0, 0.0, 0.0},
      {"east horizon at 45 N", 90.0, 45.0, {-1.0, 0.0, 0.0}, 180.0, 0.0, 90.0, 0.0},
      {"nadir at 30 S, theta 200", 200.0, -30.0,
       {-c30 * std::cos(200.0 * kDeg), -c30 * std::sin(200.0 * kDeg), 0.5}, 20.0, 30.0, 0.0,
       -90.0},
  };
  const double sen[3] = {1200.0, -3400.0, 5100.0};
  const double vel[3] = {0.0, 0.0, 0.0};
  for (const Case& c : cases) {
    const double d = 1500.0;
    const double sat[3] = {sen[0] + d * c.dir[0], sen[1] + d * c.dir[1], sen[2] + d * c.dir[2]};
    double topo[10];
    ECIToTopoComps(c.theta_deg * kDeg, c.lat, sen, sat, vel, topo);
    EXPECT_NEAR(topo[4], d, 1.0e-9) << c.name;
    EXPECT_NEAR(topo[3], c.el, 1.0e-9) << c.name;
    if (std::fabs(c.el) < 89.0) {
      EXPECT_NEAR(ddeg(topo[2], c.az), 0.0, 1.0e-9) << c.name;
    }
    EXPECT_NEAR(topo[1], c.dec, 1.0e-9) << c.name;
    if (std::fabs(c.dec) < 89.0) {
      EXPECT_NEAR(ddeg(topo[0], c.ra), 0.0, 1.0e-9) << c.name;
    }
    EXPECT_GE(topo[0], 0.0);
    EXPECT_LT(topo[0], 360.0);
    EXPECT_GE(topo[2], 0.0);
    EXPECT_LT(topo[2], 360.0);
  }
}

// A sensor on the rotating Earth and a satellite moving on a straight line through its
// position at t = 0 with its velocity there (the rates depend on nothing else).
struct Scenario {
  const char* name;
  double lat, lon, height;  // sensor geodetic (deg, deg, km)
  double gmst0_deg;         // Greenwich angle at t = 0
  double sat_r[3], sat_v[3];

  void sensor_at(double t, double* theta, double sen[3]) const {
    double efg[3];
    EXPECT_EQ(eraGd2gce(kRe, kF, lon * kDeg, lat * kDeg, height, efg), 0);
    const double g = gmst0_deg * kDeg + kOmega * t;
    sen[0] = std::cos(g) * efg[0] - std::sin(g) * efg[1];
    sen[1] = std::sin(g) * efg[0] + std::cos(g) * efg[1];
    sen[2] = efg[2];
    *theta = g + lon * kDeg;
  }
  void topo_at(double t, double topo[10]) const {
    double theta, sen[3];
    sensor_at(t, &theta, sen);
    const double r[3] = {sat_r[0] + sat_v[0] * t, sat_r[1] + sat_v[1] * t,
                         sat_r[2] + sat_v[2] * t};
    ECIToTopoComps(theta, lat, sen, r, sat_v, topo);
  }
};

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> s = {
      {"LEO rising", 38.8, -104.5, 1.9, 100.0, {-2000.0, -5000.0, 4500.0}, {6.5, -2.0, 3.0}},
      {"LEO high pass", 38.8, -104.5, 1.9, 100.0, {-1300.0, -4800.0, 4500.0}, {5.0, -4.0, 3.8}},
      {"GEO from the south", -33.9, 151.2, 0.05, 250.0, {-40000.0, 13000.0, 100.0},
       {-0.95, -2.9, 0.01}},
      {"Molniya near apogee", 65.0, 20.0, 0.3, 10.0, {-10000.0, 15000.0, 40000.0},
       {-1.0, -0.5, 0.4}},
      {"equatorial sensor", 0.0, 0.0, 0.0, 0.0, {7000.0, 500.0, 300.0}, {0.1, 7.5, 0.5}},
  };
  return s;
}

// Every rate is the time derivative of the corresponding quantity (fourth-order central
// differences of the topocentric outputs at neighbouring times).
TEST(Topocentric, RatesAreDerivativesOfTheAngles) {
  const double h = 0.25;  // s
  const char* names[5] = {"RA", "Dec", "Az", "El", "range"};
  for (const Scenario& s : scenarios()) {
    double t0[10], p1[10], m1[10], p2[10], m2[10];
    s.topo_at(0.0, t0), s.topo_at(h, p1), s.topo_at(-h, m1), s.topo_at(2 * h, p2),
        s.topo_at(-2 * h, m2);
    ASSERT_GT(t0[4], 0.0) << s.name;
    for (int k = 0; k < 5; ++k) {
      auto diff = [&](const double a[10], const double b[10]) {
        return (k == 0 || k == 2) ? ddeg(a[k], b[k]) : a[k] - b[k];
      };
      const double fd = (8.0 * diff(p1, m1) - diff(p2, m2)) / (12.0 * h);
      const double rate = t0[5 + k];
      EXPECT_NEAR(rate, fd, 1.0e-9 + 1.0e-7 * std::fabs(fd)) << s.name << " " << names[k];
    }
  }
}

// Azimuth and elevation of the line of sight are those of its RA/Dec at hour angle
// theta - RA for the latitude (ERFA eraHd2ae).
TEST(Topocentric, AzElAgreeWithErfaHourAngleConversion) {
  for (const Scenario& s : scenarios()) {
    double theta, sen[3], topo[10];
    s.sensor_at(0.0, &theta, sen);
    s.topo_at(0.0, topo);
    double az = 0.0, el = 0.0;
    eraHd2ae(theta - topo[0] * kDeg, topo[1] * kDeg, s.lat * kDeg, &az, &el);
    EXPECT_NEAR(ddeg(topo[2], az / kDeg), 0.0, 1.0e-10) << s.name;
    EXPECT_NEAR(topo[3], el / kDeg, 1.0e-10) << s.name;
  }
}

TEST(Topocentric, RaeToEciInvertsTopocentricComponents) {
  for (const Scenario& s : scenarios()) {
    double theta, sen[3], topo[10];
    s.sensor_at(0.0, &theta, sen);
    s.topo_at(0.0, topo);
    const double rae[6] = {topo[4], topo[2], topo[3], topo[9], topo[7], topo[8]};
    double r[3], v[3];
    RAEToECI(theta, s.lat, rae, sen, r, v);
    EXPECT_LT(dist(r, s.sat_r), 1.0e-8) << s.name;
    EXPECT_LT(dist(v, s.sat_v), 1.0e-11) << s.name;
  }
}

// A satellite on the sensor's own meridian, straight overhead at rest in the Earth frame
// (geostationary-like co-rotation): elevation 90, no range rate, no elevation rate.
TEST(Topocentric, OverheadCorotatingSatelliteHasNoRates) {
  const Scenario s{"overhead", 0.0, 75.0, 0.0, 33.0, {0, 0, 0}, {0, 0, 0}};
  double theta, sen[3];
  s.sensor_at(0.0, &theta, sen);
  const double k = 42164.0 / kRe;
  const double sat[3] = {k * sen[0], k * sen[1], k * sen[2]};
  const double vel[3] = {-kOmega * sat[1], kOmega * sat[0], 0.0};
  double topo[10];
  ECIToTopoComps(theta, 0.0, sen, sat, vel, topo);
  EXPECT_NEAR(topo[3], 90.0, 1.0e-9);
  EXPECT_NEAR(topo[4], 42164.0 - kRe, 1.0e-8);
  EXPECT_NEAR(topo[8], 0.0, 1.0e-12);
  EXPECT_NEAR(topo[9], 0.0, 1.0e-12);
  EXPECT_NEAR(topo[7], 0.0, 1.0e-12);
  // Seen from inertial space it keeps pace with the sidereal rotation: RA rate = omega.
  EXPECT_NEAR(topo[5], kOmega / kDeg, 1.0e-12);
}

TEST(Topocentric, ZeroRangeAndNegativeRangeAreRefused) {
  const double sen[3] = {6000.0, 1000.0, 500.0}, vel[3] = {1.0, 2.0, 3.0};
  double topo[10];
  for (double& x : topo) x = 7.0;
  clear_error();
  ECIToTopoComps(0.3, 10.0, sen, sen, vel, topo);
  for (double x : topo) EXPECT_EQ(x, 0.0);
  EXPECT_NE(last_error().find("ECIToTopoComps"), std::string::npos) << last_error();

  const double rae[6] = {-1.0, 10.0, 20.0, 0.0, 0.0, 0.0};
  double r[3] = {1, 1, 1}, v[3] = {1, 1, 1};
  clear_error();
  RAEToECI(0.3, 10.0, rae, sen, r, v);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r[k], 0.0);
    EXPECT_EQ(v[k], 0.0);
  }
  EXPECT_NE(last_error().find("range"), std::string::npos) << last_error();
}

}  // namespace
