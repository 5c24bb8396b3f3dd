// Keplerian and equinoctial elements: the published example 2-5 of Vallado (Fundamentals of
// Astrodynamics and Applications), closed-form two-body cases, the conventions of the
// singular cases, and round trips.
#include <gtest/gtest.h>

#include "saalengine/astrofunc.h"
#include "support.h"

namespace {
using namespace astrotest;

// Vallado example 2-5 (mu = 398600.4418 there): p = 11067.790 km, a = 36127.343 km,
// e = 0.832853, i = 87.870, node = 227.89, argp = 53.38, true anomaly 92.335 deg. With the
// WGS-72 mu (relative difference 9e-7) a is 0.18 km smaller and e 7e-7 smaller.
TEST(Keplerian, PublishedExample) {
  const double r[3] = {6524.834, 6862.875, 6448.296};
  const double v[3] = {4.901327, 5.533756, -1.976341};
  double kep[6];
  PosVelToKep(r, v, kep);
  EXPECT_NEAR(kep[0], 36127.343, 0.3);
  EXPECT_NEAR(kep[1], 0.832853, 2.0e-6);
  EXPECT_NEAR(kep[2], 87.870, 1.0e-3);
  EXPECT_NEAR(kep[4], 227.89, 1.0e-2);
  EXPECT_NEAR(kep[5], 53.38, 1.0e-2);
  // Mean anomaly of the published true anomaly.
  const double e = 0.832853, nu = 92.335 * kDeg;
  const double ea = 2.0 * std::atan(std::sqrt((1.0 - e) / (1.0 + e)) * std::tan(nu / 2.0));
  EXPECT_NEAR(kep[3], (ea - e * std::sin(ea)) / kDeg, 2.0e-3);
}

// Eccentric anomaly by bisection (the test's own solver of Kepler's equation).
double eccentric_anomaly(double m, double e) {
  double lo = 0.0, hi = 2.0 * kPi;
  m = std::fmod(m, 2.0 * kPi);
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    if (mid - e * std::sin(mid) < m) lo = mid; else hi = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(Keplerian, TwoBodyClosedForms) {
  struct Case {
    double kep[6];
  } cases[] = {
      {{7000.0, 0.0, 51.6, 10.0, 20.0, 30.0}},   {{26560.0, 0.01, 55.0, 200.0, 100.0, 270.0}},
      {{26600.0, 0.74, 63.4, 0.0, 300.0, 270.0}}, {{26600.0, 0.74, 63.4, 180.0, 300.0, 270.0}},
      {{42164.0, 0.3, 5.0, 77.0, 0.0, 0.0}},      {{8000.0, 0.95, 170.0, 300.0, 45.0, 135.0}},
  };
  for (const Case& c : cases) {
    const double a = c.kep[0], e = c.kep[1];
    double r[3], v[3];
    KepToPosVel(c.kep, r, v);
    const double ea = eccentric_anomaly(c.kep[3] * kDeg, e);
    const double rr = a * (1.0 - e * std::cos(ea));
    EXPECT_NEAR(norm(r), rr, 1.0e-9 * a) << a << " " << e;
    // Vis-viva and the angular momentum sqrt(mu p).
    EXPECT_NEAR(norm(v), std::sqrt(kMu * (2.0 / rr - 1.0 / a)), 1.0e-12) << a << " " << e;
    double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
    EXPECT_NEAR(norm(h), std::sqrt(kMu * a * (1.0 - e * e)), 1.0e-9 * norm(h));
    // The orbit normal: (sin i sin node, -sin i cos node, cos i).
    const double i = c.kep[2] * kDeg, node = c.kep[4] * kDeg;
    EXPECT_NEAR(h[0] / norm(h), std::sin(i) * std::sin(node), 1.0e-12);
    EXPECT_NEAR(h[1] / norm(h), -std::sin(i) * std::cos(node), 1.0e-12);
    EXPECT_NEAR(h[2] / norm(h), std::cos(i), 1.0e-12);
  }
  // A polar circular orbit at the ascending node, node 90: r along +y, v along +z.
  const double polar[6] = {7000.0, 0.0, 90.0, 0.0, 90.0, 0.0};
  double r[3], v[3];
  KepToPosVel(polar, r, v);
  const double expect_r[3] = {0.0, 7000.0, 0.0};
  const double expect_v[3] = {0.0, 0.0, std::sqrt(kMu / 7000.0)};
  EXPECT_LT(dist(r, expect_r), 1.0e-9);
  EXPECT_LT(dist(v, expect_v), 1.0e-12);
}

// Round trips elements -> state -> elements, and what the undefined angles become.
TEST(Keplerian, RoundTripsAndSingularConventions) {
  struct Case {
    const char* name;
    double in[6];
    double out[6];  // expected elements back
  } cases[] = {
      {"eccentric", {26600.0, 0.74, 63.4, 10.0, 300.0, 270.0}, {26600.0, 0.74, 63.4, 10.0, 300.0, 270.0}},
      {"retrograde", {7200.0, 0.002, 98.7, 359.0, 12.0, 80.0}, {7200.0, 0.002, 98.7, 359.0, 12.0, 80.0}},
      {"high retrograde", {9000.0, 0.3, 150.0, 181.0, 271.0, 1.0}, {9000.0, 0.3, 150.0, 181.0, 271.0, 1.0}},
      {"near-circular", {7000.0, 1.0e-6, 51.6, 100.0, 200.0, 45.0}, {7000.0, 1.0e-6, 51.6, 100.0, 200.0, 45.0}},
      {"near-equatorial", {42164.0, 0.0002, 1.0e-6, 30.0, 80.0, 250.0}, {42164.0, 0.0002, 1.0e-6, 30.0, 80.0, 250.0}},
      {"circular", {7000.0, 0.0, 51.6, 100.0, 200.0, 45.0}, {7000.0, 0.0, 51.6, 145.0, 200.0, 0.0}},
      {"equatorial", {42164.0, 0.1, 0.0, 30.0, 80.0, 250.0}, {42164.0, 0.1, 0.0, 30.0, 0.0, 330.0}},
      {"equatorial retrograde", {8000.0, 0.1, 180.0, 30.0, 80.0, 250.0}, {8000.0, 0.1, 180.0, 30.0, 0.0, 170.0}},
      {"circular equatorial", {42164.0, 0.0, 0.0, 30.0, 80.0, 250.0}, {42164.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      {"hyperbolic", {-20000.0, 1.5, 40.0, 25.0, 10.0, 20.0}, {-20000.0, 1.5, 40.0, 25.0, 10.0, 20.0}},
  };
  for (const Case& c : cases) {
    double r[3], v[3], kep[6], r2[3], v2[3];
    KepToPosVel(c.in, r, v);
    PosVelToKep(r, v, kep);
    EXPECT_NEAR(kep[0], c.out[0], 1.0e-9 * std::fabs(c.out[0])) << c.name;
    EXPECT_NEAR(kep[1], c.out[1], 1.0e-12) << c.name;
    EXPECT_NEAR(kep[2], c.out[2], 1.0e-9) << c.name;
    // Each angle where the elements define it; near a singularity only the sums that stay
    // defined: mean longitude, longitude of periapsis (e > 0), argument of latitude (i > 0).
    const bool exact_singular = c.in[1] == 0.0 || c.in[2] == 0.0 || c.in[2] == 180.0;
    const bool near_singular = c.in[1] < 1.0e-3 || c.in[2] < 1.0e-3;
    for (int k = 3; k < 6; ++k) {
      if (exact_singular || !near_singular) {
        EXPECT_NEAR(ddeg(kep[k], c.out[k]), 0.0, 1.0e-8) << c.name << " element " << k;
      }
      if (c.in[1] < 1.0) {
        EXPECT_GE(kep[k], 0.0) << c.name;
        EXPECT_LT(kep[k], 360.0) << c.name;
      }
    }
    const double sign = c.out[2] > 90.0 ? -1.0 : 1.0;  // node sense of a retrograde orbit
    EXPECT_NEAR(ddeg(kep[3] + kep[5] + sign * kep[4], c.out[3] + c.out[5] + sign * c.out[4]),
                0.0, 1.0e-8) << c.name;
    if (c.in[1] > 0.0) {
      EXPECT_NEAR(ddeg(kep[5] + sign * kep[4], c.out[5] + sign * c.out[4]), 0.0, 1.0e-6)
          << c.name;
    }
    if (c.in[2] > 0.0 && c.in[2] < 180.0) {
      EXPECT_NEAR(ddeg(kep[3] + kep[5], c.out[3] + c.out[5]), 0.0, 1.0e-6) << c.name;
    }
    KepToPosVel(kep, r2, v2);
    EXPECT_LT(dist(r2, r), 1.0e-12 * norm(r) * 100) << c.name;
    EXPECT_LT(dist(v2, v), 1.0e-12 * norm(v) * 100) << c.name;
  }
}

TEST(Keplerian, InvalidInputsAreRefused) {
  const double bad[][6] = {{7000.0, 1.0, 10, 0, 0, 0}, {-7000.0, 0.5, 10, 0, 0, 0},
                           {7000.0, 1.5, 10, 0, 0, 0}, {7000.0, -0.1, 10, 0, 0, 0}};
  for (const auto& k : bad) {
    double r[3] = {1, 1, 1}, v[3] = {1, 1, 1};
    clear_error();
    KepToPosVel(k, r, v);
    EXPECT_EQ(norm(r), 0.0);
    EXPECT_EQ(norm(v), 0.0);
    EXPECT_NE(last_error().find("KepToPosVel"), std::string::npos);
  }
  const double r[3] = {7000.0, 0.0, 0.0}, v[3] = {7.0, 0.0, 0.0};  // rectilinear
  double kep[6] = {1, 1, 1, 1, 1, 1};
  clear_error();
  PosVelToKep(r, v, kep);
  for (double x : kep) EXPECT_EQ(x, 0.0);
  EXPECT_NE(last_error().find("PosVelToKep"), std::string::npos);
}

TEST(Equinoctial, DefinitionByHand) {
  const double kep[6] = {7000.0, 0.1, 60.0, 50.0, 30.0, 40.0};
  double eq[6];
  KepToEqnx(kep, eq);
  const double t = std::tan(30.0 * kDeg);
  EXPECT_NEAR(eq[0], 0.1 * std::cos(70.0 * kDeg), 1.0e-15);
  EXPECT_NEAR(eq[1], 0.1 * std::sin(70.0 * kDeg), 1.0e-15);
  EXPECT_NEAR(eq[2], t * 0.5, 1.0e-15);
  EXPECT_NEAR(eq[3], t * std::sqrt(0.75), 1.0e-15);
  EXPECT_NEAR(eq[4], 120.0, 1.0e-12);
  EXPECT_NEAR(eq[5], std::sqrt(kMu / (7000.0 * 7000.0 * 7000.0)) * kSecPerDay / (2.0 * kPi),
              1.0e-13);
}

TEST(Equinoctial, ExactInversesAwayFromRetrogradeEquatorial) {
  const double cases[][6] = {
      {7000.0, 0.1, 60.0, 50.0, 30.0, 40.0},      {42164.0, 1.0e-7, 1.0e-7, 10.0, 20.0, 30.0},
      {26600.0, 0.74, 63.4, 359.9, 300.0, 270.0}, {7200.0, 0.002, 98.7, 0.0, 12.0, 80.0},
      {9000.0, 0.5, 179.9, 181.0, 271.0, 1.0},    {7000.0, 0.0, 0.0, 123.0, 0.0, 0.0},
  };
  for (const auto& k : cases) {
    double eq[6], kep[6], eq2[6];
    KepToEqnx(k, eq);
    EqnxToKep(eq, kep);
    KepToEqnx(kep, eq2);
    for (int j = 0; j < 6; ++j) {
      const double tol = 1.0e-12 * std::max(1.0, std::fabs(eq[j]));
      if (j == 4) {
        EXPECT_NEAR(ddeg(eq2[j], eq[j]), 0.0, 1.0e-10) << k[0];
      } else {
        EXPECT_NEAR(eq2[j], eq[j], tol) << k[0] << " component " << j;
      }
    }
    EXPECT_NEAR(kep[0], k[0], 1.0e-12 * k[0]);
    EXPECT_NEAR(kep[1], k[1], 1.0e-15);
    EXPECT_NEAR(kep[2], k[2], 1.0e-9);
    // The same orbit: equal states.
    double r1[3], v1[3], r2[3], v2[3];
    KepToPosVel(k, r1, v1);
    KepToPosVel(kep, r2, v2);
    EXPECT_LT(dist(r1, r2), 1.0e-9 * norm(r1)) << k[0];
    EXPECT_LT(dist(v1, v2), 1.0e-9 * norm(v1)) << k[0];
  }
}

}  // namespace
