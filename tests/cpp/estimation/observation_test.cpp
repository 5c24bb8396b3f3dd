// Observation: the observer fields derived at construction (ERFA's WGS-72 geodetic
// conversion and IAU 1982 sidereal time as oracles), the measurement and weight lists of
// every combination of measured values and noise figures, and the predicted list against
// the closed-form topocentric geometry (Vallado, Fundamentals of Astrodynamics and
// Applications, 4th ed., algorithm 25: line of sight, its inertial rate with the observer
// turning with the Earth).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "src/estimation/observation/observation.h"
#include "support.h"

namespace {

using orv::CartesianState;
using orv::CartesianVector;
using orv::Epoch;
using orv::Observation;
using orv::Sensor;
using orv::TimeSystem;
using orv::TopocentricElements;
using std::nullopt;

// Builds observations at one fixed site and epoch and checks them against the independent oracles
// of support.h. make wraps Observation::create with the site's TEME position from site_teme.
// observation_of turns a row of kVectorCases into a sensor and a measurement, so the list tests
// all run the same table of cases. The measurement and weight lists are compared value by value.
// The predicted list from fill_predicted_vector_from_state is checked against closed_form, with
// picks mapping each case's measurement order onto the six closed-form entries.
constexpr double kEpoch = 27089.5;
constexpr double kLat = 35.5, kLon = 139.6, kAlt = 0.04;

// Site position in TEME: the WGS-72 Earth-fixed point of kLat, kLon and kAlt, rotated by GMST at
// kEpoch. Every observation and closed_form therefore see the same observer.
CartesianVector site_teme() {
  const auto teme = est_test::efg_to_teme(est_test::geodetic_to_efg(kLat, kLon, kAlt), kEpoch);
  return {teme[0], teme[1], teme[2]};
}

// Throws the create error text, so a failed construction stops the test with its message instead
// of handing back an empty result. The UTC default is a system whose Greenwich angle exists, as
// EpochsWithoutGreenwichAngle shows.
Observation make(const Sensor& sensor, const TopocentricElements& measured, TimeSystem system = TimeSystem::UTC) {
  auto o = Observation::create(sensor, Epoch(kEpoch, system), measured, site_teme());
  if (!o) throw std::runtime_error(o.error());
  return std::move(*o);
}

TEST(Observation, DerivedObserverFields) {
  const Observation o = make(Sensor(0.01), TopocentricElements(10.0, 20.0));
  EXPECT_NEAR(o.observer_latitude(), kLat, 1e-9);
  EXPECT_NEAR(o.observer_longitude(), kLon, 1e-9);
  EXPECT_NEAR(o.observer_altitude(), kAlt, 1e-9);
  // The local sidereal angle is expected in radians: GMST of the epoch plus the east longitude
  // converted from degrees, to 1e-12.
  EXPECT_NEAR(o.local_sidereal_angle(), est_test::gmst(kEpoch) + kLon * est_test::kRad, 1e-12);
  // Only the id length is fixed here, at 36 characters; its content is checked only for uniqueness
  // below.
  EXPECT_EQ(o.id().size(), 36u);
  EXPECT_FALSE(o.observed_satellite_id().has_value());
  EXPECT_EQ(o.epoch().time_system, TimeSystem::UTC);

  // The same arguments again: only the id differs.
  const Observation p = make(o.sensor(), o.observed_teme_topocentric());
  EXPECT_NE(o.id(), p.id());
  EXPECT_EQ(o.sensor().id, p.sensor().id);
  EXPECT_EQ(o.local_sidereal_angle(), p.local_sidereal_angle());
  EXPECT_EQ(o.observer_latitude(), p.observer_latitude());
}

// UT1 and TT epochs fail with exactly the error the epoch itself gives for its FK5 Greenwich
// angle, so create passes that error on unchanged. The TAI case below shows that not every non-UTC
// system fails.
TEST(Observation, EpochsWithoutGreenwichAngle) {
  for (TimeSystem system : {TimeSystem::UT1, TimeSystem::TT}) {
    const Epoch epoch(kEpoch, system);
    auto o = Observation::create(Sensor(0.01), epoch, TopocentricElements(), site_teme());
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error(), epoch.to_fk5_greenwich_angle().error());
  }
  EXPECT_TRUE(Observation::create(Sensor(0.01), Epoch(kEpoch, TimeSystem::TAI), TopocentricElements(), site_teme()).ok());
}

struct VectorCase {
  const char* what;
  std::optional<double> range, range_rate, ra_rate, dec_rate;              // measured
  std::optional<double> range_noise, range_rate_noise, angular_rate_noise;  // sensor
  std::vector<double> measurements;
  std::vector<double> weights;
};

// Angles 10 and 20 deg, angular noise 0.01 deg (weight 1e4).
const std::vector<VectorCase> kVectorCases = {
    {"angles only", nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, {10, 20}, {1e4, 1e4}},
    {"range without range noise", 500.0, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, {10, 20}, {1e4, 1e4}},
    {"range noise without range", nullopt, nullopt, nullopt, nullopt, 0.1, nullopt, nullopt, {10, 20}, {1e4, 1e4}},
    {"range", 500.0, nullopt, nullopt, nullopt, 0.1, nullopt, nullopt, {10, 20, 500}, {1e4, 1e4, 100}},
    {"range rate", nullopt, -2.0, nullopt, nullopt, nullopt, 0.5, nullopt, {10, 20, -2}, {1e4, 1e4, 4}},
    {"everything", 500.0, -2.0, 0.25, -0.125, 0.1, 0.5, 0.02,
     {10, 20, 500, -2, 0.25, -0.125}, {1e4, 1e4, 100, 4, 2500, 2500}},
    {"one rate", nullopt, nullopt, nullopt, -0.125, nullopt, nullopt, 0.02, {10, 20, -0.125}, {1e4, 1e4, 2500}},
    {"rates without rate noise", nullopt, nullopt, 0.25, -0.125, 0.1, 0.5, nullopt, {10, 20}, {1e4, 1e4}},
    {"zero noise: infinite weight", 500.0, nullopt, nullopt, nullopt, 0.0, nullopt, nullopt,
     {10, 20, 500}, {1e4, 1e4, INFINITY}},
};

// Copies every optional field of the row, absent ones included, so the row alone decides each
// sensor noise and each measured value.
Observation observation_of(const VectorCase& c) {
  Sensor s(0.01);
  s.range_noise = c.range_noise;
  s.range_rate_noise = c.range_rate_noise;
  s.angular_rate_noise = c.angular_rate_noise;
  TopocentricElements m(10.0, 20.0);
  m.range = c.range;
  m.range_rate = c.range_rate;
  m.right_ascension_rate = c.ra_rate;
  m.declination_rate = c.dec_rate;
  return make(s, m);
}

TEST(Observation, MeasurementAndWeightLists) {
  for (const VectorCase& c : kVectorCases) {
    SCOPED_TRACE(c.what);
    // Measurements are compared exactly because they are the inputs handed back. Weights are
    // compared within a few ULPs because they are computed from the noise.
    const auto mw = observation_of(c).get_measurement_and_weight_vector();
    EXPECT_EQ(mw.measurements, c.measurements);
    ASSERT_EQ(mw.weights.size(), c.weights.size());
    for (std::size_t i = 0; i < c.weights.size(); ++i) EXPECT_DOUBLE_EQ(mw.weights[i], c.weights[i]) << i;
  }
}

// Closed-form topocentric values of a TEME state seen from the site: right ascension,
// declination, range, range rate, right-ascension rate, declination rate.
std::vector<double> closed_form(const CartesianState& s) {
  const CartesianVector o = site_teme();
  const double w = est_test::kEarthRotation;
  const double r[3] = {s.position.x - o.x, s.position.y - o.y, s.position.z - o.z};
  // Velocity relative to the site in inertial axes. The site moves at w x o = (-w*o.y, w*o.x, 0),
  // so subtracting that motion adds w*o.y to x and subtracts w*o.x from y.
  const double v[3] = {s.velocity.x + w * o.y, s.velocity.y - w * o.x, s.velocity.z};
  const double rxy2 = r[0] * r[0] + r[1] * r[1];
  const double rho2 = rxy2 + r[2] * r[2];
  const double rho = std::sqrt(rho2);
  const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  // atan2 returns (-180, 180] in degrees; adding 360 to negatives puts right ascension in [0,
  // 360), so -30 becomes 330.
  double ra = std::atan2(r[1], r[0]) * est_test::kDeg;
  if (ra < 0) ra += 360.0;
  // The right-ascension rate is d/dt atan2(y, x) = (x*vy - y*vx)/(x^2+y^2). The declination rate
  // differentiates asin(z/rho), using rho' = r.v/rho. Both are converted from rad/s to deg/s.
  return {ra,
          std::asin(r[2] / rho) * est_test::kDeg,
          rho,
          rv / rho,
          (r[0] * v[1] - r[1] * v[0]) / rxy2 * est_test::kDeg,
          (v[2] * rho2 - r[2] * rv) / (rho2 * std::sqrt(rxy2)) * est_test::kDeg};
}

TEST(Observation, PredictedListMatchesTheMeasurementList) {
  const CartesianVector o = site_teme();
  // A satellite a few thousand km from the site, stated in TEME at the observation's own epoch, so
  // every case predicts from one state.
  const CartesianState sat(Epoch(kEpoch, TimeSystem::UTC), CartesianVector(o.x + 800.0, o.y - 1500.0, o.z + 2100.0),
                           CartesianVector(-3.1, 5.2, 4.4), orv::ReferenceFrame::TEME);
  const std::vector<double> all = closed_form(sat);
  // Entry k of the full list for measurement k of each case, in measurement order.
  const std::vector<std::vector<int>> picks = {{0, 1}, {0, 1}, {0, 1}, {0, 1, 2}, {0, 1, 3},
                                               {0, 1, 2, 3, 4, 5}, {0, 1, 5}, {0, 1}, {0, 1, 2}};
  // picks needs one row per case. For example, 'range rate' measures right ascension, declination
  // and range rate, so its row {0, 1, 3} skips range entry 2.
  ASSERT_EQ(picks.size(), kVectorCases.size());
  for (std::size_t k = 0; k < kVectorCases.size(); ++k) {
    SCOPED_TRACE(kVectorCases[k].what);
    // The list starts with a stray 99.0, and the size checks below then require the call to
    // replace the contents rather than append to them.
    std::vector<double> predicted{99.0};
    ASSERT_TRUE(observation_of(kVectorCases[k]).fill_predicted_vector_from_state(sat, predicted).ok());
    ASSERT_EQ(predicted.size(), picks[k].size());
    ASSERT_EQ(predicted.size(), kVectorCases[k].measurements.size());
    // The rates carry the difference between the IERS nominal Earth rotation used here and
    // the libraries' (1.5e-12 rad/s): ~1e-8 km/s of range rate, ~3e-10 deg/s of angle rate.
    const double tolerance[] = {1e-10, 1e-10, 1e-9, 1e-7, 1e-9, 1e-9};
    for (std::size_t i = 0; i < predicted.size(); ++i)
      EXPECT_NEAR(predicted[i], all[picks[k][i]], tolerance[picks[k][i]]) << i;
  }
}

// Case 5 asks for all six values. A state exactly at the site has zero range, so prediction must
// fail with a message naming zero range and leave the caller's list as it was.
TEST(Observation, PredictionFailureLeavesTheListAlone) {
  const Observation o = observation_of(kVectorCases[5]);
  const CartesianState on_site(o.epoch(), site_teme(), CartesianVector(), orv::ReferenceFrame::TEME);
  std::vector<double> out{1.0, 2.0};
  auto st = o.fill_predicted_vector_from_state(on_site, out);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().find("zero range"), std::string::npos) << st.error();
  EXPECT_EQ(out, (std::vector<double>{1.0, 2.0}));
}

// Replacing right ascension and declination must change the measurement list and the observed
// direction, yet keep the sidereal angle, latitude and site position computed at construction.
TEST(Observation, ReplacedAnglesKeepTheDerivedFields) {
  Observation o = observation_of(kVectorCases[3]);
  const double lst = o.local_sidereal_angle();
  const double lat = o.observer_latitude();
  const CartesianVector position = o.observer_teme_position();
  ASSERT_TRUE(o.set_right_ascension(200.0).ok());
  ASSERT_TRUE(o.set_declination(-30.0).ok());
  const auto mw = o.get_measurement_and_weight_vector();
  EXPECT_EQ(mw.measurements[0], 200.0);
  EXPECT_EQ(mw.measurements[1], -30.0);
  const CartesianVector u = o.observed_teme_topocentric().observed_direction();
  // The expected unit vector is (cos dec cos ra, cos dec sin ra, ...) with dec = -30 and ra = 200
  // deg.
  const double c = std::cos(-30.0 * est_test::kRad);
  EXPECT_NEAR(u.x, c * std::cos(200.0 * est_test::kRad), 1e-15);
  EXPECT_NEAR(u.y, c * std::sin(200.0 * est_test::kRad), 1e-15);
  EXPECT_EQ(o.local_sidereal_angle(), lst);
  EXPECT_EQ(o.observer_latitude(), lat);
  EXPECT_EQ(o.observer_teme_position().x, position.x);
  // A copy is deep: changing it leaves the original as it was.
  Observation copy = o;
  ASSERT_TRUE(copy.set_range(nullopt).ok());
  copy.set_id("other");
  EXPECT_TRUE(o.observed_teme_topocentric().range.has_value());
  EXPECT_NE(o.id(), "other");
}

}  // namespace
