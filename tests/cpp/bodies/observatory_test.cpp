// Observatory: the site's TEME state, its local sidereal angle, the site recovered from a
// state, its ephemeris and the topocentric direction to a satellite.
//
// Oracles: ERFA on the WGS-72 ellipsoid (eraGd2gce, eraGc2gde) with the IAU 1982 Greenwich
// mean sidereal time (eraGmst82, UT1 = UTC in this process); the closed forms omega x r of
// a site turning with the Earth and the direction, range and range rate of the vector
// from the site to the satellite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/bodies/observatory.h"
#include "src/lib/panic.h"
#include "tests/cpp/bodies/support.h"

namespace {

using namespace bodies_test;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Epoch;
using orv::Observatory;
using orv::ReferenceFrame;
using orv::Satellite;
using orv::TimeSpan;
using orv::TimeSystem;

// A site's geodetic latitude and longitude in degrees, with the altitude in the units the
// Observatory constructor takes.
struct Site {
  double lat, lon, alt;
};

// The sites cover the equator at zero altitude, both hemispheres, a high northern latitude, a site
// one degree from the south pole and the highest altitude; the -89 site is skipped where longitude
// recovery is checked.
const Site kSites[] = {
    {0.0, 0.0, 0.0}, {45.0, -75.0, 0.1}, {-33.9, 18.4, 0.05}, {78.2, 15.4, 0.5}, {-89.0, 135.0, 2.8}, {19.8, -155.5, 4.2},
};

// The id is expected to be 36 characters long and to differ between two sites built with the same
// coordinates; sensors are kept in the order they are added, so index 1 is the second one.
TEST(Observatory, NewSiteHasAFreshIdAndNoSensors) {
  Observatory o(45.0, -75.0, 0.1);
  EXPECT_EQ(o.id.size(), 36u);
  EXPECT_NE(Observatory(45.0, -75.0, 0.1).id, o.id);
  EXPECT_FALSE(o.name);
  EXPECT_TRUE(o.sensors.empty());
  o.add_sensor(orv::Sensor(0.01));
  o.add_sensor(orv::Sensor(0.02));
  ASSERT_EQ(o.sensors.size(), 2u);
  EXPECT_EQ(o.sensors[1].angular_noise, 0.02);
}

// Each site is checked at three epochs, one of them a single day after the 1950 origin, against
// the ERFA oracle; the velocity is the Earth's rotation alone, so its z component must be exactly
// zero.
TEST(Observatory, StateIsTheSiteTurningWithTheEarth) {
  for (const auto& site : kSites) {
    for (double t : {kIssEpoch, 25000.3, 1.0}) {
      Observatory o(site.lat, site.lon, site.alt);
      const CartesianState s = o.get_state_at_epoch(utc(t));
      const V3 want = site_teme(site.lat, site.lon, site.alt, t);
      EXPECT_NEAR(s.position.x, want[0], 1e-8) << site.lat << " " << t;
      EXPECT_NEAR(s.position.y, want[1], 1e-8);
      EXPECT_NEAR(s.position.z, want[2], 1e-8);
      // v = omega x r about the z axis.
      EXPECT_NEAR(s.velocity.x, -kOmega * want[1], 1e-12);
      EXPECT_NEAR(s.velocity.y, kOmega * want[0], 1e-12);
      EXPECT_EQ(s.velocity.z, 0.0);
      EXPECT_EQ(s.frame, ReferenceFrame::TEME);
      EXPECT_EQ(s.epoch, utc(t));
    }
  }
  // On the equator at sea level: the equatorial radius, in the equatorial plane.
  const CartesianState s = Observatory(0, 0, 0).get_state_at_epoch(utc(kIssEpoch));
  EXPECT_NEAR(s.position.magnitude(), kA, 1e-9);
  EXPECT_NEAR(s.position.z, 0.0, 1e-12);
  EXPECT_NEAR(s.velocity.magnitude(), kOmega * kA, 1e-12);
}

// Theta is Greenwich mean sidereal time plus the longitude in radians and is never reduced modulo
// 2 pi. For example, a longitude of 359 deg adds almost 2 pi, so the result exceeds 2 pi.
TEST(Observatory, ThetaIsGreenwichPlusLongitudeUnreduced) {
  const double t = 25000.3;
  const double g = gmst(t);
  struct Case {
    double lon, want;
  } cases[] = {{0.0, g}, {180.0, g + M_PI}, {-90.0, g - M_PI / 2}, {359.0, g + 359.0 * kRad}};
  for (const auto& c : cases) {
    EXPECT_NEAR(Observatory(10.0, c.lon, 0.0).get_theta(utc(t)), c.want, 1e-12) << c.lon;
  }
  EXPECT_GT(Observatory(10.0, 359.0, 0.0).get_theta(utc(t)), 2.0 * M_PI);
  // Only UTC epochs are accepted; TT and UT1 both panic, even though UT1 equals UTC in this
  // process.
  EXPECT_THROW((void)Observatory(0, 0, 0).get_theta(Epoch(t, TimeSystem::TT)), orv::Panic);
  EXPECT_THROW((void)Observatory(0, 0, 0).get_theta(Epoch(t, TimeSystem::UT1)), orv::Panic);
}

// The site state is taken to each frame and back; longitude is compared through std::remainder, so
// -75 and 285 count as equal. Every recovered observatory gets a new id rather than the original
// one.
TEST(Observatory, FromCartesianStateRecoversTheSite) {
  for (const auto& site : kSites) {
    if (std::fabs(site.lat) > 85.0) continue;  // longitude ill-conditioned near the pole
    Observatory o(site.lat, site.lon, site.alt);
    const Epoch t = utc(kIssEpoch + 0.3);
    for (ReferenceFrame frame : {ReferenceFrame::TEME, ReferenceFrame::J2000, ReferenceFrame::EFG}) {
      const CartesianState s = o.get_state_at_epoch(t).to_frame(frame);
      Observatory back = Observatory::from_cartesian_state(s);
      EXPECT_NE(back.id, o.id);
      EXPECT_NEAR(back.latitude, site.lat, 1e-7) << site.lat;
      EXPECT_NEAR(std::remainder(back.longitude - site.lon, 360.0), 0.0, 1e-7) << site.lon;
      EXPECT_NEAR(back.altitude, site.alt, 1e-6);
    }
  }
  CartesianState tt(Epoch(kIssEpoch, TimeSystem::TT), CartesianVector(7000, 0, 0), CartesianVector(), ReferenceFrame::TEME);
  // A state given at a TT epoch cannot be turned into a site and panics.
  EXPECT_THROW((void)Observatory::from_cartesian_state(tt), orv::Panic);
}

// A one-day step over a ten-minute span still yields five states, and the last one falls on the
// requested end. The ephemeris carries the observatory's id and the NORAD number 99999.
TEST(Observatory, EphemerisFollowsTheSiteBetweenGridPoints) {
  Observatory o(45.0, -75.0, 0.1);
  const double t0 = kIssEpoch;
  auto e = o.get_ephemeris(utc(t0), utc(t0 + 10 * kMinute), TimeSpan::from_days(1.0));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->get_number_of_states(), 5u);
  EXPECT_EQ(e->satellite_id(), o.id);
  EXPECT_EQ(e->norad_id(), 99999);
  EXPECT_NEAR(e->get_epoch_range()->second.days_since_1950, t0 + 10 * kMinute, 1e-10);
  // A one-hour ephemeris at 5 minutes: between grid points the interpolated state stays on
  // the site's path (a grid of zero velocities would cut chords kilometres inside it).
  auto hour = o.get_ephemeris(utc(t0), utc(t0 + 60 * kMinute), TimeSpan::from_minutes(5));
  ASSERT_TRUE(hour);
  // The samples at 0.5, 3.0, and so on up to 58.0 minutes fall between the five-minute grid
  // points, so they test the interpolation and not the stored states.
  for (double m = 0.5; m < 60.0; m += 2.5) {
    const Epoch at = utc(t0 + m * kMinute);
    auto got = hour->get_state_at_epoch(at);
    ASSERT_TRUE(got);
    const V3 want = site_teme(45.0, -75.0, 0.1, at.days_since_1950);
    EXPECT_LT(norm(sub({got->position.x, got->position.y, got->position.z}, want)), 1e-5) << m;
    EXPECT_NEAR(got->velocity.x, -kOmega * want[1], 1e-6);
    EXPECT_NEAR(got->velocity.y, kOmega * want[0], 1e-6);
  }
}

// Refused requests include a zero-length span, a step that is zero, negative, NaN or infinite, and
// an end that is NaN or infinite in either direction.
TEST(Observatory, EphemerisRequestsThatCannotMakeAGridAreRefused) {
  Observatory o(45.0, -75.0, 0.1);
  const double t0 = kIssEpoch;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double end_offset, step;
  } cases[] = {{0.0, 0.01}, {0.1, 0.0},          {0.1, -1.0},  {0.1, std::nan("")},
               {0.1, inf},  {std::nan(""), 0.01}, {inf, 0.01}, {-inf, 0.01}};
  for (const auto& c : cases) {
    auto e = o.get_ephemeris(utc(t0), utc(t0 + c.end_offset), TimeSpan::from_days(c.step));
    EXPECT_FALSE(e) << c.end_offset << " " << c.step;
  }
}

TEST(Observatory, EphemerisWithEndBeforeStartHoldsTheSiteAtStart) {
  Observatory o(45.0, -75.0, 0.1);
  const double t0 = kIssEpoch;
  auto e = o.get_ephemeris(utc(t0), utc(t0 - 0.1), TimeSpan::from_minutes(1));
  ASSERT_TRUE(e) << e.error();
  ASSERT_EQ(e->get_number_of_states(), 1u);
  const auto s = e->get_state_at_epoch(utc(t0 + 0.3));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->epoch.days_since_1950, t0);
  const V3 want = site_teme(45.0, -75.0, 0.1, t0);
  EXPECT_LT(norm(sub({s->position.x, s->position.y, s->position.z}, want)), 1e-5);
}

// RA in [0, 360), Dec (deg) of a vector.
std::pair<double, double> ra_dec(const V3& v) {
  // atan2 gives angles in (-180, 180], so negative right ascensions are shifted up by 360 deg.
  // Declination uses atan2 against the horizontal length, so the vector need not be unit length.
  double ra = std::atan2(v[1], v[0]) / kRad;
  if (ra < 0.0) ra += 360.0;
  return {ra, std::atan2(v[2], std::hypot(v[0], v[1])) / kRad};
}

// For each site and epoch, the right ascension (compared modulo 360), declination, range, range
// rate and unit direction must match the closed-form values of the site-to-satellite vector d.
TEST(Observatory, TopocentricToSatelliteIsTheLineOfSight) {
  Satellite sat = iss();
  for (const auto& site : kSites) {
    Observatory o(site.lat, site.lon, site.alt);
    for (double dt : {0.0, 0.013, 0.21}) {
      const double t = kIssEpoch + dt;
      auto topo = o.get_topocentric_to_satellite(utc(t), sat, ReferenceFrame::TEME);
      ASSERT_TRUE(topo) << topo.error();
      const auto s = *sat.get_state_at_epoch(utc(t));
      const V3 r = site_teme(site.lat, site.lon, site.alt, t);
      const V3 d = sub({s.position.x, s.position.y, s.position.z}, r);
      // The site moves at omega x r: the relative velocity is v - omega x r.
      const V3 dv = {s.velocity.x + kOmega * r[1], s.velocity.y - kOmega * r[0], s.velocity.z};
      const auto [ra, dec] = ra_dec(d);
      EXPECT_NEAR(std::remainder(topo->right_ascension() - ra, 360.0), 0.0, 1e-7) << site.lat << " " << dt;
      EXPECT_NEAR(topo->declination(), dec, 1e-7);
      ASSERT_TRUE(topo->range && topo->range_rate && topo->right_ascension_rate && topo->declination_rate);
      EXPECT_NEAR(*topo->range, norm(d), 1e-6);
      // The range rate is the part of the relative velocity that lies along d, which is dot(d, dv)
      // / |d|.
      EXPECT_NEAR(*topo->range_rate, dot(d, dv) / norm(d), 1e-7);
      const double n = norm(d);
      EXPECT_NEAR(topo->observed_direction().x, d[0] / n, 1e-9);
      EXPECT_NEAR(topo->observed_direction().z, d[2] / n, 1e-9);
      // Frames other than J2000 give the TEME angles.
      for (ReferenceFrame f : {ReferenceFrame::EFG, ReferenceFrame::ECR}) {
        auto other = o.get_topocentric_to_satellite(utc(t), sat, f);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->right_ascension(), topo->right_ascension());
      }
    }
  }
}

// Asking for J2000 changes only the reported angles. The TEME unit direction and the range are
// expected to be bit-identical in both frames.
TEST(Observatory, J2000TopocentricKeepsTheTemeDirection) {
  Satellite sat = iss();
  Observatory o(45.0, -75.0, 0.1);
  const Epoch t = utc(kIssEpoch + 0.013);
  auto teme = o.get_topocentric_to_satellite(t, sat, ReferenceFrame::TEME);
  auto j2000 = o.get_topocentric_to_satellite(t, sat, ReferenceFrame::J2000);
  ASSERT_TRUE(teme && j2000);
  // 2008 vs J2000: precession alone moves the angles by about 0.1 deg.
  EXPECT_GT(std::fabs(j2000->right_ascension() - teme->right_ascension()), 0.05);
  EXPECT_EQ(j2000->observed_direction().x, teme->observed_direction().x);
  EXPECT_EQ(j2000->observed_direction().y, teme->observed_direction().y);
  EXPECT_EQ(j2000->observed_direction().z, teme->observed_direction().z);
  EXPECT_EQ(*j2000->range, *teme->range);
}

// The error text names the observatory id, the satellite id and the epoch in its printed form. A
// satellite with no propagator fails at a UTC epoch; the ISS fails at TT and UT1 epochs.
TEST(Observatory, TopocentricFailuresNameBothIdsAndTheEpoch) {
  Observatory o(45.0, -75.0, 0.1);
  Satellite bare;
  Satellite sat = iss();
  struct Case {
    const Satellite* s;
    Epoch t;
    const char* epoch_text;
  } cases[] = {
      {&bare, Epoch(0.5, TimeSystem::UTC), "Epoch { days_since_1950: 0.5, time_system: UTC }"},
      {&sat, Epoch(kIssEpoch, TimeSystem::TT), "Epoch { days_since_1950: 21448.51782528, time_system: TT }"},
      {&sat, Epoch(kIssEpoch, TimeSystem::UT1), "Epoch { days_since_1950: 21448.51782528, time_system: UT1 }"},
  };
  for (const auto& c : cases) {
    auto topo = o.get_topocentric_to_satellite(c.t, *c.s, ReferenceFrame::TEME);
    ASSERT_FALSE(topo);
    EXPECT_EQ(topo.error(), "Unable to calculate topocentric elements from observatory " + o.id + " to satellite " +
                                c.s->id + " at epoch " + c.epoch_text);
  }
}

}  // namespace
