// Solar radiation pressure (SRP) of extended element sets (types 4 and 6).
//
// Model. The satellite feels the constant (over one revolution) acceleration
//     F = -P_sun (1 au / r_sun)^2 AGOM u_sun,
// P_sun = 4.56e-6 N/m^2 at 1 au, AGOM = Cr A / m (m^2/kg) from the element set, u_sun the
// unit vector from the Earth's centre to the Sun and r_sun its distance; no eclipses, no
// change of the force over the orbit. Its orbit-averaged secular effect on the mean orbit
// follows from the averaged Gauss equations in the vector (Milankovitch) form
//     dH/dt = -(3/2) a (e x F),
//     de/dt = -(3 / (2 mu)) (H x F),
//     da/dt = 0,
// H the angular momentum vector (km^2/s), e the eccentricity vector, a the semi-major axis,
// mu = 398600.8 km^3/s^2 (WGS-72). They come from dH/dt = r x F and
// de/dt = (F x H + v x (r x F)) / mu with the one-revolution averages <r> = -(3/2) a e,
// <r.v> = 0 and <r (v.F)> = -(1/2) H x F (Allan & Cook, Proc. R. Soc. A 280, 1964;
// Rosengren & Scheeres, Celest. Mech. Dyn. Astr. 118, 2014, with H = sqrt(mu a) h).
//
// Integration. de/dt and dH/dt give the rates of the equinoctial components
// (a_f, a_g, chi, psi) through the equinoctial frame
// f = [1 - p^2 + q^2, 2pq, -2p] / D, g = [2pq, 1 + p^2 - q^2, 2q] / D,
// w = [2p, -2q, 1 - p^2 - q^2] / D, D = 1 + p^2 + q^2, p = chi, q = psi (Broucke & Cefola,
// Celest. Mech. 5, 1972): d(a_f) = de.f + e.df, d(a_g) = de.g + e.dg, with dp, dq from the
// turn dw = (dH - w (w.dH)) / |H| of the orbit normal. The change Delta of (a_f, a_g) and
// of (psi, chi) is carried in frames that turn with the SGP4 mean orbit (the core's
// MeanElements at each time), by its longitude of perigee node + argp and by its node
// respectively, so that an accumulated change moves with the J2 apsidal and nodal motion
// as a change of the elements does (the change of those precession rates caused by Delta
// itself is neglected). In these frames
//     dz/dt = R(-angle(t)) rates(mean(t) + Delta(t), F(t)),
// the rates being evaluated on the changed orbit, which carries the second-order growth
// (e.g. the plane change of a high area-to-mass object whose eccentricity the pressure
// itself builds up). z is integrated from 0 at the epoch by the classical fourth-order
// Runge-Kutta method on steps of 1 day with fixed boundaries at whole days from the epoch
// (the last step partial): Delta is continuous in t and smooth in AGOM (linear to first
// order) and in the B-term (through the mean orbit). The Sun comes from JplCompSunMoonPos
// through a two-body orbit fitted at the epoch (sun_orbit.h).
//
// Application. a and the mean longitude L = node + argp + M keep the values SGP4 gives
// them (so M absorbs the change of node + argp); e, i, node, argp come from the changed
// equinoctial components. The state is the SGP4 state plus the two-body difference
//     KepToPosVel(mean(t) + Delta(t)) - KepToPosVel(mean(t)),
// the core itself being left untouched. With AGOM = 0 nothing is added.
//
// Not modelled: eclipses; the short-period SRP terms; the singularity of the equinoctial
// set at i = 180 deg (retrograde equatorial orbits); and the coupling of the pressure with
// the Earth's oblateness beyond the turning frames above: J2's short-period motion, crossed
// with the displacement the pressure causes, adds an averaged torque of relative size
// ~J2 (Re/a)^2 / e, and J2's forced eccentricity (~J2 (Re/a)^2) enters e x F. Both matter
// only for the plane change of near-circular orbits (where it is small in absolute terms);
// the eccentricity change does not depend on e and is not affected.
//
// Checked against a numerical integration of two-body + J2 motion with a constant
// acceleration (tests/cpp/engine_sgp4prop/srp_test.cpp): the change of the eccentricity
// vector agrees to 0.1 % for all orbits tried, that of the angular momentum to 0.3 % for
// e = 0.3 (MEO) and to a few per cent for low-e and low orbits, as estimated above.
#include "sgp4prop/srp.h"

#include <cmath>

#include "saalengine/astrofunc.h"
#include "sgp4prop/status.h"

namespace saalengine::sgp4prop {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kMu = 398600.8;             // km^3/s^2
constexpr double kPsunNm2 = 4.56e-6;         // N/m^2 at 1 au
constexpr double kAuKm = 149597870.7;
constexpr double kStepMin = 1440.0;

double dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// SRP acceleration (km/s^2) at t minutes from the epoch.
void srp_acceleration(const SrpModel& srp, double t_min, double f[3]) {
  double s[3];
  sun_position(srp.sun, t_min, s);
  const double rs = std::sqrt(dot(s, s));
  const double k = -kPsunNm2 * 1.0e-3 * srp.agom * (kAuKm / rs) * (kAuKm / rs) / rs;
  for (int i = 0; i < 3; ++i) f[i] = k * s[i];
}

// Orbit-averaged rates (1/s) of (a_f, a_g, chi, psi) of the mean orbit m under the
// constant acceleration f (km/s^2).
void averaged_rates(const sgp4::MeanElements& m, const double f[3], double out[4]) {
  const double ci = std::cos(m.incl_deg * kDeg), si = std::sin(m.incl_deg * kDeg);
  const double cO = std::cos(m.node_deg * kDeg), sO = std::sin(m.node_deg * kDeg);
  const double cw = std::cos(m.argp_deg * kDeg), sw = std::sin(m.argp_deg * kDeg);
  const double pu[3] = {cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
  const double wu[3] = {si * sO, -si * cO, ci};
  const double e = m.ecc, a = m.a_km;
  const double hmag = std::sqrt(kMu * a * (1.0 - e * e));
  const double ev[3] = {e * pu[0], e * pu[1], e * pu[2]};
  const double hv[3] = {hmag * wu[0], hmag * wu[1], hmag * wu[2]};

  double edot[3], hdot[3];
  cross(hv, f, edot);
  cross(ev, f, hdot);
  for (int k = 0; k < 3; ++k) {
    edot[k] *= -1.5 / kMu;
    hdot[k] *= -1.5 * a;
  }

  // Equinoctial frame and the turn of the orbit normal.
  const double t = std::tan(0.5 * m.incl_deg * kDeg);
  const double p = t * sO, q = t * cO;
  const double d = 1.0 + p * p + q * q;
  const double fu[3] = {(1.0 - p * p + q * q) / d, 2.0 * p * q / d, -2.0 * p / d};
  const double gu[3] = {2.0 * p * q / d, (1.0 + p * p - q * q) / d, 2.0 * q / d};
  const double wh = dot(wu, hdot);
  double wdot[3];
  for (int k = 0; k < 3; ++k) wdot[k] = (hdot[k] - wu[k] * wh) / hmag;
  const double opz = 1.0 + wu[2];
  const double pdot = (wdot[0] * opz - wu[0] * wdot[2]) / (opz * opz);
  const double qdot = -(wdot[1] * opz - wu[1] * wdot[2]) / (opz * opz);

  // Derivatives of f and g with respect to p and q.
  double dfdt[3], dgdt[3];
  const double fp[3] = {-2.0 * p / d, 2.0 * q / d, -2.0 / d};
  const double fq[3] = {2.0 * q / d, 2.0 * p / d, 0.0};
  const double gp[3] = {2.0 * q / d, 2.0 * p / d, 0.0};
  const double gq[3] = {2.0 * p / d, -2.0 * q / d, 2.0 / d};
  for (int k = 0; k < 3; ++k) {
    const double dfdp = fp[k] - fu[k] * 2.0 * p / d, dfdq = fq[k] - fu[k] * 2.0 * q / d;
    const double dgdp = gp[k] - gu[k] * 2.0 * p / d, dgdq = gq[k] - gu[k] * 2.0 * q / d;
    dfdt[k] = dfdp * pdot + dfdq * qdot;
    dgdt[k] = dgdp * pdot + dgdq * qdot;
  }
  out[0] = dot(edot, fu) + dot(ev, dfdt);
  out[1] = dot(edot, gu) + dot(ev, dgdt);
  out[2] = pdot;
  out[3] = qdot;
}

// (x, y) turned by theta (rad).
void turn(double theta, double x, double y, double* xo, double* yo) {
  const double c = std::cos(theta), s = std::sin(theta);
  *xo = x * c - y * s;
  *yo = x * s + y * c;
}


// dz/dtau (1/min) at tau for the mean orbit m (the core's MeanElements at tau) changed by
// z (turning-frame components). False when the changed eccentricity reaches 1.
bool z_rate(const SrpModel& srp, double tau, const sgp4::MeanElements& m, const double z[4],
            double dz[4]) {
  const double lperi = (m.node_deg + m.argp_deg) * kDeg, node = m.node_deg * kDeg;
  const double t = std::tan(0.5 * m.incl_deg * kDeg);
  double d_af, d_ag, d_psi, d_chi;
  turn(lperi, z[0], z[1], &d_af, &d_ag);
  turn(node, z[2], z[3], &d_psi, &d_chi);
  const double af = m.ecc * std::cos(lperi) + d_af, ag = m.ecc * std::sin(lperi) + d_ag;
  const double psi = t * std::cos(node) + d_psi, chi = t * std::sin(node) + d_chi;
  sgp4::MeanElements c = m;
  c.ecc = std::hypot(af, ag);
  if (!(c.ecc < 1.0)) return false;
  c.incl_deg = 2.0 * std::atan(std::hypot(psi, chi)) / kDeg;
  c.node_deg = std::atan2(chi, psi) / kDeg;
  c.argp_deg = std::atan2(ag, af) / kDeg - c.node_deg;
  double f[3], rates[4];
  srp_acceleration(srp, tau, f);
  averaged_rates(c, f, rates);
  turn(-lperi, rates[0] * 60.0, rates[1] * 60.0, &dz[0], &dz[1]);
  turn(-node, rates[3] * 60.0, rates[2] * 60.0, &dz[2], &dz[3]);
  return true;
}

}  // namespace

void srp_init(double epoch_ds50, double agom, SrpModel* out) {
  *out = SrpModel{};
  out->agom = agom;
  if (out->active()) fit_sun_orbit(epoch_ds50, &out->sun);
}

int srp_delta(const sgp4::Propagator& prop, const SrpModel& srp, double t_min,
              const sgp4::MeanElements& mean_t, double delta[4]) {
  for (int k = 0; k < 4; ++k) delta[k] = 0.0;
  if (!srp.active() || t_min == 0.0) return 0;
  auto mean_at = [&](double tau, sgp4::MeanElements* m) {
    double r[3], v[3];
    const int rc = prop.propagate(tau, r, v, m);
    return rc == sgp4::kDecayed ? sgp4::kOk : rc;
  };
  // z: the change of (a_f, a_g) and of (psi, chi) in the turning frames.
  double z[4] = {0.0, 0.0, 0.0, 0.0};
  const double dir = t_min > 0.0 ? 1.0 : -1.0;
  const double span = std::fabs(t_min);
  sgp4::MeanElements m0{};
  int rc = mean_at(0.0, &m0);
  for (double s0 = 0.0; rc == sgp4::kOk && s0 < span; s0 += kStepMin) {
    const double s1 = std::fmin(s0 + kStepMin, span);
    const double t0 = s0 * dir, h = (s1 - s0) * dir;
    sgp4::MeanElements mm{}, m1{};
    rc = mean_at(t0 + 0.5 * h, &mm);
    if (rc == sgp4::kOk) rc = mean_at(t0 + h, &m1);
    if (rc != sgp4::kOk) break;
    double k1[4], k2[4], k3[4], k4[4], zs[4];
    bool ok = z_rate(srp, t0, m0, z, k1);
    for (int k = 0; k < 4; ++k) zs[k] = z[k] + 0.5 * h * k1[k];
    ok = ok && z_rate(srp, t0 + 0.5 * h, mm, zs, k2);
    for (int k = 0; k < 4; ++k) zs[k] = z[k] + 0.5 * h * k2[k];
    ok = ok && z_rate(srp, t0 + 0.5 * h, mm, zs, k3);
    for (int k = 0; k < 4; ++k) zs[k] = z[k] + h * k3[k];
    ok = ok && z_rate(srp, t0 + h, m1, zs, k4);
    if (!ok) {
      rc = kSrpEccentricity;
      break;
    }
    for (int k = 0; k < 4; ++k) z[k] += h / 6.0 * (k1[k] + 2.0 * k2[k] + 2.0 * k3[k] + k4[k]);
    m0 = m1;
  }
  if (rc != sgp4::kOk) return rc;
  const double lperi = (mean_t.node_deg + mean_t.argp_deg) * kDeg;
  const double node = mean_t.node_deg * kDeg;
  turn(lperi, z[0], z[1], &delta[0], &delta[1]);
  turn(node, z[2], z[3], &delta[3], &delta[2]);
  return 0;
}

bool srp_apply(const double delta[4], double kep[6], double r[3], double v[3]) {
  double eq[6], kep0[6], kep1[6];
  KepToEqnx(kep, eq);
  EqnxToKep(eq, kep0);
  for (int k = 0; k < 4; ++k) eq[k] += delta[k];
  EqnxToKep(eq, kep1);
  if (!(kep1[1] < 1.0)) return false;
  double r0[3], v0[3], r1[3], v1[3];
  KepToPosVel(kep0, r0, v0);
  KepToPosVel(kep1, r1, v1);
  for (int k = 0; k < 3; ++k) {
    r[k] += r1[k] - r0[k];
    v[k] += v1[k] - v0[k];
  }
  for (int k = 0; k < 6; ++k) kep[k] = kep1[k];
  return true;
}

}  // namespace saalengine::sgp4prop
