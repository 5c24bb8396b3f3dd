// Shared pieces of the estimation tests: scratch files, the fixture paths, a capturing
// logger, and the independent oracles (ERFA) for geodetic positions, sidereal time and
// the direction conversions of the observation intake.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "src/lib/log.h"

namespace est_test {

// Fixture files of tests/data/obs.
std::string fixture(const std::string& name);
// Writes text to a new file of this process's scratch directory and returns its path.
std::string write_file(const std::string& name, const std::string& text);
// A path in the scratch directory that does not exist.
std::string missing_path(const std::string& name);

// Number of records in the libraries' observation and sensor stores.
int stored_observations();
int stored_sensors();

// Log records captured from the core (installed once per process).
struct Record {
  orv::log::Level level;
  std::string target;
  std::string message;
};
void start_capture();
std::vector<Record> captured();

// ---- oracles ----
constexpr double kDs50Jd = 2433281.5;
constexpr double kRad = 0.017453292519943295;
constexpr double kDeg = 57.29577951308232;
constexpr double kEarthRotation = 7.292115e-5;  // rad/s, IERS nominal

using Vec3 = std::array<double, 3>;

// WGS-72 geodetic (deg, deg, km) -> Earth-fixed (km), eraGd2gce.
Vec3 geodetic_to_efg(double lat, double lon, double alt);
// Earth-fixed (km) -> WGS-72 geodetic (deg, deg, km), eraGc2gde.
Vec3 efg_to_geodetic(const Vec3& efg);
// IAU 1982 Greenwich mean sidereal time (rad) of a UTC day count, eraGmst82 at UT1 (the
// UT1 count from the libraries' time constants).
double gmst(double ds50_utc);
// Earth-fixed -> TEME of date: a rotation by GMST about the pole.
Vec3 efg_to_teme(const Vec3& efg, double ds50_utc);
// TT day count of a UTC day count (eraDat leap seconds).
double tt_of(double ds50_utc);

struct RaDec {
  double ra, dec;  // deg
};
// Topocentric TEME right ascension and declination of a direction given by azimuth and
// elevation (deg) at an observer of geodetic latitude/longitude (deg): eraAe2hd with the
// local sidereal angle GMST + longitude.
RaDec az_el_to_teme(double az, double el, double lat, double lon, double ds50_utc);
// Rates (deg/s) of the same direction when azimuth and elevation change at az_rate and
// el_rate (deg/s), as seen in inertial axes (the observer turns with the Earth).
RaDec az_el_rates_to_teme(double az, double el, double az_rate, double el_rate, double lat);
// Mean J2000 (FK5) right ascension and declination -> TEME of date (eraPnm80, eraEqeq94).
RaDec j2000_to_teme(double ra, double dec, double ds50_utc);
// Mean equator and equinox of 1 January 00:00 UTC of the year -> TEME of date (eraPmat76).
RaDec mean_of_year_to_teme(double ra, double dec, double ds50_utc, int year);
// FK4 B1950 -> TEME of date (eraFk45z at the date's Besselian epoch, then as J2000).
RaDec b1950_to_teme(double ra, double dec, double ds50_utc);
// Difference of two angles in degrees, in (-180, 180].
double angle_diff(double a, double b);

}  // namespace est_test
