// Osculating two-body elements, mu = 398600.8 km^3/s^2 (WGS-72).
//
// Keplerian array: a (km), e, i, M, node, argp (deg); i in [0, 180], the other angles in
// [0, 360). Conventions where an angle is undefined:
//   circular (e < 1e-12)         argp = 0; M is counted from the node (argument of latitude)
//   equatorial (sin i < 1e-12)   node = 0; argp is counted from the x axis, in the direction
//                                of motion (so for i = 180 deg it runs clockwise seen from +z)
//   both                         node = argp = 0; M is the true longitude
// Hyperbolic orbits (e > 1) have a < 0 and M = e sinh H - H (deg, not reduced); the parabola
// e = 1 has no semi-major axis and is refused. Invalid elements (e < 0, e = 1, a = 0, or a
// sign of a that does not match e) give zeros and set the last error.
// (Vallado, Fundamentals of Astrodynamics and Applications, 4th ed., algorithms 9 and 10.)
//
// Equinoctial array (Broucke & Cefola, Celestial Mechanics 5, 1972, direct set):
//   a_f = e cos(argp + node), a_g = e sin(argp + node),
//   chi = tan(i/2) sin(node), psi = tan(i/2) cos(node),
//   L = node + argp + M (deg, [0, 360)), n (rev/day, from a with mu; elliptic orbits only).
// EqnxToKep is the exact inverse of KepToEqnx under the conventions above. The set is
// singular at i = 180 deg (tan(i/2) infinite): retrograde equatorial orbits cannot be
// represented and accuracy degrades as i approaches 180 deg.
#include <algorithm>
#include <cstdio>

#include "astrofunc/constants.h"
#include "astrofunc/vecmath.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"

namespace {
using namespace saalengine::astro;

constexpr double kSingular = 1.0e-12;

void zeros(double* a, int n) {
  for (int k = 0; k < n; ++k) a[k] = 0.0;
}

// Angle from unit vector a to vector b, positive in the sense of the unit normal h (rad).
double angle_about(const double a[3], const double b[3], const double h[3]) {
  double c[3];
  cross3(a, b, c);
  return std::atan2(dot3(c, h), dot3(a, b));
}

// Eccentric (e < 1) or hyperbolic (e > 1) anomaly from the mean anomaly M (rad), Newton.
double solve_kepler(double m, double e) {
  if (e < 1.0) {
    const double mr = std::remainder(m, kTwoPi);  // [-pi, pi]
    double ea = (e < 0.8) ? mr : (mr >= 0.0 ? kPi : -kPi);
    for (int k = 0; k < 60; ++k) {
      const double d = (ea - e * std::sin(ea) - mr) / (1.0 - e * std::cos(ea));
      ea -= d;
      if (std::fabs(d) < 1.0e-15) break;
    }
    return ea;
  }
  double h = std::asinh(m / e);
  for (int k = 0; k < 100; ++k) {
    const double d = (e * std::sinh(h) - h - m) / (e * std::cosh(h) - 1.0);
    h -= d;
    if (std::fabs(d) < 1.0e-15 * std::max(1.0, std::fabs(h))) break;
  }
  return h;
}

}  // namespace

extern "C" {

void PosVelToKep(const double pos[3], const double vel[3], double kep[6]) {
  const double mu = kMuKm3s2;
  const double r = norm3(pos);
  const double v2 = dot3(vel, vel);
  double hv[3];
  cross3(pos, vel, hv);
  const double hmag = norm3(hv);
  if (!(r > 0.0) || !(hmag > 0.0)) {
    zeros(kep, 6);
    DllSetLastErrMsg("PosVelToKep: zero position or rectilinear motion (r x v = 0); no orbit "
                     "plane");
    return;
  }
  const double hu[3] = {hv[0] / hmag, hv[1] / hmag, hv[2] / hmag};
  const double rv = dot3(pos, vel);
  double ev[3];
  for (int k = 0; k < 3; ++k) ev[k] = ((v2 - mu / r) * pos[k] - rv * vel[k]) / mu;
  const double e = norm3(ev);
  const double a = 1.0 / (2.0 / r - v2 / mu);
  const double sin_i = std::hypot(hu[0], hu[1]);
  const double incl = std::atan2(sin_i, hu[2]);

  // Line of nodes (z x h), or the x axis for an equatorial orbit.
  double nu[3] = {1.0, 0.0, 0.0};
  double node = 0.0;
  if (sin_i >= kSingular) {
    nu[0] = -hu[1] / sin_i, nu[1] = hu[0] / sin_i, nu[2] = 0.0;
    node = std::atan2(nu[1], nu[0]);
  }
  // Periapsis direction, or the node line for a circular orbit.
  double pu[3] = {nu[0], nu[1], nu[2]};
  double argp = 0.0;
  if (e >= kSingular) {
    for (int k = 0; k < 3; ++k) pu[k] = ev[k] / e;
    argp = angle_about(nu, pu, hu);
  }
  const double nu_true = angle_about(pu, pos, hu);

  double mean = 0.0;
  if (e < kSingular) {
    mean = nu_true;
  } else if (e < 1.0) {
    const double ea = std::atan2(std::sqrt(1.0 - e * e) * std::sin(nu_true), e + std::cos(nu_true));
    mean = ea - e * std::sin(ea);
  } else {
    const double sh = std::sqrt(e * e - 1.0) * std::sin(nu_true) / (1.0 + e * std::cos(nu_true));
    const double hyp = std::asinh(sh);
    mean = e * std::sinh(hyp) - hyp;
  }

  kep[0] = a;
  kep[1] = e;
  kep[2] = incl * kRadToDeg;
  kep[3] = (e < 1.0) ? wrap360(mean * kRadToDeg) : mean * kRadToDeg;
  kep[4] = wrap360(node * kRadToDeg);
  kep[5] = wrap360(argp * kRadToDeg);
}

void KepToPosVel(const double kep[6], double pos[3], double vel[3]) {
  const double mu = kMuKm3s2;
  const double a = kep[0], e = kep[1];
  const bool ok = e >= 0.0 && e != 1.0 && a != 0.0 && ((e < 1.0) == (a > 0.0));
  if (!ok) {
    zeros(pos, 3);
    zeros(vel, 3);
    char msg[200];
    std::snprintf(msg, sizeof msg,
                  "KepToPosVel: invalid elements a = %.9g km, e = %.9g (need 0 <= e < 1 with "
                  "a > 0, or e > 1 with a < 0)",
                  a, e);
    DllSetLastErrMsg(msg);
    return;
  }
  const double i = kep[2] * kDegToRad, m = kep[3] * kDegToRad;
  const double node = kep[4] * kDegToRad, argp = kep[5] * kDegToRad;

  // Position and velocity in the perifocal frame (x to periapsis).
  double xp, yp, vxp, vyp;
  if (e < 1.0) {
    const double ea = solve_kepler(m, e);
    const double ce = std::cos(ea), se = std::sin(ea), q = std::sqrt(1.0 - e * e);
    const double r = a * (1.0 - e * ce);
    const double k = std::sqrt(mu * a) / r;
    xp = a * (ce - e), yp = a * q * se;
    vxp = -k * se, vyp = k * q * ce;
  } else {
    const double aa = -a;
    const double h = solve_kepler(m, e);
    const double ch = std::cosh(h), sh = std::sinh(h), q = std::sqrt(e * e - 1.0);
    const double r = aa * (e * ch - 1.0);
    const double k = std::sqrt(mu * aa) / r;
    xp = aa * (e - ch), yp = aa * q * sh;
    vxp = -k * sh, vyp = k * q * ch;
  }
  const double cO = std::cos(node), sO = std::sin(node), cw = std::cos(argp),
               sw = std::sin(argp), ci = std::cos(i), si = std::sin(i);
  const double p[3] = {cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
  const double qv[3] = {-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
  for (int k = 0; k < 3; ++k) {
    pos[k] = xp * p[k] + yp * qv[k];
    vel[k] = vxp * p[k] + vyp * qv[k];
  }
}

void KepToEqnx(const double kep[6], double eqnx[6]) {
  const double a = kep[0], e = kep[1], t = std::tan(0.5 * kep[2] * kDegToRad);
  const double node = kep[4], lperi = kep[4] + kep[5];
  const double out[6] = {e * std::cos(lperi * kDegToRad), e * std::sin(lperi * kDegToRad),
                         t * std::sin(node * kDegToRad), t * std::cos(node * kDegToRad),
                         wrap360(lperi + kep[3]), AToN(a)};
  for (int k = 0; k < 6; ++k) eqnx[k] = out[k];
}

void EqnxToKep(const double eqnx[6], double kep[6]) {
  const double af = eqnx[0], ag = eqnx[1], chi = eqnx[2], psi = eqnx[3];
  const double e = std::hypot(af, ag);
  const double t = std::hypot(chi, psi);
  const double node = (t > 0.0) ? std::atan2(chi, psi) * kRadToDeg : 0.0;
  const double lperi = (e > 0.0) ? std::atan2(ag, af) * kRadToDeg : node;
  const double out[6] = {NToA(eqnx[5]),
                         e,
                         2.0 * std::atan(t) * kRadToDeg,
                         wrap360(eqnx[4] - lperi),
                         wrap360(node),
                         wrap360(lperi - node)};
  for (int k = 0; k < 6; ++k) kep[k] = out[k];
}

}  // extern "C"
