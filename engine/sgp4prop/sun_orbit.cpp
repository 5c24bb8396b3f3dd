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
  out->b_km = a * std::sqrt(1.0 - out->kep[1] * out->kep[1]);
}

SunAnomaly sun_anomaly(const SunOrbit& sun, double t_min) {
  const double e = sun.kep[1];
  const double m =
      std::remainder(std::fmod(sun.kep[3] + sun.n_deg_min * t_min, 360.0) * kDegToRad, kTwoPi);
  // Kepler's equation by Newton from a first-order start. Once a correction d is below
  // 1e-8 the next would be below e d^2 / 2 ~ 1e-18: the iteration stops after that step,
  // and the sine and cosine turn by d through its series (d - d^3/6, 1 - d^2/2 exact there).
  double ea = m + e * std::sin(m);
  double se = std::sin(ea), ce = std::cos(ea);
  for (int k = 0; k < 20; ++k) {
    const double d = (ea - e * se - m) / (1.0 - e * ce);
    ea -= d;
    if (std::fabs(d) < 1.0e-8) {
      const double cd = 1.0 - 0.5 * d * d, s0 = se;
      se = se * cd - ce * d;
      ce = ce * cd + s0 * d;
      break;
    }
    se = std::sin(ea);
    ce = std::cos(ea);
  }
  return SunAnomaly{t_min, se, ce, 1.0 / (1.0 - e * ce)};
}

namespace {

// The position at the eccentric anomaly of sine se and cosine ce; returns the distance.
double position_at(const SunOrbit& sun, double se, double ce, double pos[3]) {
  const double a = sun.kep[0], e = sun.kep[1];
  const double xp = a * (ce - e), yp = sun.b_km * se;
  for (int k = 0; k < 3; ++k) pos[k] = xp * sun.p[k] + yp * sun.q[k];
  return a * (1.0 - e * ce);
}
}  // namespace

double sun_position(const SunOrbit& sun, double t_min, double pos[3]) {
  const SunAnomaly an = sun_anomaly(sun, t_min);
  return position_at(sun, an.se, an.ce, pos);
}

double sun_position_near(const SunOrbit& sun, const SunAnomaly& near, double t_min,
                         double pos[3]) {
  const double e = sun.kep[1];
  const double dm = sun.n_deg_min * kDegToRad * (t_min - near.t_min);
  if (!(std::fabs(dm) < 0.02)) return sun_position(sun, t_min, pos);
  // Kepler's equation for the change d of the eccentric anomaly E0 -> E0 + d,
  //   g(d) = d (1 - e cos E0) - e sin E0 (cos d - 1) - e cos E0 (sin d - d) - dM = 0,
  // from the start d1 whose right-hand side takes the d^2 and d^3 terms at the first-order
  // d (error of order e^2 d^3 / 2 < 1e-9 within 1.2 days, |dM| < 0.02), then one Newton
  // step with g'(0) = 1 - e cos E0 for g'(d1) (error below e |d| 1e-9 < 1e-12 rad).
  const double id = near.inv_d;
  const double d0 = dm * id;
  const double d1 = (dm - e * d0 * d0 * (0.5 * near.se + (1.0 / 6.0) * near.ce * d0)) * id;
  // sin x and cos x - 1 to x^5 and x^6 (exact to rounding for |x| < 0.02).
  auto series = [](double x, double* sx, double* cm1x) {
    const double x2 = x * x;
    *sx = x * (1.0 - x2 * (1.0 / 6.0) * (1.0 - x2 * (1.0 / 20.0)));
    *cm1x = -0.5 * x2 * (1.0 - x2 * (1.0 / 12.0) * (1.0 - x2 * (1.0 / 30.0)));
  };
  double sd, cm1;
  series(d1, &sd, &cm1);
  // The step s = -g(d1) / g'(0) turns sin d1 and cos d1 - 1 to first order (error s^2).
  const double step = -(d1 - e * (near.se * cm1 + near.ce * sd) - dm) * id;
  const double sd1 = sd;
  sd += (1.0 + cm1) * step;
  cm1 -= sd1 * step;
  return position_at(sun, near.se + (near.se * cm1 + near.ce * sd),
                     near.ce + (near.ce * cm1 - near.se * sd), pos);
}

}  // namespace saalengine::sgp4prop
