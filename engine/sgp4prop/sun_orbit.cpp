// Two-body orbit of the geocentric Sun fitted at an epoch; see sun_orbit.h.
#include "sgp4prop/sun_orbit.h"

#include <cmath>

#include "saalengine/astrofunc.h"

namespace saalengine::sgp4prop {
namespace {

constexpr double kMuSunEarth = 1.32712440018e11 + 398600.4418;  // km^3/s^2
// The gravitational parameter built into PosVelToKep / KepToPosVel (WGS-72).
constexpr double kMuLibrary = 398600.8;
constexpr double kStepDays = 1.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kTwoPi = 2.0 * kPi;

double dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

void fit_sun_orbit(double epoch_ds50, SunOrbit* out) {
  double rm[3], r0[3], rp[3], moon[3];
  JplCompSunMoonPos(epoch_ds50 - kStepDays, rm, moon);
  JplCompSunMoonPos(epoch_ds50, r0, moon);
  JplCompSunMoonPos(epoch_ds50 + kStepDays, rp, moon);
  const double h = kStepDays * 86400.0;
  const double rn = std::sqrt(dot(r0, r0));
  const double u = kMuSunEarth / (rn * rn * rn);
  const double g2 = 2.0 * h - u * h * h * h / 3.0;
  double v0[3];
  for (int k = 0; k < 3; ++k) v0[k] = (rp[k] - rm[k]) / g2;
  for (int pass = 0; pass < 2; ++pass) {
    const double s = dot(r0, v0) / (rn * rn);
    for (int k = 0; k < 3; ++k) v0[k] = (rp[k] - rm[k] - u * s * h * h * h * r0[k]) / g2;
  }
  // The library's conversion assumes mu = kMuLibrary; the elements depend on the velocity
  // only through v / sqrt(mu), so the velocity is rescaled instead.
  const double scale = std::sqrt(kMuLibrary / kMuSunEarth);
  const double vs[3] = {v0[0] * scale, v0[1] * scale, v0[2] * scale};
  PosVelToKep(r0, vs, out->kep);
  const double a = out->kep[0];
  out->n_deg_min = std::sqrt(kMuSunEarth / (a * a * a)) * 60.0 * kRadToDeg;
  const double i = out->kep[2] * kDegToRad, node = out->kep[4] * kDegToRad;
  const double argp = out->kep[5] * kDegToRad;
  const double cO = std::cos(node), sO = std::sin(node), cw = std::cos(argp),
               sw = std::sin(argp), ci = std::cos(i), si = std::sin(i);
  const double p[3] = {cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
  const double q[3] = {-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
  for (int k = 0; k < 3; ++k) {
    out->p[k] = p[k];
    out->q[k] = q[k];
  }
}

void sun_position(const SunOrbit& sun, double t_min, double pos[3]) {
  const double a = sun.kep[0], e = sun.kep[1];
  const double m =
      std::remainder(std::fmod(sun.kep[3] + sun.n_deg_min * t_min, 360.0) * kDegToRad, kTwoPi);
  // Kepler's equation by Newton from a first-order start; once a correction is below
  // 1e-8 the next would be below e 1e-16 / 2, so the iteration stops after that step.
  double ea = m + e * std::sin(m);
  for (int k = 0; k < 20; ++k) {
    const double d = (ea - e * std::sin(ea) - m) / (1.0 - e * std::cos(ea));
    ea -= d;
    if (std::fabs(d) < 1.0e-8) break;
  }
  const double xp = a * (std::cos(ea) - e), yp = a * std::sqrt(1.0 - e * e) * std::sin(ea);
  for (int k = 0; k < 3; ++k) pos[k] = xp * sun.p[k] + yp * sun.q[k];
}

}  // namespace saalengine::sgp4prop
