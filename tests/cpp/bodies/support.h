// Test helpers of the bodies tests: real element sets, epochs, and the ERFA oracles of a
// ground site (WGS-72 ellipsoid, IAU 1982 Greenwich mean sidereal time; no time constants
// are loaded in the test processes, so UT1 = UTC).
#pragma once

#include "tests/cpp/support/tle_text.h"

#include <erfa.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "src/bodies/satellite.h"
#include "src/elements/tle.h"

namespace bodies_test {

inline constexpr double kDs50Jd = 2433281.5;
inline constexpr double kRad = 0.017453292519943295;
inline constexpr double kA = 6378.135;  // WGS-72 equatorial radius, km
inline constexpr double kF = 1.0 / 298.26;
// Earth rotation rate, rad/s (Vallado, Crawford, Hujsak & Kelso, AIAA 2006-6753).
inline constexpr double kOmega = 7.292115146706979e-5;
inline constexpr double kMinute = 1.0 / 1440.0;

// ISS (ZARYA), epoch 2008-09-20 12:25:40 UTC (day count 21448.51782528).
inline const char* kIss1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline const char* kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
inline constexpr double kIssEpoch = 21448.51782528;
// A geostationary element set of the same day, written for these tests.
inline const char* kGeo1 = "1 90001U 04022A   08264.50000000 -.00000120  00000-0  00000+0 0  9991";
inline const char* kGeo2 = "2 90001   0.0268  62.4710 0002569 281.9466 310.3940  1.00272480 15665";
// A companion of the ISS on a neighbouring orbit (node 0.05 deg further east), written
// for these tests: the pair stays within a few tens of km all day.
inline const char* kMate1 = "1 90002U 98067B   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline const char* kMate2 = "2 90002  51.6416 247.5127 0006703 130.5360 325.0288 15.72125391563537";

using test_support::with_check_digit;

inline orv::TLE tle(const char* l1, const char* l2) { return test_support::tle_from(l1, l2); }

inline orv::Satellite iss() { return orv::Satellite(tle(kIss1, kIss2)); }
inline orv::Satellite geo() { return orv::Satellite(tle(kGeo1, kGeo2)); }
inline orv::Satellite mate() { return orv::Satellite(tle(kMate1, kMate2)); }

inline orv::Epoch utc(double days) { return orv::Epoch(days, orv::TimeSystem::UTC); }

using V3 = std::array<double, 3>;

inline double gmst(double ds50) { return eraGmst82(kDs50Jd, ds50); }

// TEME position (km) of a geodetic point (deg, deg, km) at a UTC day count.
inline V3 site_teme(double lat, double lon, double alt, double ds50) {
  double efg[3];
  if (eraGd2gce(kA, kF, lon * kRad, lat * kRad, alt, efg) != 0) throw std::runtime_error("eraGd2gce");
  const double g = gmst(ds50), c = std::cos(g), s = std::sin(g);
  return {c * efg[0] - s * efg[1], s * efg[0] + c * efg[1], efg[2]};
}

// Geodetic latitude, longitude (deg) and altitude (km) of a TEME position at a day count.
inline V3 teme_to_geodetic(const V3& r, double ds50) {
  const double g = gmst(ds50), c = std::cos(g), s = std::sin(g);
  double efg[3] = {c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]};
  double lon = 0, lat = 0, h = 0;
  if (eraGc2gde(kA, kF, efg, &lon, &lat, &h) != 0) throw std::runtime_error("eraGc2gde");
  return {lat / kRad, lon / kRad, h};
}

inline V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const V3& a) { return std::sqrt(dot(a, a)); }

}  // namespace bodies_test
