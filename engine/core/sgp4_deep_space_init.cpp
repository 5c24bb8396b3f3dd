// Deep-space initialisation of SGP4: lunar-solar coefficients and resonance terms.
//
// Reference: Hoots & Roehrich, Spacetrack Report No. 3 (1980), DPINIT; Vallado, Crawford,
// Hujsak & Kelso, AIAA 2006-6753, dscom (common lunar-solar quantities) and dsinit
// (secular rates and resonance initialisation). Units: Earth radii, minutes, radians.
#include <cmath>

#include "core/sgp4_constants.h"
#include "core/sgp4_deep_space.h"

namespace saalengine::sgp4 {
namespace {

// Lunar-solar quantities of dscom that dsinit also needs.
struct LunarSolarCommon {
  // The unprefixed s and z values are what the loop in lunar_solar_common leaves after its second
  // (lunar) pass, and the ss and sz values are copies of its first (solar) pass; the positional
  // initialiser at the end of that function relies on this field order.
  double sinim, cosim, emsq;
  double s1, s2, s3, s4, s5, ss1, ss2, ss3, ss4, ss5;
  double z1, z3, z11, z13, z21, z23, z31, z33;
  double sz1, sz3, sz11, sz13, sz21, sz23, sz31, sz33;
};

// dscom at tc = 0: fills the periodic coefficients of ds and the common quantities.
void lunar_solar_common(const DeepSpaceEpoch& e, DeepSpace* ds, LunarSolarCommon* c) {
  // zes and zel enter only the sl4/sgh4 and xl4/xgh4 coefficients; c1ss and c1l are the cc factors
  // that scale s3 in the solar and lunar passes.
  constexpr double zes = 0.01675;
  constexpr double zel = 0.05490;
  constexpr double c1ss = 2.9864797e-6;
  constexpr double c1l = 4.7968065e-7;
  // Fixed solar geometry for the first pass; 0.39785416 and 0.91744867 reappear as literals in the
  // lunar terms below.
  constexpr double zsinis = 0.39785416;
  constexpr double zcosis = 0.91744867;
  constexpr double zcosgs = 0.1945905;
  constexpr double zsings = -0.98088458;

  const double nm = e.no;
  const double em = e.ecco;
  const double snodm = std::sin(e.nodeo);
  const double cnodm = std::cos(e.nodeo);
  const double sinomm = std::sin(e.argpo);
  const double cosomm = std::cos(e.argpo);
  const double sinim = std::sin(e.inclo);
  const double cosim = std::cos(e.inclo);
  const double emsq = em * em;
  const double betasq = 1.0 - emsq;
  // Propagator::init refuses e outside [0, 1), which keeps this root real and nonzero; s2 divides
  // by it.
  const double rtemsq = std::sqrt(betasq);

  // Lunar orbit geometry at epoch (day counted from 1900 Jan 0.5).
  const double day = e.epoch_ds50 + 18261.5;
  // fmod keeps the sign of its argument, so xnodce may be negative, which does not matter because
  // only its sine and cosine are used.
  const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, kTwoPi);
  const double stem = std::sin(xnodce);
  const double ctem = std::cos(xnodce);
  const double zcosil = 0.91375164 - 0.03568096 * ctem;
  // zcosil stays within 0.91375164 ± 0.03568096, about 0.878 to 0.949, so zsinil lies between
  // about 0.31 and 0.48 and the next two divisions never meet zero.
  const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
  const double zsinhl = 0.089683511 * stem / zsinil;
  const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
  const double gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / zsinil;
  const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  // atan2 picks the quadrant; the next line adds gam and subtracts the lunar node, and the cosine
  // and sine of the result become zcosgl and zsingl.
  zx = std::atan2(zx, zy);
  zx = gam + zx - xnodce;
  const double zcosgl = std::cos(zx);
  const double zsingl = std::sin(zx);

  // First pass: the Sun; second pass: the Moon.
  double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis;
  double zcosh = cnodm, zsinh = snodm;
  double cc = c1ss;
  const double xnoi = 1.0 / nm;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
  double z1 = 0, z2 = 0, z3 = 0, z11 = 0, z12 = 0, z13 = 0, z21 = 0, z22 = 0, z23 = 0;
  double z31 = 0, z32 = 0, z33 = 0;
  double ss1 = 0, ss2 = 0, ss3 = 0, ss4 = 0, ss5 = 0, ss6 = 0, ss7 = 0;
  double sz1 = 0, sz2 = 0, sz3 = 0, sz11 = 0, sz12 = 0, sz13 = 0, sz21 = 0, sz22 = 0, sz23 = 0;
  double sz31 = 0, sz32 = 0, sz33 = 0;
  // On the first pass the lsflg == 1 block copies the solar results into ss/sz before switching
  // geometry and cc to the Moon, so once the loop ends the plain s and z values are lunar.
  for (int lsflg = 1; lsflg <= 2; ++lsflg) {
    // a1 to a10 combine the perturber's angles g, i and h with the satellite inclination; x1 to x8
    // then turn them by the argument of perigee.
    const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const double a8 = zsing * zsini;
    const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const double a10 = zcosg * zsini;
    const double a2 = cosim * a7 + sinim * a8;
    const double a4 = cosim * a9 + sinim * a10;
    const double a5 = -sinim * a7 + cosim * a8;
    const double a6 = -sinim * a9 + cosim * a10;

    const double x1 = a1 * cosomm + a2 * sinomm;
    const double x2 = a3 * cosomm + a4 * sinomm;
    const double x3 = -a1 * sinomm + a2 * cosomm;
    const double x4 = -a3 * sinomm + a4 * cosomm;
    const double x5 = a5 * sinomm;
    const double x6 = a6 * sinomm;
    const double x7 = a5 * cosomm;
    const double x8 = a6 * cosomm;

    z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    z1 = 3.0 * (a1 * a1 + a2 * a2) + z31 * emsq;
    z2 = 6.0 * (a1 * a3 + a2 * a4) + z32 * emsq;
    z3 = 3.0 * (a3 * a3 + a4 * a4) + z33 * emsq;
    z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    z12 = -6.0 * (a1 * a6 + a3 * a5) +
          emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    z22 = 6.0 * (a4 * a5 + a2 * a6) +
          emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    // Doubles the sums above and adds betasq times z31..z33, so these three must be computed
    // first.
    z1 = z1 + z1 + betasq * z31;
    z2 = z2 + z2 + betasq * z32;
    z3 = z3 + z3 + betasq * z33;
    // Worked case: with e = 0, s2 = -0.5 s3, s4 = s3 and s1 = 0, so se2, se3, ee2, e3 and dedt all
    // come out zero.
    s3 = cc * xnoi;
    s2 = -0.5 * s3 / rtemsq;
    s4 = s3 * rtemsq;
    s1 = -15.0 * em * s4;
    s5 = x1 * x3 + x2 * x4;
    s6 = x2 * x3 + x1 * x4;
    s7 = x2 * x4 - x1 * x3;

    // Runs only after the first pass: it saves the solar results, then loads the lunar angles and
    // cc = c1l.
    if (lsflg == 1) {
      ss1 = s1; ss2 = s2; ss3 = s3; ss4 = s4; ss5 = s5; ss6 = s6; ss7 = s7;
      sz1 = z1; sz2 = z2; sz3 = z3;
      sz11 = z11; sz12 = z12; sz13 = z13;
      sz21 = z21; sz22 = z22; sz23 = z23;
      sz31 = z31; sz32 = z32; sz33 = z33;
      zcosg = zcosgl;
      zsing = zsingl;
      zcosi = zcosil;
      zsini = zsinil;
      // By the angle-difference formulas these are the cosine and sine of the satellite node minus
      // the lunar node angle whose sine is zsinhl.
      zcosh = zcoshl * cnodm + zsinhl * snodm;
      zsinh = snodm * zcoshl - cnodm * zsinhl;
      cc = c1l;
    }
  }

  ds->zmol = std::fmod(4.7199672 + 0.22997150 * day - gam, kTwoPi);
  ds->zmos = std::fmod(6.2565837 + 0.017201977 * day, kTwoPi);

  // Solar periodic coefficients.
  ds->se2 = 2.0 * ss1 * ss6;
  // The solar coefficients read only the ss/sz copies, because the plain s and z values are lunar
  // by now.
  ds->se3 = 2.0 * ss1 * ss7;
  ds->si2 = 2.0 * ss2 * sz12;
  ds->si3 = 2.0 * ss2 * (sz13 - sz11);
  ds->sl2 = -2.0 * ss3 * sz2;
  ds->sl3 = -2.0 * ss3 * (sz3 - sz1);
  ds->sl4 = -2.0 * ss3 * (-21.0 - 9.0 * emsq) * zes;
  ds->sgh2 = 2.0 * ss4 * sz32;
  ds->sgh3 = 2.0 * ss4 * (sz33 - sz31);
  ds->sgh4 = -18.0 * ss4 * zes;
  ds->sh2 = -2.0 * ss2 * sz22;
  ds->sh3 = -2.0 * ss2 * (sz23 - sz21);

  // Lunar periodic coefficients.
  ds->ee2 = 2.0 * s1 * s6;
  ds->e3 = 2.0 * s1 * s7;
  ds->xi2 = 2.0 * s2 * z12;
  ds->xi3 = 2.0 * s2 * (z13 - z11);
  ds->xl2 = -2.0 * s3 * z2;
  ds->xl3 = -2.0 * s3 * (z3 - z1);
  ds->xl4 = -2.0 * s3 * (-21.0 - 9.0 * emsq) * zel;
  ds->xgh2 = 2.0 * s4 * z32;
  ds->xgh3 = 2.0 * s4 * (z33 - z31);
  ds->xgh4 = -18.0 * s4 * zel;
  ds->xh2 = -2.0 * s2 * z22;
  ds->xh3 = -2.0 * s2 * (z23 - z21);

  *c = LunarSolarCommon{sinim, cosim, emsq, s1, s2, s3, s4, s5, ss1, ss2, ss3, ss4, ss5,
                        z1, z3, z11, z13, z21, z23, z31, z33,
                        sz1, sz3, sz11, sz13, sz21, sz23, sz31, sz33};
}

// dsinit, lunar-solar secular rates.
void lunar_solar_rates(const DeepSpaceEpoch& e, const LunarSolarCommon& c, DeepSpace* ds) {
  // znl and zns scale the lunar and solar parts of each rate.
  constexpr double znl = 1.5835218e-4;
  constexpr double zns = 1.19459e-5;
  // True for an inclination within 5.2359877e-2 rad of 0 or pi; both node terms are zeroed there
  // because sin i, which divides them, is small.
  const bool near_equatorial = e.inclo < 5.2359877e-2 || e.inclo > kPi - 5.2359877e-2;

  const double ses = c.ss1 * zns * c.ss5;
  const double sis = c.ss2 * zns * (c.sz11 + c.sz13);
  const double sls = -zns * c.ss3 * (c.sz1 + c.sz3 - 14.0 - 6.0 * c.emsq);
  const double sghs = c.ss4 * zns * (c.sz31 + c.sz33 - 6.0);
  double shs = -zns * c.ss2 * (c.sz21 + c.sz23);
  if (near_equatorial) shs = 0.0;
  // At i exactly 0 or pi, shs is already 0, so skipping the division keeps it 0. Example: i = 0.03
  // rad gives shs = shll = 0, hence dnodt = 0 and domdt = sghs + sghl.
  if (c.sinim != 0.0) shs = shs / c.sinim;
  const double sgs = sghs - c.cosim * shs;

  // Each rate is the solar part plus a lunar part built the same way from s, z and znl.
  ds->dedt = ses + c.s1 * znl * c.s5;
  ds->didt = sis + c.s2 * znl * (c.z11 + c.z13);
  ds->dmdt = sls - znl * c.s3 * (c.z1 + c.z3 - 14.0 - 6.0 * c.emsq);
  const double sghl = c.s4 * znl * (c.z31 + c.z33 - 6.0);
  double shll = -znl * c.s2 * (c.z21 + c.z23);
  if (near_equatorial) shll = 0.0;
  ds->domdt = sgs + sghl;
  ds->dnodt = shs;
  // The lunar node term enters only through this division by sin i, so it is skipped when sinim is
  // zero.
  if (c.sinim != 0.0) {
    ds->domdt = ds->domdt - c.cosim / c.sinim * shll;
    ds->dnodt = ds->dnodt + shll / c.sinim;
  }
}

// dsinit, half-day (12 h) resonance coefficients for e >= 0.5 orbits.
void half_day_resonance(const DeepSpaceEpoch& e, const LunarSolarCommon& c, double aonv,
                        double theta, DeepSpace* ds) {
  constexpr double root22 = 1.7891679e-6;
  constexpr double root32 = 3.7393792e-7;
  constexpr double root44 = 7.3636953e-9;
  constexpr double root52 = 1.1428639e-7;
  constexpr double root54 = 2.1765803e-9;
  constexpr double rptim = 4.37526908801129966e-3;  // Earth rotation, rad/min

  const double sinim = c.sinim, cosim = c.cosim;
  const double cosisq = cosim * cosim;
  const double em = e.ecco;
  const double emsq = e.ecco * e.ecco;
  const double eoc = em * emsq;
  const double g201 = -0.306 - (em - 0.64) * 0.440;
  double g211, g310, g322, g410, g422, g520, g521, g532, g533;
  // The g fits switch at e = 0.65, 0.715 and 0.7. Example, e = 0.7: g211 to g422 take the second
  // set, g520 takes the quadratic because 0.7 <= 0.715, and g533, g521 and g532 take the second
  // set because 0.7 is not below 0.7.
  if (em <= 0.65) {
    g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
    g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
    g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
    g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
    g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
    g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
  } else {
    g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
    g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
    g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
    g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
    g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
    if (em > 0.715)
      g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
    else
      g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
  }
  if (em < 0.7) {
    g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
    g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
    g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
  } else {
    g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
    g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
    g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
  }

  const double sini2 = sinim * sinim;
  // The f terms depend on inclination only. Example, i = 0 (sinim 0, cosim 1): f220 = 3 and every
  // other f is 0, so d2201 is the only nonzero d coefficient.
  const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
  const double f221 = 1.5 * sini2;
  const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
  const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
  const double f441 = 35.0 * sini2 * f220;
  const double f442 = 39.3750 * sini2 * sini2;
  const double f522 = 9.84375 * sinim *
                      (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) +
                       0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
  const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                               6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
  const double f542 = 29.53125 * sinim *
                      (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
  const double f543 = 29.53125 * sinim *
                      (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));

  // temp1 starts at 3 n² aonv² and gains one aonv factor per degree (3, 4, 5); the 44 and 54 pairs
  // carry an extra factor 2, and d5421 and d5433 reuse the degree-5 temp1.
  const double xno2 = e.no * e.no;
  const double ainv2 = aonv * aonv;
  double temp1 = 3.0 * xno2 * ainv2;
  double temp = temp1 * root22;
  ds->d2201 = temp * f220 * g201;
  ds->d2211 = temp * f221 * g211;
  temp1 = temp1 * aonv;
  temp = temp1 * root32;
  ds->d3210 = temp * f321 * g310;
  ds->d3222 = temp * f322 * g322;
  temp1 = temp1 * aonv;
  temp = 2.0 * temp1 * root44;
  ds->d4410 = temp * f441 * g410;
  ds->d4422 = temp * f442 * g422;
  temp1 = temp1 * aonv;
  temp = temp1 * root52;
  ds->d5220 = temp * f522 * g520;
  ds->d5232 = temp * f523 * g532;
  temp = 2.0 * temp1 * root54;
  ds->d5421 = temp * f542 * g521;
  ds->d5433 = temp * f543 * g533;
  // xlamo is M + 2 node − 2 theta, reduced mod 2 pi; xfact is its rate, gravity plus lunar-solar
  // parts minus twice the Earth rotation, less the Brouwer mean motion.
  ds->xlamo = std::fmod(e.mo + e.nodeo + e.nodeo - theta - theta, kTwoPi);
  ds->xfact = e.mdot + ds->dmdt + 2.0 * (e.nodedot + ds->dnodt - rptim) - e.no;
}

// dsinit, one-day (synchronous) resonance coefficients.
void one_day_resonance(const DeepSpaceEpoch& e, const LunarSolarCommon& c, double aonv,
                       double theta, DeepSpace* ds) {
  constexpr double q22 = 1.7891679e-6;
  constexpr double q31 = 2.1460748e-6;
  constexpr double q33 = 2.2123015e-7;
  constexpr double rptim = 4.37526908801129966e-3;

  const double emsq = c.emsq;
  const double cosim = c.cosim, sinim = c.sinim;
  // Here the g terms depend on e² only and the f terms on the epoch inclination only.
  const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
  const double g310 = 1.0 + 2.0 * emsq;
  const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
  const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
  const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
  double f330 = 1.0 + cosim;
  f330 = 1.875 * f330 * f330 * f330;
  // The local del1 is 3 n² aonv²; del2 uses it as it is, while del1 and del3 take one more aonv
  // factor.
  double del1 = 3.0 * e.no * e.no * aonv * aonv;
  ds->del2 = 2.0 * del1 * f220 * g200 * q22;
  ds->del3 = 3.0 * del1 * f330 * g300 * q33 * aonv;
  ds->del1 = del1 * f311 * g310 * q31 * aonv;
  // xlamo is M + node + argp − theta, reduced mod 2 pi; xfact is its rate, including all three
  // lunar-solar rates, less the Brouwer mean motion.
  ds->xlamo = std::fmod(e.mo + e.nodeo + e.argpo - theta, kTwoPi);
  const double xpidot = e.argpdot + e.nodedot;
  ds->xfact = e.mdot + xpidot - rptim + ds->dmdt + ds->domdt + ds->dnodt - e.no;
}

}  // namespace

// Resets *ds so that a non-resonant orbit keeps every resonance coefficient at zero. The calls
// follow a fixed order: the common quantities feed the rates, and the resonance set-up reads dmdt,
// dnodt and domdt.
void deep_space_init(const DeepSpaceEpoch& e, DeepSpace* ds) {
  *ds = DeepSpace{};
  ds->gsto = e.gsto;
  ds->afspc = e.afspc;
  ds->argpo = e.argpo;
  ds->argpdot = e.argpdot;
  ds->no = e.no;

  LunarSolarCommon c;
  lunar_solar_common(e, ds, &c);
  lunar_solar_rates(e, c, ds);

  const double nm = e.no;
  ds->irez = 0;
  // Example: nm = 0.0045 rad/min gives irez 1; nm = 0.0088 gives 2 with e = 0.7 and stays 0 with e
  // = 0.3. The two bands do not overlap.
  if (nm < 0.0052359877 && nm > 0.0034906585) ds->irez = 1;
  if (nm >= 8.26e-3 && nm <= 9.24e-3 && e.ecco >= 0.5) ds->irez = 2;
  if (ds->irez == 0) return;

  // aonv is the inverse of init's ao_ = (xke / no)^(2/3), that is 1/a in Earth radii.
  const double theta = std::fmod(e.gsto, kTwoPi);
  const double aonv = std::pow(nm / kXke, kTwoThirds);
  if (ds->irez == 2)
    half_day_resonance(e, c, aonv, theta, ds);
  else
    one_day_resonance(e, c, aonv, theta, ds);
}

}  // namespace saalengine::sgp4
