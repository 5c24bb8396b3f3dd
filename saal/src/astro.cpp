/*
 * Wraps the engine's frame, geodetic, topocentric, element and Sun-Moon routines as functions that
 * take and return fixed-size double arrays. Each six-element state is passed to the engine as a
 * position at data() and a velocity at data()+3, so the two templates can share one call shape
 * across every routine with the same signature. Multi-step rotations go through the Earth-fixed
 * frame and TEME. Only the precession-nutation step gets the UTC count converted to TAI. The three
 * Result-returning conversions treat an all-zero output as failure and read the engine's last
 * error message straight after the call.
 */
#include "saal/src/astro.h"

#include <stdexcept>

#include "saal/src/lib.h"
#include "saal/src/time.h"
#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"

namespace saal::astro {

namespace {

using RotateFn = void (*)(double, const double*, const double*, double*, double*);
using J2000Fn = int (*)(int, int, double, const double*, const double*, double*, double*);

// One Earth-rotation step: position and velocity through f at the UTC count.
template <RotateFn F>
State rotate(double ds50_utc, const State& in) {
  // Value-initialised, so every element is 0.0 until the routine writes position into the first
  // three and velocity into the last three.
  State out{};
  F(ds50_utc, in.data(), in.data() + 3, out.data(), out.data() + 3);
  return out;
}

// One precession-nutation step between TEME of date and J2000 at the TAI count.
template <J2000Fn F>
State rotate_j2000(double ds50_tai, const State& in) {
  // The routine's integer status is thrown away, so these rotations can only report through what
  // they write into out.
  State out{};
  (void)F(0, kNutationTerms, ds50_tai, in.data(), in.data() + 3, out.data(), out.data() + 3);
  return out;
}

// True when every element compares equal to 0.0. This includes -0.0, which compares equal. A NaN
// compares unequal, so one NaN element makes the result false.
template <std::size_t N>
bool all_zero(const std::array<double, N>& a) {
  for (double v : a)
    if (!(v == 0.0)) return false;
  return true;
}

}  // namespace

State ecr_to_efg(double t, const State& s) { return rotate<ECRToEFGTime>(t, s); }
State efg_to_ecr(double t, const State& s) { return rotate<EFGToECRTime>(t, s); }
State efg_to_teme(double t, const State& s) { return rotate<EFGToECITime>(t, s); }
State teme_to_efg(double t, const State& s) { return rotate<ECIToEFGTime>(t, s); }

// Composed as ECR to EFG and then EFG to TEME, both at the same UTC count. teme_to_ecr runs the
// inverse steps in the reverse order.
State ecr_to_teme(double t, const State& s) {
  return rotate<EFGToECITime>(t, rotate<ECRToEFGTime>(t, s));
}

State teme_to_ecr(double t, const State& s) {
  return rotate<EFGToECRTime>(t, rotate<ECIToEFGTime>(t, s));
}

// The caller passes UTC but the precession-nutation routine takes TAI, so the count is converted
// first; a TAI-UTC difference of d seconds adds d/86400 days.
State teme_to_j2000(double t, const State& s) {
  double tai = time::utc_to_tai(t);
  return rotate_j2000<RotDateToJ2K>(tai, s);
}

State j2000_to_teme(double t, const State& s) {
  double tai = time::utc_to_tai(t);
  return rotate_j2000<RotJ2KToDate>(tai, s);
}

// The Earth-rotation step uses the UTC count, and only the final TEME-to-J2000 step gets the TAI
// count.
State efg_to_j2000(double t, const State& s) {
  State teme = rotate<EFGToECITime>(t, s);
  return rotate_j2000<RotDateToJ2K>(time::utc_to_tai(t), teme);
}

State ecr_to_j2000(double t, const State& s) {
  State efg = rotate<ECRToEFGTime>(t, s);
  State teme = rotate<EFGToECITime>(t, efg);
  return rotate_j2000<RotDateToJ2K>(time::utc_to_tai(t), teme);
}

// Mirrors efg_to_j2000 in reverse: J2000 to TEME at the TAI count first, then Earth rotation at
// the UTC count.
State j2000_to_efg(double t, const State& s) {
  State teme = rotate_j2000<RotJ2KToDate>(time::utc_to_tai(t), s);
  return rotate<ECIToEFGTime>(t, teme);
}

State j2000_to_ecr(double t, const State& s) {
  State teme = rotate_j2000<RotJ2KToDate>(time::utc_to_tai(t), s);
  State efg = rotate<ECIToEFGTime>(t, teme);
  return rotate<EFGToECRTime>(t, efg);
}

Result<Geodetic> efg_to_lla(const Vec3& efg) {
  // Checked before the engine call, so this case always gets a fixed message and never depends on
  // what the engine's error buffer holds.
  if (efg[0] == 0.0 && efg[1] == 0.0 && efg[2] == 0.0)
    return err("Input EFG position is zero vector.");
  Geodetic out{};
  EFGPosToLLH(efg.data(), out.data());
  // An all-zero geodetic result is taken as failure, and the message is fetched before any other
  // engine call.
  if (all_zero(out)) return err(get_last_error_message());
  return out;
}

Vec3 lla_to_teme(double ds50_utc, const Geodetic& lla) {
  Vec3 out{};
  LLHToXYZTime(ds50_utc, lla.data(), out.data());
  return out;
}

Geodetic gst_teme_to_lla(double greenwich_angle, const Vec3& teme) {
  Geodetic out{};
  XYZToLLH(greenwich_angle, teme.data(), out.data());
  return out;
}

Geodetic time_teme_to_lla(double ds50_utc, const Vec3& teme) {
  Geodetic out{};
  XYZToLLHTime(ds50_utc, teme.data(), out.data());
  return out;
}

Result<TopoArray> teme_to_topo(double lst, double latitude, const Vec3& sensor_teme,
                               const State& satellite_teme) {
  TopoArray out{};
  ECIToTopoComps(lst, latitude, sensor_teme.data(), satellite_teme.data(), satellite_teme.data() + 3,
                 out.data());
  // Failure only when all ten outputs are zero. Any nonzero element, even a single rate, counts as
  // success.
  if (all_zero(out)) return err(get_last_error_message());
  return out;
}

Result<State> horizon_to_teme(double lst, double latitude, const Vec3& sensor_teme,
                              const HorizonArray& horizon) {
  State out{};
  // Argument order differs from teme_to_topo: the horizon array comes before the sensor position.
  // The state comes back in out[0..2] and out[3..5].
  RAEToECI(lst, latitude, horizon.data(), sensor_teme.data(), out.data(), out.data() + 3);
  if (all_zero(out)) return err(get_last_error_message());
  return out;
}

std::pair<double, double> topo_meme_to_teme(int equinox_code, double ds50_utc, double ra, double dec) {
  double ra_out = 0.0, dec_out = 0.0;
  // Uses the same nutation term count as the J2000 rotations.
  RotRADec_EqnxToDate(kNutationTerms, equinox_code, ds50_utc, ra, dec, &ra_out, &dec_out);
  return {ra_out, dec_out};
}

std::pair<double, double> topo_teme_to_meme(int equinox_code, double ds50_utc, double ra, double dec) {
  double ra_out = 0.0, dec_out = 0.0;
  RotRADec_DateToEqnx(kNutationTerms, equinox_code, ds50_utc, ra, dec, &ra_out, &dec_out);
  return {ra_out, dec_out};
}

std::pair<double, double> time_ra_dec_to_az_el(double ds50_utc, std::span<const double> observer,
                                               double ra, double dec) {
  // Checked here because the engine call reads observer[0] and observer[1] directly. For example,
  // a one-element span throws with a message ending "got 1 values".
  if (observer.size() < 2)
    throw std::out_of_range("observer needs latitude and longitude, got " +
                            std::to_string(observer.size()) + " values");
  double az = 0.0, el = 0.0;
  RaDecToAzElTime(ds50_utc, observer[0], observer[1], ra, dec, &az, &el);
  return {az, el};
}

KeplerianArray cartesian_to_keplerian(const State& state) {
  KeplerianArray out{};
  PosVelToKep(state.data(), state.data() + 3, out.data());
  return out;
}

State keplerian_to_cartesian(const KeplerianArray& elements) {
  State out{};
  KepToPosVel(elements.data(), out.data(), out.data() + 3);
  return out;
}

KeplerianArray equinoctial_to_keplerian(const EquinoctialArray& elements) {
  KeplerianArray out{};
  EqnxToKep(elements.data(), out.data());
  return out;
}

EquinoctialArray keplerian_to_equinoctial(const KeplerianArray& elements) {
  EquinoctialArray out{};
  KepToEqnx(elements.data(), out.data());
  return out;
}

KeplerianArray osculating_to_mean(const KeplerianArray& elements) {
  KeplerianArray out{};
  KepOscToMean(elements.data(), out.data());
  return out;
}

double sma_to_mean_motion(double semi_major_axis) { return AToN(semi_major_axis); }
double mean_motion_to_sma(double mean_motion) { return NToA(mean_motion); }

double brouwer_to_kozai(double eccentricity, double inclination, double brouwer_mean_motion) {
  return BrouwerToKozai(eccentricity, inclination, brouwer_mean_motion);
}

double kozai_to_brouwer(double eccentricity, double inclination, double kozai_mean_motion) {
  return KozaiToBrouwer(eccentricity, inclination, kozai_mean_motion);
}

SunMoon get_jpl_sun_and_moon_position(double ds50_utc) {
  SunMoon out{};
  // Sun position goes into out[0..2] and Moon position into out[3..5].
  JplCompSunMoonPos(ds50_utc, out.data(), out.data() + 3);
  return out;
}

void set_jpl_ephemeris_file_path(const std::string& path) {
  // Copied into the fixed 513-byte buffer, so a path longer than 512 bytes is cut without notice.
  GetSetString buf(path);
  // The validity window runs from the start of 1960 to the start of 2050, as UTC day counts. The
  // setter's status is discarded, so a bad file is not reported here.
  double start = YrDaysToUTC(1960, 1.0);
  double end = YrDaysToUTC(2050, 1.0);
  (void)JplSetParameters(buf.c_str(), start, end);
}

}  // namespace saal::astro
