// Conversions between horizon and topocentric states for an observer given by geodetic
// latitude, longitude and altitude, and from two TEME states.
//
// Oracles: ERFA on the WGS-72 ellipsoid (a = 6378.135 km, f = 1/298.26): eraGd2gce for the
// observer's Earth-fixed position, eraGmst82 for the Greenwich angle (no time constants are
// loaded in this process, so UT1 = UTC), eraHd2ae for azimuth and elevation of a direction;
// closed forms for the direction of a TEME vector; central differences of those for rates,
// with the site turning about z at the rate of the Greenwich angle.
#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "src/elements/cartesian_state.h"
#include "src/elements/horizon_state.h"
#include "src/elements/topocentric_state.h"
#include "src/lib/panic.h"

namespace {

using orv::CartesianState;
using orv::CartesianVector;
using orv::Epoch;
using orv::HorizonElements;
using orv::HorizonState;
using orv::TimeSystem;
using orv::TopocentricElements;
using orv::TopocentricState;

constexpr double kA = 6378.135;
constexpr double kF = 1.0 / 298.26;
constexpr double kDs50Jd = 2433281.5;
constexpr double kRad = 0.017453292519943295;
// Rate of the IAU 1982 Greenwich mean sidereal time, rad per UT1 second.
constexpr double kGmstRate = 1.002737909350795 * 2.0 * M_PI / 86400.0;

using V3 = std::array<double, 3>;

struct Site {
  double lat, lon, alt;  // deg, deg, km
};

double gmst(double ds50) { return eraGmst82(kDs50Jd, ds50); }

// Earth-fixed -> TEME: rotation by the Greenwich angle about z.
V3 efg_to_teme(double ds50, const V3& p) {
  const double g = gmst(ds50), c = std::cos(g), s = std::sin(g);
  return {c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]};
}

V3 site_teme(const Site& o, double ds50) {
  double efg[3];
  EXPECT_EQ(eraGd2gce(kA, kF, o.lon * kRad, o.lat * kRad, o.alt, efg), 0);
  return efg_to_teme(ds50, {efg[0], efg[1], efg[2]});
}

V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 add_scaled(const V3& a, const V3& b, double k) { return {a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2]}; }
double norm(const V3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Right ascension in [0, 360) and declination (deg) of a TEME vector.
std::pair<double, double> ra_dec(const V3& v) {
  double ra = std::atan2(v[1], v[0]) / kRad;
  if (ra < 0.0) ra += 360.0;
  return {ra, std::atan2(v[2], std::hypot(v[0], v[1])) / kRad};
}

// Azimuth (north through east, [0, 360)) and elevation (deg) of a TEME direction for a site.
std::pair<double, double> az_el(const Site& o, double ds50, double ra, double dec) {
  double az = 0.0, el = 0.0;
  const double ha = gmst(ds50) + o.lon * kRad - ra * kRad;
  eraHd2ae(ha, dec * kRad, o.lat * kRad, &az, &el);
  return {az / kRad, el / kRad};
}

double angle_diff(double a, double b) { return std::remainder(a - b, 360.0); }

CartesianState teme_state(double ds50, const V3& r, const V3& v = {0, 0, 0}, TimeSystem ts = TimeSystem::UTC) {
  return CartesianState(Epoch(ds50, ts), CartesianVector(r[0], r[1], r[2]), CartesianVector(v[0], v[1], v[2]),
                        orv::ReferenceFrame::TEME);
}

// A target moving in a straight line, seen from the site.
struct Case {
  Site site;
  double ds50;
  V3 r, v;  // target TEME position (km) and velocity (km/s) at ds50
};

const Case kCases[] = {
    {{40.0, -105.0, 1.6}, 22000.3, {0, 0, 0}, {3.1, -5.2, 4.0}},
    {{-33.9, 18.4, 0.0}, 25123.77, {0, 0, 0}, {-6.5, 1.0, 2.2}},
    {{64.8, -147.7, 0.15}, 18700.05, {0, 0, 0}, {0.4, 7.1, -1.9}},
    {{0.5, 100.0, 2.0}, 27600.9, {0, 0, 0}, {-1.0, -2.0, 7.5}},
};

// The target: a point 600 to 2000 km above and beside the site.
Case with_target(Case c, const V3& enu_offset) {
  const V3 s = site_teme(c.site, c.ds50);
  const double g = gmst(c.ds50) + c.site.lon * kRad, lat = c.site.lat * kRad;
  const V3 east{-std::sin(g), std::cos(g), 0.0};
  const V3 north{-std::sin(lat) * std::cos(g), -std::sin(lat) * std::sin(g), std::cos(lat)};
  const V3 up{std::cos(lat) * std::cos(g), std::cos(lat) * std::sin(g), std::sin(lat)};
  c.r = s;
  c.r = add_scaled(c.r, east, enu_offset[0]);
  c.r = add_scaled(c.r, north, enu_offset[1]);
  c.r = add_scaled(c.r, up, enu_offset[2]);
  return c;
}

const V3 kOffsets[] = {{300.0, 500.0, 700.0}, {-900.0, 150.0, 400.0}, {50.0, -1200.0, 1500.0}, {10.0, 20.0, 2000.0}};

// Horizon state of the target from the library, then the topocentric state recomputed from
// it: the right ascension and declination are those of target - site, and the rates are
// those of that difference with the target moving at v and the site turning with the Earth.
TEST(TopocentricFromHorizon, RecoversTheLineOfSightAndItsRates) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case c = with_target(kCases[i], kOffsets[i]);
    const Site& o = c.site;
    const HorizonState hs =
        HorizonState::from_teme_states(teme_state(c.ds50, site_teme(o, c.ds50)), teme_state(c.ds50, c.r, c.v));
    ASSERT_TRUE(hs.elements.range && hs.elements.range_rate && hs.elements.azimuth_rate && hs.elements.elevation_rate);

    auto ts = TopocentricState::from_horizon_state(hs, o.lat, o.lon, o.alt);
    ASSERT_TRUE(ts.ok()) << ts.error();
    const V3 los = sub(c.r, site_teme(o, c.ds50));
    auto [ra, dec] = ra_dec(los);
    EXPECT_NEAR(angle_diff(ts->elements.right_ascension(), ra), 0.0, 1e-8) << i;
    EXPECT_NEAR(ts->elements.declination(), dec, 1e-8) << i;
    EXPECT_EQ(ts->elements.range, hs.elements.range);  // copied, not recomputed
    EXPECT_EQ(ts->epoch, hs.epoch);

    // rates: central differences over +-0.01 s of the moving line of sight; the site turns
    // about z at the rate of the Greenwich angle
    const double h = 0.01;
    const V3 s0 = site_teme(o, c.ds50);
    auto los_at = [&](double dt) {
      const double a = kGmstRate * dt;
      const V3 site{std::cos(a) * s0[0] - std::sin(a) * s0[1], std::sin(a) * s0[0] + std::cos(a) * s0[1], s0[2]};
      return sub(add_scaled(c.r, c.v, dt), site);
    };
    auto [ra_m, dec_m] = ra_dec(los_at(-h));
    auto [ra_p, dec_p] = ra_dec(los_at(h));
    EXPECT_NEAR(*ts->elements.right_ascension_rate, angle_diff(ra_p, ra_m) / (2 * h), 2e-7) << i;
    EXPECT_NEAR(*ts->elements.declination_rate, (dec_p - dec_m) / (2 * h), 2e-7) << i;
    EXPECT_NEAR(*ts->elements.range_rate, (norm(los_at(h)) - norm(los_at(-h))) / (2 * h), 2e-7) << i;
  }
}

TEST(HorizonFromTeme, AzimuthElevationRangeMatchErfa) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case c = with_target(kCases[i], kOffsets[i]);
    const Site& o = c.site;
    const V3 s = site_teme(o, c.ds50);
    const HorizonState hs = HorizonState::from_teme_states(teme_state(c.ds50, s), teme_state(c.ds50, c.r, c.v));
    auto [ra, dec] = ra_dec(sub(c.r, s));
    auto [az, el] = az_el(o, c.ds50, ra, dec);
    EXPECT_NEAR(angle_diff(hs.elements.azimuth, az), 0.0, 1e-8) << i;
    EXPECT_NEAR(hs.elements.elevation, el, 1e-8) << i;
    EXPECT_NEAR(*hs.elements.range, norm(sub(c.r, s)), 1e-8) << i;
    EXPECT_EQ(hs.epoch, Epoch(c.ds50, TimeSystem::UTC));
  }
}

// A horizon state without a range names a direction only: the topocentric angles are those
// of that direction, and the range stays absent.
TEST(TopocentricFromHorizon, DirectionOnlyStateGivesTheLineOfSight) {
  struct Dir {
    double az, el;
  } dirs[] = {{0.0, 45.0}, {90.0, 10.0}, {200.0, 75.0}, {315.5, 0.5}, {123.0, 89.0}};
  for (const Case& c : kCases) {
    for (const Dir& d : dirs) {
      const HorizonState hs(Epoch(c.ds50, TimeSystem::UTC), HorizonElements(d.az, d.el));
      auto ts = TopocentricState::from_horizon_state(hs, c.site.lat, c.site.lon, c.site.alt);
      ASSERT_TRUE(ts.ok()) << ts.error();
      EXPECT_FALSE(ts->elements.range.has_value());
      EXPECT_FALSE(ts->elements.range_rate || ts->elements.right_ascension_rate || ts->elements.declination_rate);
      auto [az, el] = az_el(c.site, c.ds50, ts->elements.right_ascension(), ts->elements.declination());
      EXPECT_NEAR(angle_diff(az, d.az), 0.0, 1e-7) << d.az << " " << d.el;
      EXPECT_NEAR(el, d.el, 1e-8) << d.az << " " << d.el;
    }
  }
}

// Each output rate is present exactly when its horizon counterpart is; the range is the
// input's whatever the library computes.
TEST(TopocentricFromHorizon, PresenceOfRangeAndRatesFollowsTheInput) {
  struct Presence {
    std::optional<double> range, range_rate, az_rate, el_rate;
  } cases[] = {
      {500.0, std::nullopt, 0.1, -0.05},
      {std::nullopt, 2.0, std::nullopt, std::nullopt},
      {1200.0, -3.0, 0.2, 0.3},
      {std::nullopt, std::nullopt, std::nullopt, 0.01},
      {800.0, std::nullopt, std::nullopt, std::nullopt},
  };
  const Case& c = kCases[0];
  for (const auto& p : cases) {
    HorizonElements he(40.0, 30.0);
    he.range = p.range;
    he.range_rate = p.range_rate;
    he.azimuth_rate = p.az_rate;
    he.elevation_rate = p.el_rate;
    auto ts = TopocentricState::from_horizon_state(HorizonState(Epoch(c.ds50, TimeSystem::TAI), he), c.site.lat,
                                                   c.site.lon, c.site.alt);
    ASSERT_TRUE(ts.ok()) << ts.error();
    EXPECT_EQ(ts->elements.range, p.range);
    EXPECT_EQ(ts->elements.range_rate.has_value(), p.range_rate.has_value());
    EXPECT_EQ(ts->elements.right_ascension_rate.has_value(), p.az_rate.has_value());
    EXPECT_EQ(ts->elements.declination_rate.has_value(), p.el_rate.has_value());
    EXPECT_EQ(ts->epoch, Epoch(c.ds50, TimeSystem::TAI));
  }
}

TEST(TopocentricFromHorizon, Failures) {
  const Case& c = kCases[1];
  // an epoch whose Greenwich angle cannot be had
  for (auto [ts, text] : {std::pair{TimeSystem::TT, "Conversion from TT to UT1 not implemented"},
                          std::pair{TimeSystem::UT1, "Conversion from UT1 to UT1 not implemented"}}) {
    auto r = TopocentricState::from_horizon_state(HorizonState(Epoch(c.ds50, ts), HorizonElements(1.0, 2.0)),
                                                  c.site.lat, c.site.lon, c.site.alt);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), text);
  }
  // a negative range is refused by the library; its message is the error
  HorizonElements he(10.0, 20.0);
  he.range = -5.0;
  auto r = TopocentricState::from_horizon_state(HorizonState(Epoch(c.ds50, TimeSystem::UTC), he), c.site.lat,
                                                c.site.lon, c.site.alt);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("negative"), std::string::npos) << r.error();
  // a zero range puts the target at the observer: no direction
  he.range = 0.0;
  r = TopocentricState::from_horizon_state(HorizonState(Epoch(c.ds50, TimeSystem::UTC), he), c.site.lat,
                                           c.site.lon, c.site.alt);
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
}

TEST(HorizonFromTopocentric, AzimuthElevationMatchErfaAndRatesAreDropped) {
  struct Dir {
    double ra, dec;
  } dirs[] = {{0.0, 0.0}, {45.0, 30.0}, {180.0, -60.0}, {300.25, 85.0}, {359.0, -10.0}};
  for (const Case& c : kCases) {
    for (const Dir& d : dirs) {
      TopocentricElements te(d.ra, d.dec);
      te.range_rate = 1.0;
      te.right_ascension_rate = 0.2;
      te.declination_rate = -0.3;
      for (std::optional<double> range : {std::optional<double>{}, std::optional<double>{750.0}}) {
        te.range = range;
        const TopocentricState ts(Epoch(c.ds50, TimeSystem::TAI), te);
        const HorizonState hs = HorizonState::from_topocentric_state(ts, c.site.lat, c.site.lon, c.site.alt);
        auto [az, el] = az_el(c.site, c.ds50, d.ra, d.dec);
        EXPECT_NEAR(angle_diff(hs.elements.azimuth, az), 0.0, 1e-8) << d.ra << " " << d.dec;
        EXPECT_NEAR(hs.elements.elevation, el, 1e-8);
        EXPECT_EQ(hs.elements.range, range);
        EXPECT_FALSE(hs.elements.range_rate || hs.elements.azimuth_rate || hs.elements.elevation_rate);
        EXPECT_EQ(hs.epoch, ts.epoch);
      }
    }
  }
}

// The two observer conversions are inverse to each other on the direction.
TEST(HorizonFromTopocentric, RoundTripThroughTopocentric) {
  const Case& c = kCases[2];
  for (double az : {5.0, 95.0, 185.0, 275.0}) {
    for (double el : {2.0, 30.0, 80.0}) {
      const HorizonState hs(Epoch(c.ds50, TimeSystem::UTC), HorizonElements(az, el));
      auto ts = TopocentricState::from_horizon_state(hs, c.site.lat, c.site.lon, c.site.alt);
      ASSERT_TRUE(ts.ok()) << ts.error();
      const HorizonState back = HorizonState::from_topocentric_state(*ts, c.site.lat, c.site.lon, c.site.alt);
      EXPECT_NEAR(angle_diff(back.elements.azimuth, az), 0.0, 1e-7);
      EXPECT_NEAR(back.elements.elevation, el, 1e-8);
    }
  }
}

void expect_unwrap_panic(const CartesianState& sensor, const CartesianState& target, const std::string& quoted) {
  try {
    (void)HorizonState::from_teme_states(sensor, target);
    ADD_FAILURE() << "no panic";
  } catch (const orv::Panic& p) {
    const std::string prefix = "called `Result::unwrap()` on an `Err` value: ";
    const std::string text = p.what();
    if (quoted.empty()) {
      EXPECT_EQ(text.rfind(prefix + "\"", 0), 0u) << text;
      EXPECT_EQ(text.back(), '"') << text;
      EXPECT_GT(text.size(), prefix.size() + 2) << text;
    } else {
      EXPECT_EQ(text, prefix + quoted);
    }
  }
}

TEST(HorizonFromTeme, FailuresAreUnwrapPanics) {
  const V3 s{6378.0, 100.0, 50.0};
  expect_unwrap_panic(teme_state(22000.0, s, {}, TimeSystem::TT), teme_state(22000.0, {7000.0, 0.0, 0.0}),
                      "\"Conversion from TT to UT1 not implemented\"");
  expect_unwrap_panic(teme_state(22000.0, s, {}, TimeSystem::UT1), teme_state(22000.0, {7000.0, 0.0, 0.0}),
                      "\"Conversion from UT1 to UT1 not implemented\"");
  expect_unwrap_panic(teme_state(22000.0, s), teme_state(22000.0, s, {1.0, 2.0, 3.0}), "");
}

TEST(TopocentricElements, DirectionFollowsBothAnglesOnly) {
  TopocentricElements t(0.0, 0.0);
  EXPECT_EQ(t.observed_direction().x, 1.0);
  EXPECT_EQ(t.observed_direction().y, 0.0);
  EXPECT_EQ(t.observed_direction().z, 0.0);
  t.set_declination(90.0);
  EXPECT_EQ(t.observed_direction().x, 6.123233995736766e-17);
  EXPECT_EQ(t.observed_direction().z, 1.0);
  t.range = 10.0;
  t.declination_rate = 1.0;
  EXPECT_EQ(t.observed_direction().x, 6.123233995736766e-17);
  t.set_right_ascension(90.0);
  EXPECT_NEAR(t.observed_direction().y, 6.123233995736766e-17, 1e-32);
  EXPECT_EQ(t.range, 10.0);
}

}  // namespace
