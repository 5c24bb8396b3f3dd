// Helpers of the association tests: ISS-like element sets placed a chosen distance along
// the ISS's track, and observations whose line of sight is aimed so that a satellite's
// residual range takes a chosen value. The aiming is closed-form geometry: a line of sight
// at angle theta from the direction to a satellite at distance rho puts the pseudo-observed
// point (the line of sight stretched to rho) at the chord 2 rho sin(theta / 2) from it.
#pragma once

#include "tests/cpp/support/tle_text.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/bodies/satellite_member.h"
#include "src/elements/tle.h"
#include "src/estimation/observation/observation.h"

namespace assoc_test {

inline constexpr double kDeg = 57.29577951308232;
// ISS (ZARYA), epoch 2008-09-20 12:25:40 UTC (day count 21448.51782528).
inline constexpr double kIssEpoch = 21448.51782528;
inline constexpr double kIssMeanAnomaly = 325.0288;  // deg
inline constexpr double kIssSemiMajorAxis = 6725.0;  // km, approximately
inline const char* kIss1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
// A geostationary element set of the same day, written for these tests.
inline const char* kGeo1 = "1 90001U 04022A   08264.50000000 -.00000120  00000-0  00000+0 0  9991";
inline const char* kGeo2 = "2 90001   0.0268  62.4710 0002569 281.9466 310.3940  1.00272480 15665";

// The epoch of the observations of these tests: 20 minutes after the ISS epoch.
inline orv::Epoch test_epoch() { return orv::Epoch(kIssEpoch + 20.0 / 1440.0, orv::TimeSystem::UTC); }

using test_support::with_check_digit;

inline orv::TLE tle(const std::string& l1, const std::string& l2) { return test_support::tle_from(l1, l2); }

// The ISS element set with its mean anomaly advanced by about `km_ahead` km of track
// (the field has four decimals: about 0.85 km resolution).
inline orv::Satellite iss_ahead(double km_ahead = 0.0) {
  char l2[80];
  const double m = kIssMeanAnomaly + km_ahead / kIssSemiMajorAxis * kDeg;
  std::snprintf(l2, sizeof l2, "2 25544  51.6416 247.4627 0006703 130.5360 %8.4f 15.72125391563537", m);
  return orv::Satellite(tle(kIss1, l2));
}

inline orv::Satellite geo() { return orv::Satellite(tle(kGeo1, kGeo2)); }

inline orv::CartesianState state_of(const orv::Satellite& s, const orv::Epoch& epoch) {
  auto st = s.get_state_at_epoch(epoch);
  if (!st) throw std::runtime_error("no state");
  return *st;
}

// A point on the sphere of radius 6378.135 km straight below the position.
inline orv::CartesianVector below(const orv::CartesianVector& r) {
  const double k = 6378.135 / r.magnitude();
  return {r.x * k, r.y * k, r.z * k};
}

inline orv::CartesianVector scaled(const orv::CartesianVector& v, double k) { return {v.x * k, v.y * k, v.z * k}; }
inline orv::CartesianVector unit(const orv::CartesianVector& v) { return scaled(v, 1.0 / v.magnitude()); }
inline orv::CartesianVector cross(const orv::CartesianVector& a, const orv::CartesianVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The angle at the observer that gives residual range x (km) for a target at distance rho.
inline double angle_for(double x, double rho) { return 2.0 * std::asin(x / (2.0 * rho)); }

// An observation at `site` and `epoch` along `direction` (made a unit vector through its
// right ascension and declination, as the observation holds it).
inline orv::Observation observe(const orv::CartesianVector& site, const orv::Epoch& epoch,
                                const orv::CartesianVector& direction, const std::string& id = "") {
  const orv::CartesianVector u = unit(direction);
  const double ra = std::atan2(u.y, u.x) * kDeg, dec = std::asin(u.z) * kDeg;
  auto o = orv::Observation::create(orv::Sensor(0.01), epoch, orv::TopocentricElements(ra, dec), site);
  if (!o) throw std::runtime_error(o.error());
  if (!id.empty()) o->set_id(id);
  return std::move(*o);
}

// A unit line of sight from `site` at residual range x1 from the target at p1 and x2 from
// the one at p2 (the intersection of two cones about the two directions; the solution on
// the positive side of d1 x d2).
inline orv::CartesianVector aim_between(const orv::CartesianVector& site, const orv::CartesianVector& p1, double x1,
                                        const orv::CartesianVector& p2, double x2) {
  const orv::CartesianVector d1 = unit(p1 - site), d2 = unit(p2 - site);
  const double c1 = std::cos(angle_for(x1, (p1 - site).magnitude()));
  const double c2 = std::cos(angle_for(x2, (p2 - site).magnitude()));
  const double g = d1.dot(d2);
  // u = a d1 + b d2 + c n: a + b g = c1, a g + b = c2.
  const double det = 1.0 - g * g;
  const double a = (c1 - g * c2) / det, b = (c2 - g * c1) / det;
  const orv::CartesianVector in_plane = scaled(d1, a) + scaled(d2, b);
  const double rest = 1.0 - in_plane.dot(in_plane);
  if (rest < 0.0) throw std::runtime_error("the two residual ranges cannot be met together");
  return in_plane + scaled(unit(cross(d1, d2)), std::sqrt(rest));
}

// Members under the given keys (pointers into the two vectors, which must outlive them).
inline std::vector<orv::SatelliteMember> members_of(const std::vector<std::string>& keys,
                                                   const std::vector<orv::Satellite>& satellites) {
  std::vector<orv::SatelliteMember> out;
  for (std::size_t i = 0; i < keys.size(); ++i) out.push_back({&keys[i], &satellites[i]});
  return out;
}

}  // namespace assoc_test
