// Test helpers of the estimator tests: published element sets, element sets of other types
// built from them, synthetic observations and separations of two orbits.
#pragma once

#include "tests/cpp/support/tle_text.h"

#include <erfa.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/elements/tle.h"
#include "src/estimation/observation/observation.h"

namespace bls_test {

inline constexpr double kMinute = 1.0 / 1440.0;

// ISS (ZARYA), 2008-09-20 (day count 21448.51782528): near Earth, B* -1.1606e-5.
inline const char* kIss1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline const char* kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
// CBERS 2: near Earth, sun-synchronous, e < 1e-4, B* 3.594e-5.
inline const char* kCbers1 = "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836";
inline const char* kCbers2 = "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550";
// NAVSTAR 53: 12 h, deep space (SDP4).
inline const char* kGps1 = "1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459";
inline const char* kGps2 = "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443";
// MOLNIYA 2-14: 12 h resonant, e = 0.69.
inline const char* kMolniya1 = "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813";
inline const char* kMolniya2 = "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656";

using test_support::with_check_digit;

inline orv::TLE tle(const char* l1, const char* l2) { return test_support::tle_from(l1, l2); }

// The same elements as another element type, with the given force properties (a Kozai
// set's stored axis is its Brouwer one, so the orbit is the same one up to the model).
inline orv::TLE retyped(const orv::TLE& base, orv::KeplerianType type, const orv::ForceProperties& forces) {
  orv::KeplerianState state = base.keplerian_state;
  state.keplerian_type = type;
  auto t = orv::TLE::create(base.id, base.norad_id, base.name, base.classification, base.designator, state, forces);
  if (!t) throw std::runtime_error(t.error());
  return *t;
}

inline orv::Epoch utc(double days) { return orv::Epoch(days, orv::TimeSystem::UTC); }

using V3 = std::array<double, 3>;
inline double distance(const orv::CartesianVector& a, const orv::CartesianVector& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace bls_test

// ---- synthetic observations (ERFA geometry, independent of the libraries' topocentric
// conversion): WGS-72 ellipsoid, IAU 1982 sidereal time with UT1 = UTC (no time constants
// are loaded in the test processes) ----

namespace bls_test {

inline constexpr double kDs50Jd = 2433281.5;
inline constexpr double kRad = 0.017453292519943295;

struct Site {
  double latitude, longitude, altitude;  // deg, deg, km
};

inline const std::vector<Site> kSites = {{39.0, -104.8, 1.9}, {35.7, 139.7, 0.1}, {-31.9, 115.9, 0.0}};

// TEME position (km) of a geodetic point at a UTC day count, and its local vertical.
inline void site_teme(const Site& s, double ds50, V3& position, V3& up) {
  double efg[3];
  eraGd2gce(6378.135, 1.0 / 298.26, s.longitude * kRad, s.latitude * kRad, s.altitude, efg);
  const double g = eraGmst82(kDs50Jd, ds50), c = std::cos(g), sn = std::sin(g);
  position = {c * efg[0] - sn * efg[1], sn * efg[0] + c * efg[1], efg[2]};
  const double lat = s.latitude * kRad, lon = s.longitude * kRad + g;
  up = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Geodetic latitude, longitude (deg) and altitude (km) of a TEME position at a day count.
inline V3 teme_to_geodetic(const V3& r, double ds50) {
  const double g = eraGmst82(kDs50Jd, ds50), c = std::cos(g), s = std::sin(g);
  double efg[3] = {c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]};
  double lon = 0, lat = 0, h = 0;
  eraGc2gde(6378.135, 1.0 / 298.26, efg, &lon, &lat, &h);
  return {lat / kRad, lon / kRad, h};
}

struct ObservationPlan {
  double start = 0.0, end = 0.0;  // day counts (UTC)
  double step = 60.0 / 86400.0;   // days
  double min_elevation = 10.0;    // deg
  double angular_noise = 0.002;   // deg: sensor figure, and the sigma of the added noise
  bool add_noise = false;
  std::optional<double> range_noise;  // km: range measured when present
  unsigned seed = 7;
};

// Right ascension and declination (and range) of the truth set from every site above the
// minimum elevation, on the plan's grid.
inline std::vector<orv::Observation> observe(const orv::TLE& truth, const ObservationPlan& plan,
                                             const std::vector<Site>& sites = kSites) {
  std::mt19937 rng(plan.seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  std::vector<orv::Observation> out;
  for (double t = plan.start; t <= plan.end; t += plan.step) {
    auto state = truth.get_cartesian_state_at_epoch(utc(t));
    if (!state) throw std::runtime_error(state.error());
    const V3 r = state->position.to_array();
    for (const Site& s : sites) {
      V3 o, up;
      site_teme(s, t, o, up);
      const V3 d = {r[0] - o[0], r[1] - o[1], r[2] - o[2]};
      const double rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const double elevation = std::asin((d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / rho) / kRad;
      if (elevation < plan.min_elevation) continue;
      double ra = std::atan2(d[1], d[0]) / kRad, dec = std::asin(d[2] / rho) / kRad;
      if (ra < 0) ra += 360.0;
      // The sensor's figure is the sigma of each angle as measured (degrees of right
      // ascension, degrees of declination).
      if (plan.add_noise) {
        ra += plan.angular_noise * gauss(rng);
        dec += plan.angular_noise * gauss(rng);
      }
      orv::Sensor sensor(plan.angular_noise);
      orv::TopocentricElements topo(ra, dec);
      if (plan.range_noise) {
        sensor.range_noise = *plan.range_noise;
        topo.range = rho + (plan.add_noise ? *plan.range_noise * gauss(rng) : 0.0);
      }
      auto ob = orv::Observation::create(sensor, utc(t), topo, orv::CartesianVector::from_array(o));
      if (!ob) throw std::runtime_error(ob.error());
      out.push_back(std::move(*ob));
    }
  }
  return out;
}

// Largest distance (km) between the positions of two element sets on a grid over a span.
inline double worst_separation(const orv::TLE& a, const orv::TLE& b, double start, double end,
                               double step = 10.0 * kMinute) {
  double worst = 0.0;
  for (double t = start; t <= end; t += step) {
    auto sa = a.get_cartesian_state_at_epoch(utc(t));
    auto sb = b.get_cartesian_state_at_epoch(utc(t));
    if (!sa || !sb) throw std::runtime_error("propagation failed");
    worst = std::max(worst, distance(sa->position, sb->position));
  }
  return worst;
}

// The set with its elements displaced (a km, angles deg).
inline orv::TLE displaced(const orv::TLE& base, double da, double dnode, double dmean, double dincl = 0.0) {
  orv::KeplerianState s = base.keplerian_state;
  s.elements.semi_major_axis += da;
  s.elements.raan += dnode;
  s.elements.mean_anomaly += dmean;
  s.elements.inclination += dincl;
  auto t = orv::TLE::create(base.id, base.norad_id, base.name, base.classification, base.designator, s,
                            base.force_properties);
  if (!t) throw std::runtime_error(t.error());
  return *t;
}

}  // namespace bls_test

namespace bls_test {

// The set after an impulsive in-track velocity change dv (km/s) at day count tm: the
// state of `pre` at tm with dv added along the in-track axis (radial x in-track =
// cross-track), as an osculating set at tm (the propagator converts it to mean elements).
inline orv::TLE manoeuvred(const orv::TLE& pre, double tm, double dv) {
  auto s = pre.get_cartesian_state_at_epoch(utc(tm));
  if (!s) throw std::runtime_error(s.error());
  const V3 r = s->position.to_array(), v = s->velocity.to_array();
  auto cross = [](const V3& a, const V3& b) {
    return V3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto unit = [](const V3& a) {
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return V3{a[0] / n, a[1] / n, a[2] / n};
  };
  const V3 radial = unit(r), cross_track = unit(cross(r, v)), in_track = cross(cross_track, radial);
  orv::CartesianState post = *s;
  post.velocity = orv::CartesianVector(v[0] + dv * in_track[0], v[1] + dv * in_track[1], v[2] + dv * in_track[2]);
  orv::KeplerianState k = post.to_keplerian();
  k.keplerian_type = orv::KeplerianType::Osculating;
  auto t =
      orv::TLE::create(pre.id, pre.norad_id, pre.name, pre.classification, pre.designator, k, pre.force_properties);
  if (!t) throw std::runtime_error(t.error());
  return *t;
}

}  // namespace bls_test
