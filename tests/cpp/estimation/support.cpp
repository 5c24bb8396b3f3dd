/*
 * Implements the oracles and helpers declared in support.h on top of ERFA and the libraries' C
 * interfaces. Geodetic conversions use the WGS-72 constants below. Sidereal time is eraGmst82 at
 * the UT1 that the libraries' time module gives for a UTC day count. The J2000, mean-of-year and
 * B1950 conversions all end in j2000_vector_to_teme, which applies precession-nutation and then
 * removes the equation of the equinoxes. Scratch files live in one per-process directory, and log
 * capture installs a single logger the first time it is needed.
 */
#include "support.h"

#include <erfa.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "saal/src/time.h"
#include "saalengine/obs.h"
#include "saalengine/sensor.h"

namespace est_test {

namespace {

// WGS-72 equatorial radius in km and flattening, passed to eraGd2gce and eraGc2gde.
constexpr double kWgs72A = 6378.135;
constexpr double kWgs72F = 1.0 / 298.26;

// The directory is named after the process id, so concurrent test processes get separate
// directories. The destructor passes an error_code, so a failed removal does not throw.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    dir = std::filesystem::temp_directory_path() / ("orv_estimation_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Created on the first call to write_file or missing_path and destroyed at program exit, which
// removes every scratch file.
Scratch& scratch() {
  static Scratch s;
  return s;
}

class Capture : public orv::log::Logger {
 public:
  // Every level and target is accepted here, so which records arrive is decided by set_max_level
  // alone.
  bool enabled(orv::log::Level, std::string_view) override { return true; }
  void log(orv::log::Level level, std::string_view target, std::string message) override {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back({level, std::string(target), std::move(message)});
  }
  // Hands over the records captured so far under the lock. start_capture calls it and discards the
  // result to begin a fresh capture.
  std::vector<Record> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(records_);
  }

 private:
  std::mutex mutex_;
  std::vector<Record> records_;
};

Capture& capture() {
  // Installed once, on the first call, and never deleted, so the logger pointer stays valid for
  // the life of the process.
  static Capture* c = [] {
    auto* logger = new Capture;
    orv::log::set_logger(logger);
    orv::log::set_max_level(orv::log::Level::Debug);
    return logger;
  }();
  return *c;
}

RaDec to_ra_dec(const double v[3]) {
  double ra = 0.0, dec = 0.0;
  double w[3] = {v[0], v[1], v[2]};
  // eraC2s returns right ascension in (-pi, pi], and eraAnp wraps it to [0, 2pi) before the
  // conversion to degrees.
  eraC2s(w, &ra, &dec);
  return {eraAnp(ra) * kDeg, dec * kDeg};
}

// J2000 vector -> TEME right ascension and declination at the TT date.
RaDec j2000_vector_to_teme(const double v[3], double tt) {
  double npb[3][3], tod[3], w[3] = {v[0], v[1], v[2]};
  // eraPnm80 gives the matrix from mean J2000 to true equator and equinox of date. TEME shares
  // that equator but is measured from the mean equinox, hence the equation-of-equinoxes shift
  // below.
  eraPnm80(kDs50Jd, tt, npb);
  eraRxp(npb, w, tod);
  RaDec r = to_ra_dec(tod);
  // Adding 360 before fmod keeps the result in [0, 360) after subtracting a small angle from a
  // value near 0.
  r.ra = std::fmod(r.ra - eraEqeq94(kDs50Jd, tt) * kDeg + 360.0, 360.0);
  return r;
}

}  // namespace

std::string fixture(const std::string& name) { return std::string(ORV_TEST_DATA_DIR) + "/obs/" + name; }

std::string write_file(const std::string& name, const std::string& text) {
  const std::filesystem::path p = scratch().dir / name;
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  return p.string();
}

std::string missing_path(const std::string& name) { return (scratch().dir / "absent" / name).string(); }

int stored_observations() { return ObsGetCount(); }
int stored_sensors() { return SensorGetCount(); }

void start_capture() { (void)capture().take(); }
std::vector<Record> captured() { return capture().take(); }

Vec3 geodetic_to_efg(double lat, double lon, double alt) {
  Vec3 xyz{};
  // eraGd2gce takes longitude before latitude, both in radians. The height is in km because the
  // radius is in km.
  eraGd2gce(kWgs72A, kWgs72F, lon * kRad, lat * kRad, alt, xyz.data());
  return xyz;
}

Vec3 efg_to_geodetic(const Vec3& efg) {
  double lon = 0.0, lat = 0.0, h = 0.0;
  double xyz[3] = {efg[0], efg[1], efg[2]};
  eraGc2gde(kWgs72A, kWgs72F, xyz, &lon, &lat, &h);
  return {lat * kDeg, lon * kDeg, h};
}

double gmst(double ds50_utc) { return eraGmst82(kDs50Jd, saal::time::utc_to_ut1(ds50_utc)); }

Vec3 efg_to_teme(const Vec3& efg, double ds50_utc) {
  const double g = gmst(ds50_utc);
  // Rotation about the pole by +GMST: Earth-fixed axes turned into TEME of date.
  return {std::cos(g) * efg[0] - std::sin(g) * efg[1], std::sin(g) * efg[0] + std::cos(g) * efg[1], efg[2]};
}

double tt_of(double ds50_utc) {
  int iy = 0, im = 0, id = 0;
  double fd = 0.0, dat = 0.0;
  eraJd2cal(kDs50Jd, ds50_utc, &iy, &im, &id, &fd);
  eraDat(iy, im, id, fd, &dat);
  // TT = UTC + (TAI-UTC) + 32.184 s, converted to days; for example, dat = 37 s adds 69.184 s,
  // about 8.007e-4 days.
  return ds50_utc + (dat + 32.184) / 86400.0;
}

RaDec az_el_to_teme(double az, double el, double lat, double lon, double ds50_utc) {
  double ha = 0.0, dec = 0.0;
  eraAe2hd(az * kRad, el * kRad, lat * kRad, &ha, &dec);
  const double lst = gmst(ds50_utc) + lon * kRad;
  // Right ascension = local sidereal angle minus hour angle, wrapped to [0, 2pi).
  return {eraAnp(lst - ha) * kDeg, dec * kDeg};
}

RaDec az_el_rates_to_teme(double az, double el, double az_rate, double el_rate, double lat) {
  // Central differences of the hour angle and declination along the horizon motion.
  const double h = 1e-2;  // s
  double ha_p = 0.0, dec_p = 0.0, ha_m = 0.0, dec_m = 0.0;
  eraAe2hd((az + az_rate * h) * kRad, (el + el_rate * h) * kRad, lat * kRad, &ha_p, &dec_p);
  eraAe2hd((az - az_rate * h) * kRad, (el - el_rate * h) * kRad, lat * kRad, &ha_m, &dec_m);
  // remainder keeps the hour-angle difference continuous across ±pi. Since ra = lst - ha, the
  // inertial right-ascension rate is the Earth's rotation rate minus the hour-angle rate.
  const double ha_rate = std::remainder(ha_p - ha_m, 2.0 * M_PI) / (2.0 * h);
  const double dec_rate = (dec_p - dec_m) / (2.0 * h);
  return {(kEarthRotation - ha_rate) * kDeg, dec_rate * kDeg};
}

RaDec j2000_to_teme(double ra, double dec, double ds50_utc) {
  double v[3];
  eraS2c(ra * kRad, dec * kRad, v);
  return j2000_vector_to_teme(v, tt_of(ds50_utc));
}

RaDec mean_of_year_to_teme(double ra, double dec, double ds50_utc, int year) {
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, 1, 1, &djm0, &djm);
  // djm is the modified Julian date of 1 January, so adding 2400000.5 and subtracting kDs50Jd
  // gives the day count tt_of expects.
  const double tt_year = tt_of(djm + 2400000.5 - kDs50Jd);
  double p[3][3], v[3], j2000[3];
  eraPmat76(kDs50Jd, tt_year, p);  // J2000 -> mean of 1 January
  eraS2c(ra * kRad, dec * kRad, v);
  // eraTrxp applies the transpose of the precession matrix, taking the mean-of-year vector back to
  // J2000.
  eraTrxp(p, v, j2000);
  return j2000_vector_to_teme(j2000, tt_of(ds50_utc));
}

RaDec b1950_to_teme(double ra, double dec, double ds50_utc) {
  const double tt = tt_of(ds50_utc);
  double r2000 = 0.0, d2000 = 0.0;
  // eraFk45z is evaluated at the Besselian epoch of the observation date, and its J2000 result
  // then follows the J2000 path.
  eraFk45z(ra * kRad, dec * kRad, eraEpb(kDs50Jd, tt), &r2000, &d2000);
  double v[3];
  eraS2c(r2000, d2000, v);
  return j2000_vector_to_teme(v, tt);
}

double angle_diff(double a, double b) { return std::remainder(a - b, 360.0); }

}  // namespace est_test
