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
// Integration. The changes are first order in F and integrated along the SGP4 mean orbit
// (the core's MeanElements at each time): de/dt and dH/dt give the rates of the equinoctial
// components (a_f, a_g, chi, psi) of the orbit, through the equinoctial frame
// f = [1 - p^2 + q^2, 2pq, -2p] / D, g = [2pq, 1 + p^2 - q^2, 2q] / D,
// w = [2p, -2q, 1 - p^2 - q^2] / D, D = 1 + p^2 + q^2, p = chi, q = psi (Broucke & Cefola,
// Celest. Mech. 5, 1972): d(a_f) = de.f + e.df, d(a_g) = de.g + e.dg, with dp, dq from the
// turn dw = (dH - w (w.dH)) / |H| of the orbit normal. The rates are accumulated in frames
// that turn with the mean orbit, (a_f, a_g) by the longitude of perigee node + argp and
// (psi, chi) by the node, and turned back at the end, so that an accumulated change moves
// with the J2 apsidal and nodal motion as a change of the elements does (the change of
// those rates caused by the change itself is second order and neglected). The integral
// from the epoch to t uses 4-point Gauss-Legendre quadrature on segments of 2 days with
// fixed boundaries at multiples of 2 days from the epoch (the last one partial): the result
// is continuous in t, smooth in the B-term (through the mean orbit) and exactly linear in
// AGOM. The Sun comes from JplCompSunMoonPos through a two-body orbit fitted at the epoch
// (sun_orbit.h).
//
// Application. a and the mean longitude L = node + argp + M keep the values SGP4 gives
// them (so M absorbs the change of node + argp); e, i, node, argp come from the changed
// equinoctial components. The state is the SGP4 state plus the two-body difference
//     KepToPosVel(mean(t) + Delta(t)) - KepToPosVel(mean(t)),
// the core itself being left untouched. With AGOM = 0 nothing is added.
//
// Not modelled: eclipses, the short-period SRP terms, the coupling with the Earth's
// oblateness beyond the turning frames above, and the singularity of the equinoctial set at
// i = 180 deg (retrograde equatorial orbits).
#include "sgp4prop/srp.h"

#include <cmath>

#include "saalengine/astrofunc.h"

namespace saalengine::sgp4prop {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kMu = 398600.8;             // km^3/s^2
constexpr double kPsunNm2 = 4.56e-6;         // N/m^2 at 1 au
constexpr double kAuKm = 149597870.7;
constexpr double kSegmentMin = 2.0 * 1440.0;
// Gauss-Legendre, 4 nodes on [-1, 1].
constexpr double kNodes[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                              0.8611363115940526};
constexpr double kWeights[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                0.3478548451374538};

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
  // Accumulated changes in the turning frames: (a_f, a_g) and (psi, chi).
  double ecc_acc[2] = {0.0, 0.0}, inc_acc[2] = {0.0, 0.0};
  const double dir = t_min > 0.0 ? 1.0 : -1.0;
  const double span = std::fabs(t_min);
  for (double s0 = 0.0; s0 < span; s0 += kSegmentMin) {
    const double s1 = std::fmin(s0 + kSegmentMin, span);
    const double mid = 0.5 * (s0 + s1) * dir, half = 0.5 * (s1 - s0) * dir;
    for (int j = 0; j < 4; ++j) {
      const double tau = mid + half * kNodes[j];
      double r[3], v[3];
      sgp4::MeanElements m;
      const int rc = prop.propagate(tau, r, v, &m);
      if (rc != sgp4::kOk && rc != sgp4::kDecayed) {
        for (int k = 0; k < 4; ++k) delta[k] = 0.0;
        return rc;
      }
      double f[3], rates[4];
      srp_acceleration(srp, tau, f);
      averaged_rates(m, f, rates);
      const double w = half * kWeights[j] * 60.0;  // minutes -> seconds
      const double lperi = (m.node_deg + m.argp_deg) * kDeg, node = m.node_deg * kDeg;
      double x, y;
      turn(-lperi, rates[0], rates[1], &x, &y);
      ecc_acc[0] += w * x;
      ecc_acc[1] += w * y;
      turn(-node, rates[3], rates[2], &x, &y);
      inc_acc[0] += w * x;
      inc_acc[1] += w * y;
    }
  }
  const double lperi = (mean_t.node_deg + mean_t.argp_deg) * kDeg;
  const double node = mean_t.node_deg * kDeg;
  turn(lperi, ecc_acc[0], ecc_acc[1], &delta[0], &delta[1]);
  turn(node, inc_acc[0], inc_acc[1], &delta[3], &delta[2]);
  return 0;
}

void srp_apply(const double delta[4], double kep[6], double r[3], double v[3]) {
  double eq[6], kep0[6], kep1[6];
  KepToEqnx(kep, eq);
  EqnxToKep(eq, kep0);
  for (int k = 0; k < 4; ++k) eq[k] += delta[k];
  EqnxToKep(eq, kep1);
  double r0[3], v0[3], r1[3], v1[3];
  KepToPosVel(kep0, r0, v0);
  KepToPosVel(kep1, r1, v1);
  for (int k = 0; k < 3; ++k) {
    r[k] += r1[k] - r0[k];
    v[k] += v1[k] - v0[k];
  }
  for (int k = 0; k < 6; ++k) kep[k] = kep1[k];
}

}  // namespace saalengine::sgp4prop
