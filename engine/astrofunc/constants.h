// Physical constants and unit factors of libastrofunc (engine-internal).
//
// Earth model: WGS-72, the model of the SGP4 theory and its element sets
//   (Hoots & Roehrich, Spacetrack Report #3, 1980; Vallado et al., AIAA 2006-6753).
#pragma once

namespace saalengine::astro {

constexpr double kPi = 3.141592653589793238462643;
constexpr double kTwoPi = 6.283185307179586476925287;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kArcsecToRad = kDegToRad / 3600.0;
constexpr double kSecPerDay = 86400.0;

// JD of day count 0 (1950 January 0.0): JD = ds50 + kDs50Jd.
constexpr double kDs50Jd = 2433281.5;
// MJD = ds50 + kDs50Mjd.
constexpr double kDs50Mjd = 33281.0;

// WGS-72 ellipsoid and gravity.
constexpr double kEarthRadiusKm = 6378.135;       // equatorial radius a
constexpr double kFlattening = 1.0 / 298.26;      // f
constexpr double kMuKm3s2 = 398600.8;             // GM (km^3/s^2)
constexpr double kJ2 = 0.001082616;               // second zonal harmonic

// Earth rotation rate (rad/s) of the velocity transformation between inertial and Earth-fixed
// frames, the value of Vallado et al. (AIAA 2006-6753, teme2ecef, length-of-day excess
// ignored). The IAU 1982 GMST advances 9.7e-8 faster (7.2921158553e-5 rad/s, the rate
// against the moving equinox): a 3e-7 km/s difference at geostationary distance.
constexpr double kEarthRotRadPerSec = 7.292115146706979e-5;

// Astronomical unit (km), IAU 2012 Resolution B2.
constexpr double kAuKm = 149597870.7;

// TT - TAI (s).
constexpr double kTtMinusTaiSec = 32.184;

}  // namespace saalengine::astro
