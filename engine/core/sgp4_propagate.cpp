// SGP4 propagation to a time: secular gravity and drag, deep-space terms, long-period (J3)
// terms, Kepler's equation in equinoctial form and the short-period corrections.
//
// Reference: Hoots & Roehrich, Spacetrack Report No. 3 (1980), sections 6 and 10; Vallado,
// Crawford, Hujsak & Kelso, AIAA 2006-6753, routine sgp4. Same operations in the same order,
// except that the corrected angles u + du, i + di and M enter through sines and cosines
// rotated by the small correction (add_small_angle), which changes results by rounding only.
// Input: minutes since epoch. Output: TEME position (km) and velocity (km/s).
#include <cmath>

#include "core/sgp4_constants.h"
#include "core/sgp4_model.h"

namespace saalengine::sgp4 {
namespace {

// An angle in radians as degrees in [0, 360).
inline double wrap_deg(double rad) {
  double d = std::fmod(rad, kTwoPi);
  if (d < 0.0) d += kTwoPi;
  d *= kRad2Deg;
  return d >= 360.0 ? 0.0 : d;
}

// sin(a + d) and cos(a + d) from sin a, cos a and a small correction d (the drag correction
// of the mean anomaly, the short-period corrections of the argument of latitude and of the
// inclination, of order J2 / p^2): a rotation by d with sin d, cos d from their Taylor
// series, exact to rounding for |d| < 1/16; larger d (near the semi-latus rectum limit) take
// sin and cos directly. Saves three sin/cos pairs and an atan2 per near-Earth state.
inline void add_small_angle(double sa, double ca, double d, double* s, double* c) {
  if (std::fabs(d) < 0.0625) {
    const double d2 = d * d;
    const double sd =
        d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0 * (1.0 - d2 / 72.0))));
    const double cd =
        1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0 * (1.0 - d2 / 56.0)));
    *s = sa * cd + ca * sd;
    *c = ca * cd - sa * sd;
  } else {
    const double a = std::atan2(sa, ca) + d;
    *s = std::sin(a);
    *c = std::cos(a);
  }
}

inline int fail(int code, double r[3], double v[3], MeanElements* mean) {
  r[0] = r[1] = r[2] = 0.0;
  v[0] = v[1] = v[2] = 0.0;
  if (mean) *mean = MeanElements{};
  return code;
}

}  // namespace

// Secular gravity, drag and deep-space terms: the mean elements at t.
int Propagator::secular(double t, const ResonanceNode* resonance, Secular* out,
                        bool reduce) const {
  if (!std::isfinite(t)) return kNonFinite;

  // Secular gravity and atmospheric drag.
  const double xmdf = mo_ + mdot_ * t;
  const double argpdf = argpo_ + argpdot_ * t;
  const double nodedf = nodeo_ + nodedot_ * t;
  double argpm = argpdf;
  double mm = xmdf;
  const double t2 = t * t;
  double nodem = nodedf + nodecf_ * t2;
  double tempa = 1.0 - cc1_ * t;
  double tempe = bstar_ * cc4_ * t;
  double templ = t2cof_ * t2;
  if (!simple_) {
    const double delomg = omgcof_ * t;
    const double sinmdf = std::sin(xmdf);
    const double cosmdf = std::cos(xmdf);
    const double delmtemp = 1.0 + eta_ * cosmdf;
    const double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
    const double temp = delomg + delm;
    mm = xmdf + temp;
    argpm = argpdf - temp;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
    double sinmm, cosmm;
    if (std::fabs(temp) < 0.0625)
      add_small_angle(sinmdf, cosmdf, temp, &sinmm, &cosmm);
    else
      sinmm = std::sin(mm);
    tempe = tempe + bstar_ * cc5_ * (sinmm - sinmao_);
    templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
  }

  double nm = no_;
  double em = ecco_;
  double inclm = inclo_;
  double am;
  if (deep_) {
    DeepSpaceMean dm{em, inclm, nodem, argpm, mm, nm};
    deep_space_secular(ds_, t, &dm, resonance);
    em = dm.em;
    inclm = dm.inclm;
    nodem = dm.nodem;
    argpm = dm.argpm;
    mm = dm.mm;
    nm = dm.nm;
    if (!(nm > 0.0)) return kMeanMotion;
    am = std::pow(kXke / nm, kTwoThirds) * tempa * tempa;
  } else {
    am = ao_ * tempa * tempa;  // ao_ = (xke / no)^(2/3)
  }
  nm = kXke / (am * std::sqrt(am));
  em = em - tempe;
  if (!(em < 1.0 && em >= -0.001)) return kMeanEccentricity;
  if (em < 1.0e-6) em = 1.0e-6;
  mm = mm + no_ * templ;
  if (!reduce) {
    *out = Secular{am, nm, em, inclm, nodem, argpm, mm};
    return kOk;
  }
  double xlm = mm + argpm + nodem;
  nodem = std::fmod(nodem, kTwoPi);
  argpm = std::fmod(argpm, kTwoPi);
  xlm = std::fmod(xlm, kTwoPi);
  mm = std::fmod(xlm - argpm - nodem, kTwoPi);
  *out = Secular{am, nm, em, inclm, nodem, argpm, mm};
  return kOk;
}

// Inlined into both callers (the plain propagation pays no call for the split).
[[gnu::always_inline]] inline int Propagator::state(double t, const Secular& sec, double r[3],
                                                    double v[3], StateAngles* angles) const {
  const double am = sec.am, nm = sec.nm, em = sec.em, inclm = sec.inclm;
  const double nodem = sec.nodem, argpm = sec.argpm, mm = sec.mm;

  // Lunar-solar long-period periodics.
  double ep = em;
  double xincp = inclm;
  double argpp = argpm;
  double nodep = nodem;
  double mp = mm;
  double aycof = aycof_, xlcof = xlcof_;
  double con41 = con41_, x1mth2 = x1mth2_, x7thm1 = x7thm1_;
  double sinip, cosip;
  if (deep_) {
    deep_space_periodics(ds_, t, &ep, &xincp, &nodep, &argpp, &mp);
    if (xincp < 0.0) {
      xincp = -xincp;
      nodep = nodep + kPi;
      argpp = argpp - kPi;
    }
    if (ep < 0.0 || ep > 1.0) return kPerturbedEccentricity;
    sinip = std::sin(xincp);
    cosip = std::cos(xincp);
    aycof = -0.5 * kJ3OverJ2 * sinip;
    const double opc = std::fabs(cosip + 1.0) > 1.5e-12 ? 1.0 + cosip : 1.5e-12;
    xlcof = -0.25 * kJ3OverJ2 * sinip * (3.0 + 5.0 * cosip) / opc;
    const double cosisq = cosip * cosip;
    con41 = 3.0 * cosisq - 1.0;
    x1mth2 = 1.0 - cosisq;
    x7thm1 = 7.0 * cosisq - 1.0;
  } else {
    sinip = sinio_;
    cosip = cosio_;
  }

  // Long-period (J3) terms in equinoctial components.
  const double cosargpp = std::cos(argpp), sinargpp = std::sin(argpp);
  const double axnl = ep * cosargpp;
  double temp = 1.0 / (am * (1.0 - ep * ep));
  const double aynl = ep * sinargpp + temp * aycof;
  const double xl = mp + argpp + nodep + temp * xlcof * axnl;

  // Kepler's equation for the eccentric longitude, Newton steps limited to 0.95 rad.
  const double u = std::fmod(xl - nodep, kTwoPi);
  double eo1 = u;
  double tem5 = 9999.9;
  double sineo1 = 0.0, coseo1 = 0.0, eo1_trig = eo1;
  for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    eo1_trig = eo1;
    tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
    eo1 = eo1 + tem5;
  }

  // Short-period preliminaries.
  const double ecose = axnl * coseo1 + aynl * sineo1;
  const double esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl;
  const double pl = am * (1.0 - el2);
  if (!(pl >= 0.0)) return std::isnan(pl) ? kNumericalBreakdown : kSemiLatusRectum;
  const double rl = am * (1.0 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl;
  const double rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1.0 - el2);
  temp = esine / (1.0 + betal);
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  temp = 1.0 / pl;
  const double temp1 = 0.5 * kJ2 * temp;
  const double temp2 = temp1 * temp;

  // Short-period periodics.
  const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
  const double dsu = -0.25 * temp2 * x7thm1 * sin2u;
  const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
  const double dinc = 1.5 * temp2 * cosip * sinip * cos2u;
  const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / kXke;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / kXke;

  // Orientation vectors; the corrected argument of latitude u + dsu and inclination
  // i + dinc enter through their sines and cosines only.
  double sinsu, cossu, sini, cosi;
  add_small_angle(sinu, cosu, dsu, &sinsu, &cossu);
  add_small_angle(sinip, cosip, dinc, &sini, &cosi);
  const double snod = std::sin(xnode);
  const double cnod = std::cos(xnode);
  const double xmx = -snod * cosi;
  const double xmy = cnod * cosi;
  const double ux = xmx * sinsu + cnod * cossu;
  const double uy = xmy * sinsu + snod * cossu;
  const double uz = sini * sinsu;
  const double vx = xmx * cossu - cnod * sinsu;
  const double vy = xmy * cossu - snod * sinsu;
  const double vz = sini * cossu;

  r[0] = mrt * ux * kEarthRadiusKm;
  r[1] = mrt * uy * kEarthRadiusKm;
  r[2] = mrt * uz * kEarthRadiusKm;
  v[0] = (mvt * ux + rvdot * vx) * kVelKmPerSec;
  v[1] = (mvt * uy + rvdot * vy) * kVelKmPerSec;
  v[2] = (mvt * uz + rvdot * vz) * kVelKmPerSec;
  if (!(std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]) &&
        std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])))
    return kNumericalBreakdown;
  if (angles != nullptr) {
    *angles = StateAngles{xnode, snod,     cnod,  argpp,    sinargpp, cosargpp,
                          xincp, sinip,    cosip, eo1_trig, sineo1,   coseo1};
  }
  return mrt < 1.0 ? kDecayed : kOk;
}

int Propagator::propagate(double t, double r[3], double v[3], MeanElements* mean,
                          const ResonanceNode* resonance) const {
  Secular sec;
  int rc = secular(t, resonance, &sec);
  if (rc == kOk) rc = state(t, sec, r, v);
  if (rc != kOk && rc != kDecayed) return fail(rc, r, v, mean);
  if (mean) write_mean(sec, mean);
  return rc;
}

int Propagator::propagate_orbit(double t, double r[3], double v[3], MeanOrbit* orbit,
                                StateAngles* angles, const ResonanceNode* resonance) const {
  Secular sec;
  int rc = secular(t, resonance, &sec);
  if (rc == kOk) rc = state(t, sec, r, v, angles);
  if (rc != kOk && rc != kDecayed) {
    fail(rc, r, v, nullptr);
    *orbit = MeanOrbit{};
    return rc;
  }
  write_orbit(sec, orbit);
  return rc;
}

// The secular (and resonance) updated elements, before any periodic terms: at the epoch
// they are exactly the element set, so an element set rebuilt from them (re-epoching,
// orbit-determination partials) describes the same orbit.
void Propagator::write_mean(const Secular& s, MeanElements* mean) {
  mean->a_km = s.am * kEarthRadiusKm;
  mean->ecc = s.em;
  mean->incl_deg = s.inclm * kRad2Deg;
  mean->mean_anom_deg = wrap_deg(s.mm);
  mean->node_deg = wrap_deg(s.nodem);
  mean->argp_deg = wrap_deg(s.argpm);
  mean->n_rad_min = s.nm;
}

void Propagator::write_orbit(const Secular& s, MeanOrbit* orbit) {
  *orbit = MeanOrbit{s.am * kEarthRadiusKm, s.em, s.inclm, s.nodem, s.argpm, s.mm, s.nm};
}

bool Propagator::periodics_safe(const Secular& s) const {
  // Past the mean elements propagate fails only when the lunar-solar periodics take the
  // eccentricity out of [0, 1] or the semi-latus rectum below zero. With |pe| at most a
  // quarter of the sum of the periodic eccentricity coefficients (|f2|, |f3| <= 1/4), the
  // long-period eccentricity at most e + temp |aycof| (|aycof| <= J3/J2 / 2 in deep space)
  // and the latter kept below 0.999, neither can happen, every later quantity is finite and
  // the result is kOk or kDecayed; otherwise propagate decides.
  double e_lo = s.em, e_hi = s.em, aycof = std::fabs(aycof_);
  if (deep_) {
    const double b =
        0.25 * (std::fabs(ds_.se2) + std::fabs(ds_.se3) + std::fabs(ds_.ee2) + std::fabs(ds_.e3));
    e_lo -= b;
    e_hi += b;
    aycof = 0.5 * std::fabs(kJ3OverJ2);
  }
  // e_hi + aycof / (am (1 - e_hi^2)) < 0.999, with am (1 - e_hi^2) > 0 below.
  const bool e_long_ok = aycof < (0.999 - e_hi) * (s.am * (1.0 - e_hi * e_hi));
  return e_lo >= 0.0 && e_hi < 0.999 && e_long_ok && s.am > 1.0e-3 && s.am < 1.0e6 &&
         std::isfinite(s.nm) && std::isfinite(s.inclm) && std::isfinite(s.nodem) &&
         std::isfinite(s.argpm) && std::isfinite(s.mm);
}

int Propagator::mean_elements(double t, MeanElements* mean,
                              const ResonanceNode* resonance) const {
  Secular s;
  if (const int rc = secular(t, resonance, &s); rc != kOk) {
    *mean = MeanElements{};
    return rc;
  }
  if (!periodics_safe(s)) {
    double r[3], v[3];
    const int rc = propagate(t, r, v, mean, resonance);
    return rc == kDecayed ? kOk : rc;
  }
  write_mean(s, mean);
  return kOk;
}

int Propagator::mean_orbit(double t, MeanOrbit* orbit, const ResonanceNode* resonance) const {
  Secular s;
  if (const int rc = secular(t, resonance, &s, false); rc != kOk) {
    *orbit = MeanOrbit{};
    return rc;
  }
  if (!periodics_safe(s)) {
    double r[3], v[3];
    const int rc = propagate_orbit(t, r, v, orbit, nullptr, resonance);
    return rc == kDecayed ? kOk : rc;
  }
  write_orbit(s, orbit);
  return kOk;
}

}  // namespace saalengine::sgp4
