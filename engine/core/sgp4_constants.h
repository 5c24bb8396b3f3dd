// Constants of the SGP4/SDP4 model (engine-internal).
//
// Earth model: WGS-72, as the element sets of the US catalogue are fitted with it
// (Hoots & Roehrich, Spacetrack Report No. 3, 1980, section 12; Vallado, Crawford, Hujsak &
// Kelso, "Revisiting Spacetrack Report #3", AIAA 2006-6753, getgravconst).
// Units of the model: distance in Earth radii (ER), time in minutes, angles in radians.
#pragma once

#include <cmath>

namespace saalengine::sgp4 {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kDeg2Rad = kPi / 180.0;
inline constexpr double kRad2Deg = 180.0 / kPi;
inline constexpr double kTwoThirds = 2.0 / 3.0;

// WGS-72.
inline constexpr double kMu = 398600.8;            // km^3/s^2
inline constexpr double kEarthRadiusKm = 6378.135;  // km
inline constexpr double kJ2 = 0.001082616;
inline constexpr double kJ3 = -0.00000253881;
inline constexpr double kJ4 = -0.00000165597;
inline constexpr double kJ3OverJ2 = kJ3 / kJ2;

// sqrt(mu) in ER^1.5/min: 60 / sqrt(re^3 / mu).
inline const double kXke = 60.0 / std::sqrt(kEarthRadiusKm * kEarthRadiusKm * kEarthRadiusKm / kMu);
// Velocity unit: ER/min in km/s.
inline const double kVelKmPerSec = kEarthRadiusKm * kXke / 60.0;

// Minutes per day over 2 pi: rev/day to rad/min divisor.
inline constexpr double kRevPerDayToRadPerMin = 1440.0 / (2.0 * kPi);

// Drag model: the reference altitude parameter s (78 km) and (q0 - s)^4 with q0 = 120 km.
inline constexpr double kS0Km = 78.0;
inline constexpr double kQ0Km = 120.0;

// Orbital period from which the deep-space (SDP4) model is used, minutes.
inline constexpr double kDeepSpacePeriodMin = 225.0;

}  // namespace saalengine::sgp4
