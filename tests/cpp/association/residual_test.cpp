// Residuals of an observation against a satellite state. The observer stands straight
// below the satellite, so the line of sight is the satellite's radial axis; tilting it by
// theta towards the in-track/cross-track plane at azimuth phi puts the pseudo-observed
// point (line of sight stretched to the satellite's distance rho) at
//   rho ((cos theta - 1) R + sin theta cos phi I + sin theta sin phi C)
// from the satellite, in the satellite's radial/in-track/cross-track axes (Vallado,
// Fundamentals of Astrodynamics and Applications, 4th ed., sect. 3.3): closed-form values
// for range, components and height.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/estimation/association/observation_association.h"
#include "src/estimation/residuals/observation_residual.h"
#include "support.h"

namespace {

using namespace assoc_test;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Observation;
using orv::ObservationResidual;

struct Frame {
  CartesianState state;
  CartesianVector R, I, C, site;
  double rho;
};

Frame iss_frame() {
  Frame f;
  f.state = state_of(iss_ahead(), test_epoch());
  const CartesianVector& r = f.state.position;
  f.R = unit(r);
  f.C = unit(cross(r, f.state.velocity));
  f.I = cross(f.C, f.R);
  f.site = below(r);
  f.rho = (r - f.site).magnitude();
  return f;
}

// Line of sight tilted by theta (from the residual range x) at azimuth phi (deg) from I.
CartesianVector tilted(const Frame& f, double x, double phi_deg) {
  const double theta = angle_for(x, f.rho), phi = phi_deg / kDeg;
  return scaled(f.R, std::cos(theta)) + scaled(f.I, std::sin(theta) * std::cos(phi)) +
         scaled(f.C, std::sin(theta) * std::sin(phi));
}

TEST(Residual, ClosedFormGeometry) {
  const Frame f = iss_frame();
  const struct {
    const char* what;
    double x;    // km, the wanted residual range
    double phi;  // deg, direction of the tilt from in-track towards cross-track
  } cases[] = {
      {"on the line of sight", 0.0, 0.0},        {"1 km ahead", 1.0, 0.0},
      {"3 km cross-track", 3.0, 90.0},           {"4 km behind and to the left", 4.0, 225.0},
      {"120 km behind", 120.0, 180.0},           {"600 km off, cross-track negative", 600.0, -90.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Observation o = observe(f.site, test_epoch(), tilted(f, c.x, c.phi));
    const ObservationResidual r = orv::get_residual_from_state(o, f.state);
    const double theta = angle_for(c.x, f.rho), phi = c.phi / kDeg;
    const CartesianVector pseudo = f.site + scaled(tilted(f, c.x, c.phi), f.rho);
    const double tol = 1e-9 + 1e-12 * c.x;
    EXPECT_NEAR(r.range, c.x, tol);
    EXPECT_NEAR(r.radial, -f.rho * (1.0 - std::cos(theta)), tol);
    EXPECT_NEAR(r.in_track, f.rho * std::sin(theta) * std::cos(phi), tol);
    EXPECT_NEAR(r.cross_track, f.rho * std::sin(theta) * std::sin(phi), tol);
    EXPECT_NEAR(r.height, pseudo.magnitude() - f.state.position.magnitude(), tol);
    // The pseudo-observed state moves with the satellite's own velocity.
    EXPECT_EQ(r.time, 0.0);
    EXPECT_EQ(r.velocity, 0.0);
    EXPECT_EQ(r.radial_velocity, 0.0);
    EXPECT_EQ(r.in_track_velocity, 0.0);
    EXPECT_EQ(r.cross_track_velocity, 0.0);
  }
}

TEST(Residual, PseudoStateUsesTheSatellitesDistanceAndVelocity) {
  const Frame f = iss_frame();
  const Observation o = observe(f.site, test_epoch(), tilted(f, 7.0, 30.0));
  const CartesianState p = orv::pseudo_observed_state(o, f.state);
  EXPECT_NEAR((p.position - f.site).magnitude(), f.rho, 1e-9);
  EXPECT_EQ(p.velocity.x, f.state.velocity.x);
  EXPECT_EQ(p.velocity.y, f.state.velocity.y);
  EXPECT_EQ(p.velocity.z, f.state.velocity.z);
}

// Only the observer position, the direction and the epoch enter: the measured range and
// range rate, the ids and the sensor do not.
TEST(Residual, IndependentOfEverythingButGeometry) {
  const Frame f = iss_frame();
  const Observation base = observe(f.site, test_epoch(), tilted(f, 2.5, 60.0));
  const ObservationResidual expected = orv::get_residual_from_state(base, f.state);
  const struct {
    const char* what;
    void (*change)(Observation&);
  } cases[] = {
      {"other id", [](Observation& o) { o.set_id("another"); }},
      {"observed satellite id", [](Observation& o) { o.set_observed_satellite_id("25544"); }},
      {"a measured range 50 km off", [](Observation& o) { ASSERT_TRUE(o.set_range(400.0).ok()); }},
      {"a measured range rate", [](Observation& o) { ASSERT_TRUE(o.set_range_rate(-3.0).ok()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Observation o = base;
    c.change(o);
    const ObservationResidual r = orv::get_residual_from_state(o, f.state);
    EXPECT_EQ(r.range, expected.range);
    EXPECT_EQ(r.radial, expected.radial);
    EXPECT_EQ(r.in_track, expected.in_track);
    EXPECT_EQ(r.cross_track, expected.cross_track);
  }
  orv::Sensor ranging(0.5);
  ranging.id = "999";
  ranging.range_noise = 0.01;
  auto other_sensor = Observation::create(ranging, test_epoch(), base.observed_teme_topocentric(), f.site);
  ASSERT_TRUE(other_sensor.ok());
  EXPECT_EQ(orv::get_residual_from_state(*other_sensor, f.state).range, expected.range);
}

// An observation's direction is always finite; a state that is not gives a residual range
// that is not a number, and no association.
TEST(Residual, StateThatIsNotANumberGradesToNothing) {
  const Frame f = iss_frame();
  const Observation o = observe(f.site, test_epoch(), f.R);
  orv::CartesianState lost = f.state;
  lost.position.y = std::numeric_limits<double>::quiet_NaN();
  const ObservationResidual r = orv::get_residual_from_state(o, lost);
  EXPECT_TRUE(std::isnan(r.range));
  EXPECT_TRUE(std::isnan(r.radial));
  EXPECT_FALSE(orv::get_association_from_state(o, "x", lost).has_value());
}

TEST(Residual, AgainstASatellitePropagatesThroughItsTle) {
  const Frame f = iss_frame();
  const Observation o = observe(f.site, test_epoch(), f.R);
  EXPECT_FALSE(orv::get_residual(o, orv::Satellite()).has_value());
  const auto r = orv::get_residual(o, iss_ahead());
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(r->range, 0.0, 1e-9);
  // The observation's epoch reaches the propagation: 1 s later the ISS is 7.7 km further.
  Observation later = *Observation::create(o.sensor(), orv::Epoch(test_epoch().days_since_1950 + 1.0 / 86400.0,
                                                                  orv::TimeSystem::UTC),
                                           o.observed_teme_topocentric(), f.site);
  const auto moved = orv::get_residual(later, iss_ahead());
  ASSERT_TRUE(moved.has_value());
  EXPECT_GT(moved->range, 7.0);
  EXPECT_LT(moved->range, 8.0);
}

}  // namespace
