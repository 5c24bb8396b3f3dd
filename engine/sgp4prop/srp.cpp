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
// order) and in the B-term (through the mean orbit). The whole-day nodes are computed once
// per element set and kept (srp_cache.h), so a state costs the one partial step from the
// node before it. The Sun comes from JplCompSunMoonPos through a two-body orbit fitted at
// the epoch (sun_orbit.h).
//
// The rates are evaluated in equinoctial form: with p = chi, q = psi the frame vectors are
// rational in (p, q) and the eccentricity vector is a_f f + a_g g, so the changed orbit
// needs no angles; the two-body states of the application are computed from the
// equinoctial elements directly (Kepler's equation in the eccentric longitude F,
// lambda = F + a_g cos F - a_f sin F; Broucke & Cefola 1972).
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
#include <mutex>

#include "saalengine/astrofunc.h"

namespace saalengine::sgp4prop {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kMu = 398600.8;             // km^3/s^2
constexpr double kPsunNm2 = 4.56e-6;         // N/m^2 at 1 au
constexpr double kAuKm = 149597870.7;

double dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The unit vectors f, g (in the orbit plane, f towards the direction from which the
// longitudes are counted) and w (the orbit normal) of the equinoctial frame with
// p = chi, q = psi.
struct EqnxFrame {
  double f[3], g[3], w[3];
};
EqnxFrame eqnx_frame(double p, double q) {
  const double id = 1.0 / (1.0 + p * p + q * q);
  const double p2 = 2.0 * p * id, q2 = 2.0 * q * id, pq2 = 2.0 * p * q * id;
  return EqnxFrame{{(1.0 - p * p + q * q) * id, pq2, -p2},
                   {pq2, (1.0 + p * p - q * q) * id, q2},
                   {p2, -q2, (1.0 - p * p - q * q) * id}};
}

// Orbit-averaged rates (1/s) of (a_f, a_g, chi, psi) of the orbit (a, a_f, a_g, chi, psi)
// under the constant acceleration f (km/s^2).
void averaged_rates(double a, double af, double ag, double p, double q, const double f[3],
                    double out[4]) {
  const EqnxFrame fr = eqnx_frame(p, q);
  const double e2 = af * af + ag * ag;
  const double hmag = std::sqrt(kMu * a * (1.0 - e2));
  double ev[3], hv[3];
  for (int k = 0; k < 3; ++k) {
    ev[k] = af * fr.f[k] + ag * fr.g[k];
    hv[k] = hmag * fr.w[k];
  }
  double edot[3], hdot[3];
  cross(hv, f, edot);
  cross(ev, f, hdot);
  for (int k = 0; k < 3; ++k) {
    edot[k] *= -1.5 / kMu;
    hdot[k] *= -1.5 * a;
  }

  // The turn of the orbit normal, and with it of p and q.
  const double* wu = fr.w;
  const double wh = dot(wu, hdot);
  const double ihmag = 1.0 / hmag;
  double wdot[3];
  for (int k = 0; k < 3; ++k) wdot[k] = (hdot[k] - wu[k] * wh) * ihmag;
  const double opz = 1.0 + wu[2], iopz2 = 1.0 / (opz * opz);
  const double pdot = (wdot[0] * opz - wu[0] * wdot[2]) * iopz2;
  const double qdot = -(wdot[1] * opz - wu[1] * wdot[2]) * iopz2;

  // Derivatives of f and g with respect to p and q (D = 1 + p^2 + q^2).
  const double id = 1.0 / (1.0 + p * p + q * q);
  const double p2 = 2.0 * p * id, q2 = 2.0 * q * id;
  double dfdt[3], dgdt[3];
  const double fp[3] = {-p2, q2, -2.0 * id};
  const double fq[3] = {q2, p2, 0.0};
  const double gp[3] = {q2, p2, 0.0};
  const double gq[3] = {p2, -q2, 2.0 * id};
  for (int k = 0; k < 3; ++k) {
    const double dfdp = fp[k] - fr.f[k] * p2, dfdq = fq[k] - fr.f[k] * q2;
    const double dgdp = gp[k] - fr.g[k] * p2, dgdq = gq[k] - fr.g[k] * q2;
    dfdt[k] = dfdp * pdot + dfdq * qdot;
    dgdt[k] = dgdp * pdot + dgdq * qdot;
  }
  out[0] = dot(edot, fr.f) + dot(ev, dfdt);
  out[1] = dot(edot, fr.g) + dot(ev, dgdt);
  out[2] = pdot;
  out[3] = qdot;
}

// Two-body position (km) and velocity (km/s) of the equinoctial elements (a, a_f, a_g,
// chi, psi) at mean longitude lambda (rad); *ecc_lon holds on entry a starting value of
// the eccentric longitude and on return its solution.
struct EccLon {
  double f, sf, cf;  // the eccentric longitude (rad), its sine and cosine
};

void eqnx_state(double a, double af, double ag, double chi, double psi, double lambda,
                EccLon* ecc_lon, double r[3], double v[3]) {
  const double k = af, h = ag;
  double ff = ecc_lon->f, sf = ecc_lon->sf, cf = ecc_lon->cf;
  // Newton on lambda = F + h cos F - k sin F. Once a correction d is below 1e-8 the next
  // would be below e d^2 / (2 (1 - e)) ~ 1e-16: the iteration stops after that step, and
  // the sine and cosine turn by d through its series (d - d^3/6, 1 - d^2/2 exact there).
  for (int it = 0; it < 60; ++it) {
    const double d = (ff + h * cf - k * sf - lambda) / (1.0 - h * sf - k * cf);
    ff -= d;
    if (std::fabs(d) < 1.0e-8) {
      const double cd = 1.0 - 0.5 * d * d, s0 = sf;
      sf = sf * cd - cf * d;
      cf = cf * cd + s0 * d;
      break;
    }
    sf = std::sin(ff);
    cf = std::cos(ff);
  }
  *ecc_lon = EccLon{ff, sf, cf};
  const double beta = 1.0 / (1.0 + std::sqrt(1.0 - h * h - k * k));
  const double hk = h * k * beta;
  const double x = a * ((1.0 - h * h * beta) * cf + hk * sf - k);
  const double y = a * (hk * cf + (1.0 - k * k * beta) * sf - h);
  const double rmag = a * (1.0 - k * cf - h * sf);
  const double vf = std::sqrt(kMu * a) / rmag;
  const double xd = vf * (hk * cf - (1.0 - h * h * beta) * sf);
  const double yd = vf * ((1.0 - k * k * beta) * cf - hk * sf);
  const EqnxFrame fr = eqnx_frame(chi, psi);
  for (int j = 0; j < 3; ++j) {
    r[j] = x * fr.f[j] + y * fr.g[j];
    v[j] = xd * fr.f[j] + yd * fr.g[j];
  }
}

}  // namespace

void srp_init(double epoch_ds50, double agom, SrpModel* out) {
  *out = SrpModel{};
  out->agom = agom;
  if (!out->active()) return;
  // The fit depends on the epoch alone and costs three evaluations of the Sun's series;
  // element sets of one epoch (an orbit fit's estimate and its perturbed companions) share
  // it. The last few fits are kept.
  struct Fits {
    std::mutex mutex;
    double epoch[8];
    SunOrbit sun[8];
    int count = 0, next = 0;
  };
  static Fits* fits = new Fits;  // never destroyed: sets may be loaded while the process exits
  {
    std::lock_guard<std::mutex> lock(fits->mutex);
    for (int k = 0; k < fits->count; ++k) {
      if (fits->epoch[k] == epoch_ds50) {
        out->sun = fits->sun[k];
        return;
      }
    }
  }
  fit_sun_orbit(epoch_ds50, &out->sun);
  std::lock_guard<std::mutex> lock(fits->mutex);
  fits->epoch[fits->next] = epoch_ds50;
  fits->sun[fits->next] = out->sun;
  fits->next = (fits->next + 1) % 8;
  if (fits->count < 8) ++fits->count;
}

void srp_frame(const sgp4::MeanElements& m, SrpFrame* out) {
  const double lperi = (m.node_deg + m.argp_deg) * kDeg, node = m.node_deg * kDeg;
  const double t = std::tan(0.5 * m.incl_deg * kDeg);
  out->a_km = m.a_km;
  out->cl = std::cos(lperi);
  out->sl = std::sin(lperi);
  out->cn = std::cos(node);
  out->sn = std::sin(node);
  out->af = m.ecc * out->cl;
  out->ag = m.ecc * out->sl;
  out->psi = t * out->cn;
  out->chi = t * out->sn;
  out->lambda = (m.node_deg + m.argp_deg + m.mean_anom_deg) * kDeg;
}

void srp_acceleration(const SrpModel& srp, double t_min, double f[3], const SunAnomaly* near) {
  double s[3];
  if (near != nullptr)
    sun_position_near(srp.sun, *near, t_min, s);
  else
    sun_position(srp.sun, t_min, s);
  const double rs = std::sqrt(dot(s, s));
  const double k = -kPsunNm2 * 1.0e-3 * srp.agom * (kAuKm / rs) * (kAuKm / rs) / rs;
  for (int i = 0; i < 3; ++i) f[i] = k * s[i];
}

bool srp_rate(const SrpFrame& fr, const double f[3], const double z[4], double dz[4]) {
  const double af = fr.af + (z[0] * fr.cl - z[1] * fr.sl);
  const double ag = fr.ag + (z[0] * fr.sl + z[1] * fr.cl);
  const double psi = fr.psi + (z[2] * fr.cn - z[3] * fr.sn);
  const double chi = fr.chi + (z[2] * fr.sn + z[3] * fr.cn);
  if (!(af * af + ag * ag < 1.0)) return false;
  double rates[4];
  averaged_rates(fr.a_km, af, ag, chi, psi, f, rates);
  for (double& x : rates) x *= 60.0;
  dz[0] = rates[0] * fr.cl + rates[1] * fr.sl;
  dz[1] = -rates[0] * fr.sl + rates[1] * fr.cl;
  dz[2] = rates[3] * fr.cn + rates[2] * fr.sn;
  dz[3] = -rates[3] * fr.sn + rates[2] * fr.cn;
  return true;
}

void srp_delta(const SrpFrame& fr, const double z[4], double delta[4]) {
  delta[0] = z[0] * fr.cl - z[1] * fr.sl;
  delta[1] = z[0] * fr.sl + z[1] * fr.cl;
  delta[2] = z[2] * fr.sn + z[3] * fr.cn;
  delta[3] = z[2] * fr.cn - z[3] * fr.sn;
}

bool srp_apply(const SrpFrame& fr, const sgp4::MeanElements& m, const double delta[4],
               double r[3], double v[3], double kep[6]) {
  const double af = fr.af + delta[0], ag = fr.ag + delta[1];
  if (!(af * af + ag * ag < 1.0)) return false;
  const bool unchanged = delta[0] == 0.0 && delta[1] == 0.0 && delta[2] == 0.0 && delta[3] == 0.0;
  const double chi = fr.chi + delta[2], psi = fr.psi + delta[3];
  // The unchanged orbit from the usual start (the eccentric anomaly at the mean one, or,
  // for e >= 0.8, at the apocentre on the side of the mean anomaly reduced to
  // [-pi, pi]), the changed one from its solution.
  double lambda = fr.lambda, start = lambda;
  if (!(m.ecc < 0.8)) {
    const double lperi = (m.node_deg + m.argp_deg) * kDeg;
    const double mr = std::remainder(lambda - lperi, 2.0 * kPi);
    lambda = lperi + mr;
    start = lperi + (mr >= 0.0 ? kPi : -kPi);
  }
  EccLon ecc_lon{start, std::sin(start), std::cos(start)};
  if (!unchanged) {
    double r0[3], v0[3], r1[3], v1[3];
    eqnx_state(fr.a_km, fr.af, fr.ag, fr.chi, fr.psi, lambda, &ecc_lon, r0, v0);
    eqnx_state(fr.a_km, af, ag, chi, psi, lambda, &ecc_lon, r1, v1);
    for (int k = 0; k < 3; ++k) {
      r[k] += r1[k] - r0[k];
      v[k] += v1[k] - v0[k];
    }
  }
  if (kep != nullptr) {
    const double k0[6] = {m.a_km, m.ecc, m.incl_deg, m.mean_anom_deg, m.node_deg, m.argp_deg};
    double eq[6];
    KepToEqnx(k0, eq);
    for (int k = 0; k < 4; ++k) eq[k] += delta[k];
    EqnxToKep(eq, kep);
  }
  return true;
}

}  // namespace saalengine::sgp4prop
