// Single-satellite queries: plot data, the geodetic point of the elements, body angles.
//
// Oracles: closed-form sample epochs; the radius of direct SGP4 states; the position of
// classical elements by closed form (Vallado COE2RV) taken to geodetic by ERFA
// (eraGc2gde, WGS-72, eraGmst82); closed-form angles for aligned geometries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/bodies/satellite_queries.h"
#include "tests/cpp/bodies/support.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using namespace bodies_test;
using orv::KeplerianElements;
using orv::KeplerianState;
using orv::KeplerianType;
using orv::ReferenceFrame;
using orv::Satellite;
using orv::TimeSpan;

TEST(PlotData, OneSamplePerStepIncludingTheEnd) {
  Satellite s = iss();
  const double t0 = kIssEpoch;
  auto data = orv::get_plot_data(s, utc(t0), utc(t0 + 1.0), TimeSpan::from_days(0.25));
  ASSERT_TRUE(data && *data);
  const auto& d = **data;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d.satellite_id(), s.id);
  const auto oracle = tle(kIss1, kIss2);
  for (std::size_t k = 0; k < 5; ++k) {
    const double t = t0 + 0.25 * k;
    EXPECT_EQ(d.epochs()[k], utc(t).to_iso());
    const auto st = oracle.get_cartesian_state_at_epoch(utc(t));
    EXPECT_NEAR(d.radii()[k], st->position.magnitude(), 1e-6);
    EXPECT_NEAR(d.apogee_radii()[k], d.semi_major_axes()[k] * (1 + d.eccentricities()[k]), 1e-9);
    EXPECT_NEAR(d.inclinations()[k], 51.64, 0.1);
    const V3 g = teme_to_geodetic({st->position.x, st->position.y, st->position.z}, t);
    EXPECT_NEAR(d.latitudes()[k], g[0], 1e-6);
    EXPECT_NEAR(std::remainder(d.longitudes()[k] - g[1], 360.0), 0.0, 1e-6);
    EXPECT_NEAR(d.altitudes()[k], g[2], 1e-5);
  }
}

TEST(PlotData, RefusedAndEmptyRequests) {
  Satellite s = iss();
  const double t0 = kIssEpoch;
  const double inf = std::numeric_limits<double>::infinity();
  for (double step : {0.0, -0.25, std::nan(""), inf})
    EXPECT_FALSE(orv::get_plot_data(s, utc(t0), utc(t0 + 1), TimeSpan::from_days(step))) << step;
  for (double end : {std::nan(""), inf, -inf})
    EXPECT_FALSE(orv::get_plot_data(s, utc(t0), utc(end), TimeSpan::from_minutes(1))) << end;
  // end before start: no sample, as over any span that holds no grid epoch.
  auto empty = orv::get_plot_data(s, utc(t0 + 1), utc(t0), TimeSpan::from_days(0.25));
  ASSERT_TRUE(empty && *empty);
  EXPECT_EQ((*empty)->size(), 0u);
  EXPECT_EQ((*empty)->satellite_id(), s.id);
  // start = end: the one sample at start.
  auto one = orv::get_plot_data(s, utc(t0), utc(t0), TimeSpan::from_days(0.25));
  ASSERT_TRUE(one && *one);
  EXPECT_EQ((*one)->size(), 1u);
  auto none = orv::get_plot_data(Satellite(), utc(t0), utc(t0 + 1), TimeSpan::from_days(0.25));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(GeodeticPosition, SubPointOfTheElements) {
  struct Case {
    double a, e, i, node, argp, m;
  } cases[] = {
      {7000, 0.0, 0.0, 0.0, 0.0, 30.0},
      {6800, 0.001, 51.6, 247.5, 130.5, 325.0},
      {26560, 0.74, 63.4, 40.0, 270.0, 10.0},
  };
  for (const auto& c : cases) {
    Satellite s;
    const double t = 21000.25;
    (void)s.set_keplerian_state(KeplerianState(utc(t), KeplerianElements(c.a, c.e, c.i, c.node, c.argp, c.m),
                                               ReferenceFrame::TEME, KeplerianType::MeanBrouwerXP));
    auto g = orv::get_geodetic_position(s);
    ASSERT_TRUE(g);
    const auto p = ephem_test::Kepler{c.a, c.e, c.i, c.node, c.argp, c.m, t}.at(t).position;
    const V3 want = teme_to_geodetic({p.x, p.y, p.z}, t);
    EXPECT_NEAR(g->latitude, want[0], 1e-6) << c.a;
    EXPECT_NEAR(std::remainder(g->longitude - want[1], 360.0), 0.0, 1e-6) << c.a;
    EXPECT_NEAR(g->altitude, want[2], 1e-5) << c.a;
  }
  EXPECT_FALSE(orv::get_geodetic_position(Satellite()));
}

TEST(BodyAngles, AlignedGeometries) {
  Satellite a = iss();
  const auto t = utc(kIssEpoch + 0.1);
  // Target at the sensor: every angle 0.
  auto same = orv::get_body_angles_at_epoch(a, a, t);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->earth_angle, 0.0);
  EXPECT_EQ(same->sun_angle, 0.0);
  EXPECT_EQ(same->moon_angle, 0.0);
  // A GEO target seen from the ISS: the Earth angle by closed form.
  Satellite g = geo();
  auto angles = orv::get_body_angles_at_epoch(a, g, t);
  ASSERT_TRUE(angles);
  const auto s = a.get_state_at_epoch(t)->position;
  const auto o = g.get_state_at_epoch(t)->position;
  const V3 d = {o.x - s.x, o.y - s.y, o.z - s.z}, down = {-s.x, -s.y, -s.z};
  EXPECT_NEAR(angles->earth_angle, std::acos(dot(d, down) / (norm(d) * norm(down))) / kRad, 1e-9);
  EXPECT_FALSE(orv::get_body_angles_at_epoch(a, Satellite(), t));
  EXPECT_FALSE(orv::get_body_angles_at_epoch(Satellite(), a, t));
}

}  // namespace
