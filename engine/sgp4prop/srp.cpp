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
// needs no angles. With F_f, F_g, F_w the components of F along f, g, w and
// H = |H| w, the averaged equations above read
//     de/dt = (3 |H| / (2 mu)) (F_g f - F_f g),    dw/dt = c (a_g f - a_f g),
//     c = -(3/2) a F_w / |H|;
// since dw/dp = (2/D) f and dw/dq = -(2/D) g, dp/dt = (D/2) c a_g and dq/dt = (D/2) c a_f,
// and the frame turns about w at g.df/dt = 2 (p dq/dt - q dp/dt) / D = c (p a_f - q a_g),
// which adds a_g and -a_f times that rate to the rates of a_f = e.f and a_g = e.g.
// The two-body states of the application are computed from the equinoctial elements
// directly (Kepler's equation in the eccentric longitude F,
// lambda = F + a_g cos F - a_f sin F; Broucke & Cefola 1972), both orbits from one sine and
// cosine of the mean longitude turned by the Newton corrections.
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
#include <limits>
#include <mutex>

namespace saalengine::sgp4prop {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu = 398600.8;             // km^3/s^2
constexpr double kPsunNm2 = 4.56e-6;         // N/m^2 at 1 au
constexpr double kAuKm = 149597870.7;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Orbit-averaged rates (1/min) of (a_f, a_g, chi, psi) of the orbit (a, a_f, a_g, chi, psi)
// under the constant acceleration f (km/s^2), in the frame components described above.
void averaged_rates(double a, double af, double ag, double p, double q, const double f[3],
                    double out[4]) {
  const double pp = p * p, qq = q * q, d = 1.0 + pp + qq;
  const double pq2 = 2.0 * p * q;
  // |H|^2, |H| and 1 / (D |H|^2) (the root and the quotient need not wait for each other).
  const double h2 = kMu * a * (1.0 - af * af - ag * ag);
  const double hmag = std::sqrt(h2);
  const double idh2 = 1.0 / (d * h2), id = h2 * idh2;  // id = 1 / D
  const double ff = (f[0] * (1.0 - pp + qq) + f[1] * pq2 - 2.0 * p * f[2]) * id;
  const double fg = (f[0] * pq2 + f[1] * (1.0 + pp - qq) + 2.0 * q * f[2]) * id;
  const double fw_d = 2.0 * (p * f[0] - q * f[1]) + f[2] * (1.0 - pp - qq);  // D F_w
  const double k = 60.0 * 1.5 / kMu * hmag;
  const double c = -60.0 * 1.5 * a * fw_d * hmag * idh2;
  const double turn = c * (p * af - q * ag);
  out[0] = k * fg + ag * turn;
  out[1] = -k * ff - af * turn;
  out[2] = 0.5 * d * c * ag;
  out[3] = 0.5 * d * c * af;
}

// 1 - x / k[0] (1 - x / k[1] (... (1 - x / k[N-1]))): the nested terms of a series.
template <int N>
inline double nested(double x, const double (&k)[N]) {
  double r = 1.0;
  for (int i = N - 1; i >= 0; --i) r = 1.0 - x * (1.0 / k[i]) * r;
  return r;
}

// Turns (*s, *c) = (sin x, cos x) into (sin(x + d), cos(x + d)) for |d| < 1/4, sin d and
// cos d - 1 from as many terms of their series as |d| needs for an error below 1e-17.
inline void turn_by(double d, double* s, double* c) {
  const double d2 = d * d, ad = std::fabs(d);
  double sd, cm1;
  if (ad < 1.0e-3) {
    sd = d * nested(d2, {6.0});
    cm1 = -0.5 * d2 * nested(d2, {12.0});
  } else if (ad < 0.05) {
    sd = d * nested(d2, {6.0, 20.0, 42.0, 72.0});
    cm1 = -0.5 * d2 * nested(d2, {12.0, 30.0, 56.0});
  } else {
    sd = d * nested(d2, {6.0, 20.0, 42.0, 72.0, 110.0});
    cm1 = -0.5 * d2 * nested(d2, {12.0, 30.0, 56.0, 90.0, 132.0});
  }
  const double s0 = *s, c0 = *c;
  *s = s0 + (s0 * cm1 + c0 * sd);
  *c = c0 + (c0 * cm1 - s0 * sd);
}
constexpr double kTurnMax = 0.25;

// x less the whole turns nearest to it: in [-pi, pi] (|x| < 1e15).
inline double off_whole_turns(double x) {
  const double k = static_cast<double>(
      static_cast<long long>(x * (1.0 / (2.0 * kPi)) + (x >= 0.0 ? 0.5 : -0.5)));
  return x - k * (2.0 * kPi);
}

// (*s, *c) = sin and cos of `to`, turned from those (s0, c0) of `from` when the angles
// differ by less than kTurnMax modulo whole turns, or taken afresh.
inline void turned(double from, double s0, double c0, double to, double* s, double* c) {
  const double d0 = to - from;
  if (d0 == 0.0) {
    *s = s0;
    *c = c0;
    return;
  }
  if (std::fabs(d0) < 1.0e15) {
    const double d = std::fabs(d0) < kTurnMax ? d0 : off_whole_turns(d0);
    if (std::fabs(d) < kTurnMax) {
      *s = s0;
      *c = c0;
      turn_by(d, s, c);
      return;
    }
  }
  *s = std::sin(to);
  *c = std::cos(to);
}

// The frame of m from its angles a.
void fill_frame(const sgp4::MeanOrbit& m, const FrameAngles& a, SrpFrame* out) {
  const double t = a.th == a.th ? a.th : a.si / (1.0 + a.ci);  // tan(i/2)
  out->a_km = m.a_km;
  out->ecc = m.ecc;
  out->ang = a;
  out->ang.th = t;
  out->af = m.ecc * a.cl;
  out->ag = m.ecc * a.sl;
  out->psi = t * a.cn;
  out->chi = t * a.sn;
  out->lambda = a.lperi + m.mean_anom;
}

// The eccentric longitude F = lambda + x by its offset x and its sine and cosine.
struct EccLon {
  double x, sf, cf;
};

// Solves lambda = F + h cos F - k sin F by Newton from *e (the solution on return).
// Corrections below kTurnMax turn the sine and cosine through their series, larger ones
// take them afresh. After a correction d the error is below e d^2 / (2 (1 - e)) (the
// second derivative over the first); once that bound is below 1e-14 rad (a position error
// below 1e-9 km) the iteration stops.
void solve_kepler(double k, double h, double lambda, EccLon* e) {
  // e d^2 / (2 (1 - e)) < 1e-14 with eb = |h| + |k| >= e, without dividing.
  const double eb = std::fabs(h) + std::fabs(k);
  const double lhs = eb < 0.999 ? eb : 1.0e3, rhs = eb < 0.999 ? 2.0e-14 * (1.0 - eb) : 1.0e-14;
  for (int it = 0; it < 60; ++it) {
    const double d = (e->x + h * e->cf - k * e->sf) / (1.0 - h * e->sf - k * e->cf);
    e->x -= d;
    if (std::fabs(d) < kTurnMax) {
      turn_by(-d, &e->sf, &e->cf);
    } else {
      e->sf = std::sin(lambda + e->x);
      e->cf = std::cos(lambda + e->x);
    }
    if (lhs * d * d < rhs) break;
  }
}

// Two-body position (km) and velocity (km/s) of the equinoctial elements (a, k = a_f,
// h = a_g, chi, psi) at the eccentric longitude of sine sf and cosine cf; sqrt_mu_a is
// sqrt(mu a), id is 1 / (1 + chi^2 + psi^2).
void eqnx_state(double a, double sqrt_mu_a, double k, double h, double chi, double psi,
                double id, double sf, double cf, double r[3], double v[3]) {
  const double beta = 1.0 / (1.0 + std::sqrt(1.0 - h * h - k * k));
  const double hk = h * k * beta, ch = 1.0 - h * h * beta, ck = 1.0 - k * k * beta;
  const double x = a * (ch * cf + hk * sf - k);
  const double y = a * (hk * cf + ck * sf - h);
  const double vf = sqrt_mu_a / (a * (1.0 - k * cf - h * sf));
  const double xd = vf * (hk * cf - ch * sf);
  const double yd = vf * (ck * cf - hk * sf);
  // The frame vectors f and g (p = chi, q = psi, D = 1 + p^2 + q^2).
  const double p = chi, q = psi;
  const double f[3] = {(1.0 - p * p + q * q) * id, 2.0 * p * q * id, -2.0 * p * id};
  const double g[3] = {2.0 * p * q * id, (1.0 + p * p - q * q) * id, 2.0 * q * id};
  for (int j = 0; j < 3; ++j) {
    r[j] = x * f[j] + y * g[j];
    v[j] = xd * f[j] + yd * g[j];
  }
}

// An angle in radians as degrees in [0, 360), as the core converts its mean elements.
double wrap_deg(double rad) {
  double d = std::fmod(rad, 2.0 * kPi);
  if (d < 0.0) d += 2.0 * kPi;
  d *= 180.0 / kPi;
  return d >= 360.0 ? 0.0 : d;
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

void srp_frame(const sgp4::MeanOrbit& m, SrpFrame* out) {
  FrameAngles a;
  a.node = m.node;
  a.lperi = m.node + m.argp;
  a.incl = m.incl;
  a.sn = std::sin(a.node);
  a.cn = std::cos(a.node);
  a.sl = std::sin(a.lperi);
  a.cl = std::cos(a.lperi);
  a.si = std::sin(a.incl);
  a.ci = std::cos(a.incl);
  a.th = kNaN;
  fill_frame(m, a, out);
}

void srp_frame(const sgp4::MeanOrbit& m, const FrameAngles& near, SrpFrame* out) {
  FrameAngles a;
  a.node = m.node;
  a.lperi = m.node + m.argp;
  a.incl = m.incl;
  turned(near.node, near.sn, near.cn, a.node, &a.sn, &a.cn);
  turned(near.lperi, near.sl, near.cl, a.lperi, &a.sl, &a.cl);
  turned(near.incl, near.si, near.ci, a.incl, &a.si, &a.ci);
  a.th = a.incl == near.incl ? near.th : kNaN;
  fill_frame(m, a, out);
}

FrameAngles frame_angles(const sgp4::StateAngles& s) {
  return FrameAngles{s.node,
                     s.sin_node,
                     s.cos_node,
                     s.node + s.argp,
                     s.sin_node * s.cos_argp + s.cos_node * s.sin_argp,
                     s.cos_node * s.cos_argp - s.sin_node * s.sin_argp,
                     s.incl,
                     s.sin_incl,
                     s.cos_incl,
                     kNaN};
}

void srp_acceleration(const SrpModel& srp, double t_min, double f[3], const SunAnomaly* near) {
  double s[3];
  const double rs = near != nullptr ? sun_position_near(srp.sun, *near, t_min, s)
                                    : sun_position(srp.sun, t_min, s);
  const double irs = 1.0 / rs;
  const double k = -kPsunNm2 * 1.0e-3 * kAuKm * kAuKm * srp.agom * (irs * irs * irs);
  for (int i = 0; i < 3; ++i) f[i] = k * s[i];
}

bool srp_rate(const SrpFrame& fr, const double f[3], const double z[4], double dz[4]) {
  const double cl = fr.ang.cl, sl = fr.ang.sl, cn = fr.ang.cn, sn = fr.ang.sn;
  const double af = fr.af + (z[0] * cl - z[1] * sl);
  const double ag = fr.ag + (z[0] * sl + z[1] * cl);
  const double psi = fr.psi + (z[2] * cn - z[3] * sn);
  const double chi = fr.chi + (z[2] * sn + z[3] * cn);
  if (!(af * af + ag * ag < 1.0)) return false;
  double rates[4];
  averaged_rates(fr.a_km, af, ag, chi, psi, f, rates);
  dz[0] = rates[0] * cl + rates[1] * sl;
  dz[1] = -rates[0] * sl + rates[1] * cl;
  dz[2] = rates[3] * cn + rates[2] * sn;
  dz[3] = -rates[3] * sn + rates[2] * cn;
  return true;
}

void srp_delta(const SrpFrame& fr, const double z[4], double delta[4]) {
  const double cl = fr.ang.cl, sl = fr.ang.sl, cn = fr.ang.cn, sn = fr.ang.sn;
  delta[0] = z[0] * cl - z[1] * sl;
  delta[1] = z[0] * sl + z[1] * cl;
  delta[2] = z[2] * sn + z[3] * cn;
  delta[3] = z[2] * cn - z[3] * sn;
}

bool srp_apply(const SrpFrame& fr, const sgp4::MeanOrbit& m, const double delta[4],
               double r[3], double v[3], double kep[6], const sgp4::StateAngles* state) {
  const double af = fr.af + delta[0], ag = fr.ag + delta[1];
  if (!(af * af + ag * ag < 1.0)) return false;
  const bool unchanged = delta[0] == 0.0 && delta[1] == 0.0 && delta[2] == 0.0 && delta[3] == 0.0;
  const double chi = fr.chi + delta[2], psi = fr.psi + delta[3];
  if (!unchanged) {
    // The unchanged orbit from the eccentric longitude of the SGP4 state (its node added:
    // they differ by the periodic terms), or else from the mean longitude, or, for
    // e >= 0.8, from the apocentre on the side of the mean anomaly reduced to [-pi, pi];
    // the changed one from its solution.
    double lambda = fr.lambda;
    EccLon e{0.0, 0.0, 0.0};
    if (fr.ecc >= 0.8) {
      const double mr = std::remainder(lambda - fr.ang.lperi, 2.0 * kPi);
      lambda = fr.ang.lperi + mr;
      e = EccLon{(mr >= 0.0 ? kPi : -kPi) - mr, -fr.ang.sl, -fr.ang.cl};
    } else if (state != nullptr && std::fabs(state->ecc_lon + state->node - lambda) < 1.0e15) {
      const double se = state->sin_ecc_lon, ce = state->cos_ecc_lon;
      e = EccLon{off_whole_turns(state->ecc_lon + state->node - lambda),
                 se * state->cos_node + ce * state->sin_node,
                 ce * state->cos_node - se * state->sin_node};
    } else {
      e.sf = std::sin(lambda);
      e.cf = std::cos(lambda);
    }
    const double sqrt_mu_a = std::sqrt(kMu * fr.a_km);
    double r0[3], v0[3], r1[3], v1[3];
    solve_kepler(fr.af, fr.ag, lambda, &e);
    // 1 + tan^2(i/2) = 2 / (1 + cos i) for the unchanged orbit.
    eqnx_state(fr.a_km, sqrt_mu_a, fr.af, fr.ag, fr.chi, fr.psi, 0.5 * (1.0 + fr.ang.ci), e.sf,
               e.cf, r0, v0);
    solve_kepler(af, ag, lambda, &e);
    eqnx_state(fr.a_km, sqrt_mu_a, af, ag, chi, psi, 1.0 / (1.0 + chi * chi + psi * psi), e.sf,
               e.cf, r1, v1);
    for (int k = 0; k < 3; ++k) {
      r[k] += r1[k] - r0[k];
      v[k] += v1[k] - v0[k];
    }
  }
  if (kep != nullptr) {
    if (unchanged) {
      const double k0[6] = {m.a_km,
                            m.ecc,
                            m.incl * (180.0 / kPi),
                            wrap_deg(m.mean_anom),
                            wrap_deg(m.node),
                            wrap_deg(m.argp)};
      for (int k = 0; k < 6; ++k) kep[k] = k0[k];
    } else {
      const double e = std::hypot(af, ag), t = std::hypot(chi, psi);
      const double node = t > 0.0 ? std::atan2(chi, psi) : 0.0;
      const double lperi = e > 0.0 ? std::atan2(ag, af) : node;
      const double k1[6] = {fr.a_km,
                            e,
                            2.0 * std::atan(t) * (180.0 / kPi),
                            wrap_deg(fr.lambda - lperi),
                            wrap_deg(node),
                            wrap_deg(lperi - node)};
      for (int k = 0; k < 6; ++k) kep[k] = k1[k];
    }
  }
  return true;
}

}  // namespace saalengine::sgp4prop
