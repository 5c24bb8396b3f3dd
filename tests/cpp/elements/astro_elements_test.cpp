// Element and mean-motion wrappers: closed-form two-body relations with the WGS-72 constant
// mu = 398600.8 km^3/s^2, the equinoctial definitions of Broucke & Cefola (1972), and the
// mapping between the system's and the library's element order.
#include <gtest/gtest.h>

#include <cmath>

#include "saal/src/astro.h"
#include "src/elements/equinoctial_elements.h"
#include "src/elements/keplerian_elements.h"
#include "src/elements/keplerian_state.h"
#include "src/elements/cartesian_state.h"

namespace {

constexpr double kMu = 398600.8;
constexpr double kRevPerDay = 86400.0 / (2.0 * M_PI);
constexpr double kRad = 0.017453292519943295;

TEST(MeanMotion, SemiMajorAxisRelationIsKeplersThirdLaw) {
  for (double a : {6378.135, 6700.0, 7000.0, 26560.0, 42164.1696, 384400.0}) {
    double n = std::sqrt(kMu / (a * a * a)) * kRevPerDay;
    EXPECT_NEAR(saal::astro::sma_to_mean_motion(a) / n, 1.0, 1e-14) << a;
    EXPECT_NEAR(saal::astro::mean_motion_to_sma(n) / a, 1.0, 1e-14) << a;
  }
}

TEST(MeanMotion, KozaiAndBrouwerAreInversesAndDifferByTheJ2Term) {
  struct Case {
    double e, i, n;
  } cases[] = {{0.001, 51.6, 15.5}, {0.7, 63.4, 2.006}, {0.0001, 0.05, 1.0027}, {0.02, 150.0, 14.0}};
  for (const auto& c : cases) {
    double kozai = saal::astro::brouwer_to_kozai(c.e, c.i, c.n);
    EXPECT_NEAR(saal::astro::kozai_to_brouwer(c.e, c.i, kozai) / c.n, 1.0, 1e-12);
    // the two differ at the J2 level (1e-3 relative and below), never by nothing
    EXPECT_NE(kozai, c.n);
    EXPECT_LT(std::fabs(kozai / c.n - 1.0), 2e-3);
  }
}

TEST(Equinoctial, LibraryArrayFollowsBrouckeCefola) {
  // prograde cases: a_f + i a_g = e exp(i (argp + node)), psi + i chi = tan(i/2) exp(i node)
  orv::KeplerianElements cases[] = {
      {7000.0, 0.01, 51.6, 120.0, 80.0, 10.0},
      {26600.0, 0.74, 63.4, 250.0, 270.0, 355.0},
      {42164.0, 0.0003, 0.01, 75.0, 15.0, 30.0},
  };
  for (const auto& k : cases) {
    orv::EquinoctialElements q = k.to_equinoctial();
    double lp = (k.argument_of_perigee + k.raan) * kRad;
    double t = std::tan(k.inclination * kRad / 2.0);
    EXPECT_NEAR(q.a_f, k.eccentricity * std::cos(lp), 1e-13);
    EXPECT_NEAR(q.a_g, k.eccentricity * std::sin(lp), 1e-13);
    EXPECT_NEAR(q.chi, t * std::sin(k.raan * kRad), 1e-13);
    EXPECT_NEAR(q.psi, t * std::cos(k.raan * kRad), 1e-13);
    EXPECT_NEAR(std::remainder(q.mean_longitude - (k.raan + k.argument_of_perigee + k.mean_anomaly), 360.0), 0.0,
                1e-10);
    EXPECT_NEAR(q.mean_motion, saal::astro::sma_to_mean_motion(k.semi_major_axis), 1e-14);
  }
}

// Closed-form positions of circular orbits pick out each angle's place in the library array:
// r = a (cos(node) cos(u) - sin(node) sin(u) cos(i), sin(node) cos(u) + cos(node) sin(u) cos(i),
//        sin(u) sin(i)), u = argp + M.
TEST(KeplerianOrder, CircularOrbitPositionsLocateEachAngle) {
  struct Case {
    orv::KeplerianElements k;
    double x, y, z;
  } cases[] = {
      {{7000.0, 0.0, 90.0, 0.0, 0.0, 90.0}, 0.0, 0.0, 7000.0},     // M moves along the orbit
      {{7000.0, 0.0, 90.0, 90.0, 0.0, 0.0}, 0.0, 7000.0, 0.0},     // node turns the line of nodes
      {{7000.0, 0.0, 90.0, 0.0, 30.0, 0.0}, 7000.0 * std::cos(30 * kRad), 0.0, 3500.0},
      {{7000.0, 0.0, 30.0, 0.0, 0.0, 90.0}, 0.0, 7000.0 * std::cos(30 * kRad), 3500.0},
      {{7000.0, 0.0, 90.0, 90.0, 0.0, 180.0}, 0.0, -7000.0, 0.0},
  };
  for (const auto& c : cases) {
    orv::KeplerianState s(orv::Epoch(20000.0, orv::TimeSystem::UTC), c.k, orv::ReferenceFrame::TEME,
                          orv::KeplerianType::MeanKozaiGP);
    orv::CartesianState p = s.to_cartesian();
    EXPECT_NEAR(p.position.x, c.x, 1e-8);
    EXPECT_NEAR(p.position.y, c.y, 1e-8);
    EXPECT_NEAR(p.position.z, c.z, 1e-8);
    EXPECT_NEAR(p.velocity.magnitude(), std::sqrt(kMu / 7000.0), 1e-12);
    EXPECT_EQ(p.frame, orv::ReferenceFrame::TEME);
    EXPECT_EQ(p.epoch, s.epoch);
  }
}

TEST(KeplerianOrder, LibraryArrayRoundTrip) {
  orv::KeplerianElements k(1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
  auto lib = k.to_library_array();
  EXPECT_EQ(lib, (std::array<double, 6>{1.0, 2.0, 3.0, 6.0, 4.0, 5.0}));
  auto back = orv::KeplerianElements::from_library_array(lib);
  EXPECT_EQ(back.to_library_array(), lib);
  EXPECT_EQ(back.raan, 4.0);
  EXPECT_EQ(back.argument_of_perigee, 5.0);
  EXPECT_EQ(back.mean_anomaly, 6.0);
}

}  // namespace
