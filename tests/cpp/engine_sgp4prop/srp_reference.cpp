// The radiation-pressure model computed per state from the epoch; see srp_reference.h.
// The model's functions are those of the element-set propagator before its integration was
// kept, unchanged.
#include "srp_reference.h"

#include <algorithm>
#include <cmath>

#include "saalengine/astrofunc.h"

namespace srp_reference {
namespace {

namespace sgp4 = saalengine::sgp4;

struct SunOrbit {
  double kep[6];
  double n_deg_min;
};

struct SrpModel {
  double agom = 0.0;
  SunOrbit sun{};
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kMu = 398600.8;
constexpr double kPsunNm2 = 4.56e-6;
constexpr double kAuKm = 149597870.7;
constexpr double kStepMin = 1440.0;
constexpr int kSrpEccentricity = 104;
constexpr double kMuSunEarth = 1.32712440018e11 + 398600.4418;  // km^3/s^2
// The gravitational parameter built into PosVelToKep / KepToPosVel (WGS-72).
constexpr double kMuLibrary = 398600.8;
constexpr double kStepDays = 1.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;


void sun_position(const SunOrbit& sun, double t_min, double pos[3]);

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
}

void sun_position(const SunOrbit& sun, double t_min, double pos[3]) {
  double kep[6];
  for (int k = 0; k < 6; ++k) kep[k] = sun.kep[k];
  kep[3] = std::fmod(sun.kep[3] + sun.n_deg_min * t_min, 360.0);
  double vel[3];
  KepToPosVel(kep, pos, vel);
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

// Walks one direction (dir = +-1) of the integration for the requested spans (minutes,
// ascending), as the per-state integration does it for each: the whole-day steps
// s0 -> s0 + 1440 while s0 + 1440 <= span, then the partial step s0 -> span. z and the mean
// orbit at s0 carry over from one span to the next.
class Walk {
 public:
  Walk(const sgp4::Propagator& p, const SrpModel& srp, double dir) : p_(p), srp_(srp), dir_(dir) {
    rc_ = mean_at(0.0, &m0_);
  }

  // delta (turned to the mean orbit at span) or a failure code.
  int delta_at(double span, const sgp4::MeanElements& mean_t, double delta[4]) {
    for (int k = 0; k < 4; ++k) delta[k] = 0.0;
    while (rc_ == 0 && s0_ + kStepMin <= span) rc_ = step(s0_ + kStepMin, z_, &m0_, true);
    if (rc_ != 0) return rc_;
    double z[4] = {z_[0], z_[1], z_[2], z_[3]};
    if (s0_ < span) {
      sgp4::MeanElements m = m0_;
      const int rc = step_from(s0_, span, z, &m);
      if (rc != 0) return rc;
    }
    const double lperi = (mean_t.node_deg + mean_t.argp_deg) * kDeg;
    const double node = mean_t.node_deg * kDeg;
    turn(lperi, z[0], z[1], &delta[0], &delta[1]);
    turn(node, z[2], z[3], &delta[3], &delta[2]);
    return 0;
  }

 private:
  int mean_at(double tau, sgp4::MeanElements* m) {
    double r[3], v[3];
    const int rc = p_.propagate(tau, r, v, m, node_for(tau));
    return rc == sgp4::kDecayed ? sgp4::kOk : rc;
  }
  const sgp4::ResonanceNode* node_for(double tau) {
    if (p_.resonance() == 0) return nullptr;
    if (nodes_.empty()) nodes_.push_back(p_.resonance_epoch_node());
    const long k = sgp4::resonance_steps_to(tau);
    if (tau * dir_ < 0.0 || k == 0) return &nodes_[0];
    while (static_cast<long>(nodes_.size()) <= k) {
      sgp4::ResonanceNode n = nodes_.back();
      p_.resonance_step(dir_ * sgp4::kResonanceStepMin, &n);
      nodes_.push_back(n);
    }
    return &nodes_[k];
  }
  // The step s0 -> s1 (spans) from z and the mean orbit m0 at s0; on return z and m0 at s1.
  int step_from(double s0, double s1, double z[4], sgp4::MeanElements* m0) {
    const double t0 = s0 * dir_, h = (s1 - s0) * dir_;
    sgp4::MeanElements mm{}, m1{};
    int rc = mean_at(t0 + 0.5 * h, &mm);
    if (rc == sgp4::kOk) rc = mean_at(t0 + h, &m1);
    if (rc != sgp4::kOk) return rc;
    double k1[4], k2[4], k3[4], k4[4], zs[4];
    bool ok = z_rate(srp_, t0, *m0, z, k1);
    for (int k = 0; k < 4; ++k) zs[k] = z[k] + 0.5 * h * k1[k];
    ok = ok && z_rate(srp_, t0 + 0.5 * h, mm, zs, k2);
    for (int k = 0; k < 4; ++k) zs[k] = z[k] + 0.5 * h * k2[k];
    ok = ok && z_rate(srp_, t0 + 0.5 * h, mm, zs, k3);
    for (int k = 0; k < 4; ++k) zs[k] = z[k] + h * k3[k];
    ok = ok && z_rate(srp_, t0 + h, m1, zs, k4);
    if (!ok) return kSrpEccentricity;
    for (int k = 0; k < 4; ++k) z[k] += h / 6.0 * (k1[k] + 2.0 * k2[k] + 2.0 * k3[k] + k4[k]);
    *m0 = m1;
    return 0;
  }
  int step(double s1, double z[4], sgp4::MeanElements* m0, bool advance) {
    const int rc = step_from(s0_, s1, z, m0);
    if (rc == 0 && advance) s0_ = s1;
    return rc;
  }

  const sgp4::Propagator& p_;
  const SrpModel& srp_;
  double dir_;
  int rc_ = 0;
  double s0_ = 0.0;
  double z_[4] = {0.0, 0.0, 0.0, 0.0};
  sgp4::MeanElements m0_{};
  std::vector<sgp4::ResonanceNode> nodes_;
};

}  // namespace

std::vector<Result> states(const sgp4::Elements& el, double agom, const std::vector<double>& times) {
  std::vector<Result> out(times.size(), Result{});
  sgp4::Propagator p;
  const int init = sgp4::Propagator::init(el, &p);
  SrpModel srp;
  srp.agom = agom;
  fit_sun_orbit(el.epoch_ds50, &srp.sun);
  for (double dir : {1.0, -1.0}) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < times.size(); ++i)
      if (dir > 0.0 ? times[i] > 0.0 : times[i] <= 0.0) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return std::fabs(times[a]) < std::fabs(times[b]); });
    Walk walk(p, srp, dir);
    for (std::size_t i : order) {
      Result& res = out[i];
      if (init != 0) {
        res.rc = init;
        continue;
      }
      const double t = times[i];
      sgp4::MeanElements m{};
      res.rc = p.propagate(t, res.r, res.v, &m);
      if (res.rc != 0) continue;
      double kep[6] = {m.a_km, m.ecc, m.incl_deg, m.mean_anom_deg, m.node_deg, m.argp_deg};
      double delta[4] = {0.0, 0.0, 0.0, 0.0};
      if (t != 0.0) res.rc = walk.delta_at(std::fabs(t), m, delta);
      if (res.rc == 0 && !srp_apply(delta, kep, res.r, res.v)) res.rc = kSrpEccentricity;
      if (res.rc == 0) std::copy(kep, kep + 6, res.kep);
    }
  }
  return out;
}

}  // namespace srp_reference
