// Helpers of the cross-tag tests: ISS-like element sets flying a chosen number of km
// ahead of the ISS on its own orbit, a ground site, the instants at which the site sees the
// ISS high enough, and observations aimed at a satellite from the site.
#pragma once

#include "tests/cpp/support/tle_text.h"

#include <erfa.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/elements/tle.h"
#include "src/estimation/observation/observation.h"

namespace xtag_test {

inline constexpr double kDeg = 57.29577951308232;
inline constexpr double kDs50Jd = 2433281.5;
// ISS (ZARYA), epoch 2008-09-20 12:25:40 UTC (day count 21448.51782528).
inline constexpr double kIssEpoch = 21448.51782528;
inline constexpr double kIssMeanAnomaly = 325.0288;  // deg
inline constexpr double kIssSemiMajorAxis = 6725.0;  // km, approximately
// A geostationary element set of the same day, written for these tests.
inline const char* kGeo1 = "1 90001U 04022A   08264.50000000 -.00000120  00000-0  00000+0 0  9991";
inline const char* kGeo2 = "2 90001   0.0268  62.4710 0002569 281.9466 310.3940  1.00272480 15665";

inline orv::Epoch utc(double days) { return orv::Epoch(days, orv::TimeSystem::UTC); }

using test_support::with_check_digit;

inline orv::TLE tle(const std::string& l1, const std::string& l2) { return test_support::tle_from(l1, l2); }

// The ISS element set under catalogue number `number`, its mean anomaly advanced by about
// `km_ahead` km of track (the field has four decimals: about 1.2 km resolution), with the
// satellite id `id`. Same mean motion and drag: the spacing holds for days.
inline orv::Satellite iss_ahead(int number, double km_ahead, const std::string& id) {
  char l1[80], l2[80];
  const double m = kIssMeanAnomaly + km_ahead / kIssSemiMajorAxis * kDeg;
  std::snprintf(l1, sizeof l1, "1 %05dU 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927", number);
  std::snprintf(l2, sizeof l2, "2 %05d  51.6416 247.4627 0006703 130.5360 %8.4f 15.72125391563537", number, m);
  orv::Satellite s(tle(l1, l2));
  s.id = id;
  return s;
}

inline orv::Satellite geo(const std::string& id) {
  orv::Satellite s(tle(kGeo1, kGeo2));
  s.id = id;
  return s;
}

inline orv::CartesianVector position_of(const orv::Satellite& s, const orv::Epoch& epoch) {
  auto st = s.get_state_at_epoch(epoch);
  if (!st) throw std::runtime_error("no state");
  return st->position;
}

// TEME position (km) of a site on the WGS-72 ellipsoid (deg, deg, km) at a UTC day count,
// rotated by the IAU 1982 Greenwich mean sidereal time (ERFA).
inline orv::CartesianVector site_teme(double lat, double lon, double alt, double ds50) {
  double efg[3];
  if (eraGd2gce(6378.135, 1.0 / 298.26, lon / kDeg, lat / kDeg, alt, efg) != 0) throw std::runtime_error("eraGd2gce");
  const double g = eraGmst82(kDs50Jd, ds50), c = std::cos(g), s = std::sin(g);
  return {c * efg[0] - s * efg[1], s * efg[0] + c * efg[1], efg[2]};
}

// The test site: 51 N, 0 E, 0.1 km (three ISS passes above 20 deg in the first half day).
inline orv::CartesianVector site_at(const orv::Epoch& epoch) {
  return site_teme(51.0, 0.0, 0.1, epoch.days_since_1950);
}

// Epochs on a one-minute grid over [start, end] at which `s` stands at least `min_el`
// degrees above the site's geocentric horizon.
inline std::vector<orv::Epoch> sightings(const orv::Satellite& s, double start, double end, double min_el) {
  std::vector<orv::Epoch> out;
  for (double t = start; t <= end; t += 1.0 / 1440.0) {
    const orv::Epoch e = utc(t);
    const orv::CartesianVector site = site_at(e);
    const orv::CartesianVector los = position_of(s, e) - site;
    const double sin_el = los.dot(site) / (los.magnitude() * site.magnitude());
    if (sin_el >= std::sin(min_el / kDeg)) out.push_back(e);
  }
  return out;
}

// An observation from the test site of the satellite `s` at `epoch`, along the exact line
// of sight, by `sensor`, filed under `filed_under` when given.
inline orv::Observation observe(const orv::Satellite& s, const orv::Epoch& epoch, const orv::Sensor& sensor,
                                const std::string& filed_under = "") {
  const orv::CartesianVector site = site_at(epoch);
  const orv::CartesianVector los = position_of(s, epoch) - site;
  const double n = los.magnitude();
  const double ra = std::atan2(los.y, los.x) * kDeg, dec = std::asin(los.z / n) * kDeg;
  auto o = orv::Observation::create(sensor, epoch, orv::TopocentricElements(ra, dec), site);
  if (!o) throw std::runtime_error(o.error());
  if (!filed_under.empty()) o->set_observed_satellite_id(filed_under);
  return std::move(*o);
}

}  // namespace xtag_test
