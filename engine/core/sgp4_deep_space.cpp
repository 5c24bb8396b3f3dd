// Deep-space terms of SGP4 at a time: lunar-solar secular terms, resonance integration
// and lunar-solar long-period periodics.
//
// Reference: Hoots & Roehrich, Spacetrack Report No. 3 (1980), DPSEC and DPPER; Vallado,
// Crawford, Hujsak & Kelso, AIAA 2006-6753, dspace and dpper (AFSPC-compatible mode).
// Units: Earth radii, minutes, radians.
#include <cmath>

#include "core/sgp4_constants.h"
#include "core/sgp4_deep_space.h"

namespace saalengine::sgp4 {
namespace {

constexpr double kRptim = 4.37526908801129966e-3;  // Earth rotation rate, rad/min
constexpr double kStep = kResonanceStepMin;  // integrator step, min
constexpr double kStep2 = 259200.0;                 // kStep^2 / 2

// Rates of the resonance integrator at (atime, xli, xni): mean-motion rate xndt, rate of
// the resonance angle xldot and the second derivative xnddt.
struct ResonanceRates {
  double xndt, xldot, xnddt;
};

inline ResonanceRates resonance_rates(const DeepSpace& ds, double atime, double xli,
                                      double xni) {
  constexpr double fasx2 = 0.13130908;
  constexpr double fasx4 = 2.8843198;
  constexpr double fasx6 = 0.37448087;
  constexpr double g22 = 5.7686396;
  constexpr double g32 = 0.95240898;
  constexpr double g44 = 1.8014998;
  constexpr double g52 = 1.0508330;
  constexpr double g54 = 4.4108898;
  ResonanceRates r;
  if (ds.irez != 2) {
    r.xndt = ds.del1 * std::sin(xli - fasx2) + ds.del2 * std::sin(2.0 * (xli - fasx4)) +
             ds.del3 * std::sin(3.0 * (xli - fasx6));
    r.xldot = xni + ds.xfact;
    r.xnddt = ds.del1 * std::cos(xli - fasx2) + 2.0 * ds.del2 * std::cos(2.0 * (xli - fasx4)) +
              3.0 * ds.del3 * std::cos(3.0 * (xli - fasx6));
    r.xnddt = r.xnddt * r.xldot;
  } else {
    const double xomi = ds.argpo + ds.argpdot * atime;
    const double x2omi = xomi + xomi;
    const double x2li = xli + xli;
    r.xndt = ds.d2201 * std::sin(x2omi + xli - g22) + ds.d2211 * std::sin(xli - g22) +
             ds.d3210 * std::sin(xomi + xli - g32) + ds.d3222 * std::sin(-xomi + xli - g32) +
             ds.d4410 * std::sin(x2omi + x2li - g44) + ds.d4422 * std::sin(x2li - g44) +
             ds.d5220 * std::sin(xomi + xli - g52) + ds.d5232 * std::sin(-xomi + xli - g52) +
             ds.d5421 * std::sin(xomi + x2li - g54) + ds.d5433 * std::sin(-xomi + x2li - g54);
    r.xldot = xni + ds.xfact;
    r.xnddt = ds.d2201 * std::cos(x2omi + xli - g22) + ds.d2211 * std::cos(xli - g22) +
              ds.d3210 * std::cos(xomi + xli - g32) + ds.d3222 * std::cos(-xomi + xli - g32) +
              ds.d5220 * std::cos(xomi + xli - g52) + ds.d5232 * std::cos(-xomi + xli - g52) +
              2.0 * (ds.d4410 * std::cos(x2omi + x2li - g44) + ds.d4422 * std::cos(x2li - g44) +
                     ds.d5421 * std::cos(xomi + x2li - g54) +
                     ds.d5433 * std::cos(-xomi + x2li - g54));
    r.xnddt = r.xnddt * r.xldot;
  }
  return r;
}

}  // namespace

ResonanceNode resonance_epoch_node(const DeepSpace& ds) {
  const ResonanceRates r = resonance_rates(ds, 0.0, ds.xlamo, ds.no);
  return ResonanceNode{0.0, ds.xlamo, ds.no, r.xndt, r.xldot, r.xnddt};
}

void resonance_step(const DeepSpace& ds, double delt, ResonanceNode* n) {
  n->xli = n->xli + n->xldot * delt + n->xndt * kStep2;
  n->xni = n->xni + n->xndt * delt + n->xnddt * kStep2;
  n->atime = n->atime + delt;
  const ResonanceRates r = resonance_rates(ds, n->atime, n->xli, n->xni);
  n->xndt = r.xndt;
  n->xldot = r.xldot;
  n->xnddt = r.xnddt;
}

long resonance_steps_to(double t) {
  // Node k lies at k * 720 min exactly (sums of 720 are exact), and |t - atime| shrinks
  // with k until the integrator stops at the first k where it is below one step.
  const double span = std::fabs(t);
  const double delt = t > 0.0 ? kStep : -kStep;
  long k = static_cast<long>(span / kStep);
  auto outside = [&](long j) { return std::fabs(t - static_cast<double>(j) * delt) >= kStep; };
  while (k > 0 && !outside(k - 1)) --k;
  while (outside(k)) ++k;
  return k;
}

void deep_space_secular(const DeepSpace& ds, double t, DeepSpaceMean* m,
                        const ResonanceNode* from) {
  const double theta = std::fmod(ds.gsto + t * kRptim, kTwoPi);
  m->em = m->em + ds.dedt * t;
  m->inclm = m->inclm + ds.didt * t;
  m->argpm = m->argpm + ds.domdt * t;
  m->nodem = m->nodem + ds.dnodt * t;
  m->mm = m->mm + ds.dmdt * t;
  if (ds.irez == 0) return;

  // Euler-Maclaurin integration of the resonance angle xli and mean motion xni from epoch
  // in fixed steps of +-720 min until |t - atime| < 720, then a Taylor step of ft.
  double atime = 0.0;
  double xni = ds.no;
  double xli = ds.xlamo;
  const double delt = t > 0.0 ? kStep : -kStep;
  ResonanceRates r;
  if (from != nullptr) {
    atime = from->atime;
    xli = from->xli;
    xni = from->xni;
    r = ResonanceRates{from->xndt, from->xldot, from->xnddt};
  } else {
    r = resonance_rates(ds, atime, xli, xni);
  }
  while (std::fabs(t - atime) >= kStep) {
    xli = xli + r.xldot * delt + r.xndt * kStep2;
    xni = xni + r.xndt * delt + r.xnddt * kStep2;
    atime = atime + delt;
    r = resonance_rates(ds, atime, xli, xni);
  }
  const double ft = t - atime;
  const double nm = xni + r.xndt * ft + r.xnddt * ft * ft * 0.5;
  const double xl = xli + r.xldot * ft + r.xndt * ft * ft * 0.5;
  if (ds.irez != 1)
    m->mm = xl - 2.0 * m->nodem + 2.0 * theta;
  else
    m->mm = xl - m->nodem - m->argpm + theta;
  const double dndt = nm - ds.no;
  m->nm = ds.no + dndt;
}

void deep_space_periodics(const DeepSpace& ds, double t, double* ep, double* inclp,
                          double* nodep, double* argpp, double* mp) {
  constexpr double zns = 1.19459e-5;
  constexpr double zes = 0.01675;
  constexpr double znl = 1.5835218e-4;
  constexpr double zel = 0.05490;

  // Solar terms.
  double zm = ds.zmos + zns * t;
  double zf = zm + 2.0 * zes * std::sin(zm);
  double sinzf = std::sin(zf);
  double f2 = 0.5 * sinzf * sinzf - 0.25;
  double f3 = -0.5 * sinzf * std::cos(zf);
  const double ses = ds.se2 * f2 + ds.se3 * f3;
  const double sis = ds.si2 * f2 + ds.si3 * f3;
  const double sls = ds.sl2 * f2 + ds.sl3 * f3 + ds.sl4 * sinzf;
  const double sghs = ds.sgh2 * f2 + ds.sgh3 * f3 + ds.sgh4 * sinzf;
  const double shs = ds.sh2 * f2 + ds.sh3 * f3;
  // Lunar terms.
  zm = ds.zmol + znl * t;
  zf = zm + 2.0 * zel * std::sin(zm);
  sinzf = std::sin(zf);
  f2 = 0.5 * sinzf * sinzf - 0.25;
  f3 = -0.5 * sinzf * std::cos(zf);
  const double sel = ds.ee2 * f2 + ds.e3 * f3;
  const double sil = ds.xi2 * f2 + ds.xi3 * f3;
  const double sll = ds.xl2 * f2 + ds.xl3 * f3 + ds.xl4 * sinzf;
  const double sghl = ds.xgh2 * f2 + ds.xgh3 * f3 + ds.xgh4 * sinzf;
  const double shll = ds.xh2 * f2 + ds.xh3 * f3;

  // The epoch values of the periodics are zero in this formulation (peo = ... = 0).
  const double pe = ses + sel;
  const double pinc = sis + sil;
  const double pl = sls + sll;
  double pgh = sghs + sghl;
  double ph = shs + shll;

  *inclp = *inclp + pinc;
  *ep = *ep + pe;
  const double sinip = std::sin(*inclp);
  const double cosip = std::cos(*inclp);

  if (*inclp >= 0.2) {
    ph = ph / sinip;
    pgh = pgh - cosip * ph;
    *argpp = *argpp + pgh;
    *nodep = *nodep + ph;
    *mp = *mp + pl;
  } else {
    // Lyddane modification for small inclinations.
    const double sinop = std::sin(*nodep);
    const double cosop = std::cos(*nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    double node = std::fmod(*nodep, kTwoPi);
    // AFSPC: the node is kept non-negative before it is used without a trigonometric
    // function.
    if (node < 0.0 && ds.afspc) node = node + kTwoPi;
    double xls = *mp + *argpp + cosip * node;
    const double dls = pl + pgh - pinc * node * sinip;
    xls = xls + dls;
    const double xnoh = node;
    node = std::atan2(alfdp, betdp);
    if (node < 0.0 && ds.afspc) node = node + kTwoPi;
    if (std::fabs(xnoh - node) > kPi) {
      if (node < xnoh)
        node = node + kTwoPi;
      else
        node = node - kTwoPi;
    }
    *mp = *mp + pl;
    *argpp = xls - *mp - cosip * node;
    *nodep = node;
  }
}

}  // namespace saalengine::sgp4
