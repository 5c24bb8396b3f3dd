// saal::astro: frame rotations, geodetic and topocentric conversions, element conversions
// and the Sun and Moon (libastrofunc).
//
// Day counts are days since 1950 on the UTC scale; the J2000 rotations take the TAI count
// themselves. Angles are degrees unless named otherwise (sidereal angles are radians).
// Array layouts (positions):
//   State (6):        position x, y, z (km), velocity x, y, z (km/s)
//   Geodetic (3):     latitude (deg), longitude (deg), altitude (km), WGS-72 ellipsoid
//   Keplerian (6):    the library element order: semi-major axis (km), eccentricity,
//                     inclination, mean anomaly, node, argument of perigee (deg)
//   Equinoctial (6):  a_f, a_g, chi, psi, mean longitude (deg), mean motion (rev/day)
//   Topocentric (10): RA, Dec, Az, El (deg), range (km), RA rate, Dec rate, Az rate,
//                     El rate (deg/s), range rate (km/s)
//   Horizon (6):      range (km), Az, El (deg), range rate (km/s), Az rate, El rate (deg/s)
//   SunMoon (6):      Sun position (0..2), Moon position (3..5), km, TEME of date
// Only efg_to_lla, teme_to_topo and horizon_to_teme can fail; the others return what the
// library wrote.
#pragma once

#include <array>
#include <span>
#include <string>
#include <utility>

#include "saal/src/result.h"

namespace saal::astro {

using Vec3 = std::array<double, 3>;
using State = std::array<double, 6>;
using Geodetic = std::array<double, 3>;
using KeplerianArray = std::array<double, 6>;
using EquinoctialArray = std::array<double, 6>;
using TopoArray = std::array<double, 10>;
using HorizonArray = std::array<double, 6>;
using SunMoon = std::array<double, 6>;

// Number of IAU-1980 nutation terms in every rotation to or from J2000.
inline constexpr int kNutationTerms = 106;

// ---- frame rotations of a state at a UTC day count (cannot fail) ----
State ecr_to_efg(double ds50_utc, const State& state);
State efg_to_ecr(double ds50_utc, const State& state);
State efg_to_teme(double ds50_utc, const State& state);
State teme_to_efg(double ds50_utc, const State& state);
State ecr_to_teme(double ds50_utc, const State& state);
State teme_to_ecr(double ds50_utc, const State& state);
State teme_to_j2000(double ds50_utc, const State& state);
State j2000_to_teme(double ds50_utc, const State& state);
State efg_to_j2000(double ds50_utc, const State& state);
State ecr_to_j2000(double ds50_utc, const State& state);
State j2000_to_efg(double ds50_utc, const State& state);
State j2000_to_ecr(double ds50_utc, const State& state);

// ---- geodetic and observer conversions ----
// EFG position (km) to geodetic. The zero vector is refused without a library call
// ("Input EFG position is zero vector."); an all-zero result is the last error message.
Result<Geodetic> efg_to_lla(const Vec3& efg);
// Geodetic to TEME position (km) at a UTC day count.
Vec3 lla_to_teme(double ds50_utc, const Geodetic& lla);
// TEME position to geodetic with a given Greenwich angle (radians).
Geodetic gst_teme_to_lla(double greenwich_angle, const Vec3& teme);
// TEME position to geodetic at a UTC day count.
Geodetic time_teme_to_lla(double ds50_utc, const Vec3& teme);
// Topocentric quantities of a satellite state (TEME) seen from a sensor (TEME position);
// lst is the local sidereal angle (radians), latitude the sensor's geodetic latitude (deg).
// An all-zero result is the last error message.
Result<TopoArray> teme_to_topo(double lst, double latitude, const Vec3& sensor_teme,
                               const State& satellite_teme);
// TEME state of a target given in horizon coordinates from a sensor; an all-zero result
// is the last error message.
Result<State> horizon_to_teme(double lst, double latitude, const Vec3& sensor_teme,
                              const HorizonArray& horizon);
// Right ascension and declination (deg) at mean equinox `equinox_code` (MeanEquinox
// numbers) to true of date, and back.
std::pair<double, double> topo_meme_to_teme(int equinox_code, double ds50_utc, double ra, double dec);
std::pair<double, double> topo_teme_to_meme(int equinox_code, double ds50_utc, double ra, double dec);
// Right ascension and declination (deg) to azimuth and elevation (deg) for an observer
// given as (latitude, longitude, ...) in degrees; only the first two elements are read,
// and there must be at least two (std::out_of_range otherwise).
std::pair<double, double> time_ra_dec_to_az_el(double ds50_utc, std::span<const double> observer,
                                               double ra, double dec);

// ---- element conversions (cannot fail) ----
KeplerianArray cartesian_to_keplerian(const State& state);
State keplerian_to_cartesian(const KeplerianArray& elements);
KeplerianArray equinoctial_to_keplerian(const EquinoctialArray& elements);
EquinoctialArray keplerian_to_equinoctial(const KeplerianArray& elements);
// Osculating elements to SGP4 (Brouwer) mean elements.
KeplerianArray osculating_to_mean(const KeplerianArray& elements);
// Semi-major axis (km) <-> mean motion (rev/day).
double sma_to_mean_motion(double semi_major_axis);
double mean_motion_to_sma(double mean_motion);
// Mean motion (rev/day) between the Brouwer and Kozai conventions; inclination in degrees.
double brouwer_to_kozai(double eccentricity, double inclination, double brouwer_mean_motion);
double kozai_to_brouwer(double eccentricity, double inclination, double kozai_mean_motion);

// ---- Sun and Moon ----
SunMoon get_jpl_sun_and_moon_position(double ds50_utc);
// The ephemeris file and its validity span, 1960 to 2050. No status is read.
void set_jpl_ephemeris_file_path(const std::string& path);

}  // namespace saal::astro
