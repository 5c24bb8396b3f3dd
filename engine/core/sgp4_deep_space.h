// Deep-space part of SGP4 (SDP4): lunar-solar secular and periodic terms and the 12 h /
// 24 h geopotential resonances (engine-internal).
//
// Reference: Hoots & Roehrich, Spacetrack Report No. 3 (1980), section 10 (DEEP); Vallado,
// Crawford, Hujsak & Kelso, "Revisiting Spacetrack Report #3", AIAA 2006-6753 (routines
// dscom, dsinit, dspace, dpper), in the AFSPC-compatible mode.
// Units: Earth radii, minutes, radians.
#pragma once

namespace saalengine::sgp4 {

// Epoch quantities the deep-space initialisation needs (all set by the near-Earth
// initialisation first).
struct DeepSpaceEpoch {
  double epoch_ds50;  // days since 1950 Jan 0.0 UTC
  double ecco, inclo, nodeo, argpo, mo;  // epoch mean elements (rad)
  double no;          // Brouwer mean motion, rad/min
  double mdot, argpdot, nodedot;  // secular rates of M, argp, node from J2/J4, rad/min
  double gsto;        // Greenwich sidereal angle at epoch, rad
  bool afspc;         // AFSPC-compatible mode
};

// The state the deep-space terms evolve (in/out of deep_space_secular and
// deep_space_periodics): mean elements at the requested time.
struct DeepSpaceMean {
  double em, inclm, nodem, argpm, mm;  // eccentricity and angles (rad)
  double nm;                           // mean motion, rad/min
};

// Coefficients fixed at initialisation. Plain data, no allocation.
struct DeepSpace {
  // Lunar-solar long-period periodic coefficients (solar s*, lunar x*/e*).
  double e3, ee2, se2, se3, sgh2, sgh3, sgh4, sh2, sh3, si2, si3, sl2, sl3, sl4;
  double xgh2, xgh3, xgh4, xh2, xh3, xi2, xi3, xl2, xl3, xl4;
  double zmol, zmos;  // lunar and solar mean anomalies at epoch, rad
  // Lunar-solar secular rates, per minute.
  double dedt, didt, dmdt, dnodt, domdt;
  // Resonance: 0 none, 1 one-day (synchronous), 2 half-day (12 h, e >= 0.5).
  int irez;
  double d2201, d2211, d3210, d3222, d4410, d4422, d5220, d5232, d5421, d5433;
  double del1, del2, del3;
  double xfact, xlamo;  // resonance rate offset (rad/min) and epoch resonance angle (rad)
  double gsto;          // Greenwich sidereal angle at epoch, rad
  bool afspc;           // AFSPC mode: node folded into [0, 2 pi) in the Lyddane branch
  double argpo, argpdot, no;  // copies used by the integrator
};

// Computes the deep-space coefficients for an epoch (dscom + dsinit at t = 0).
void deep_space_init(const DeepSpaceEpoch& ep, DeepSpace* ds);

// A point of the resonance integration: resonance angle xli (rad) and mean motion xni
// (rad/min) at atime minutes from epoch, with the rates there (xndt, xldot, xnddt).
struct ResonanceNode {
  double atime, xli, xni;
  double xndt, xldot, xnddt;
};

// Length of the integrator's steps (min); node k of a direction lies at k times this.
constexpr double kResonanceStepMin = 720.0;

// The integration's starting point at epoch.
ResonanceNode resonance_epoch_node(const DeepSpace& ds);

// One integrator step of delt = +-kResonanceStepMin from *n (n updated in place): the
// operations deep_space_secular performs, so a node reached by k steps is the one it
// passes through.
void resonance_step(const DeepSpace& ds, double delt, ResonanceNode* n);

// Number of steps the integrator takes from epoch before its final Taylor step to t (the
// index, in t's direction, of the node it finishes from). t finite.
long resonance_steps_to(double t);

// Adds the lunar-solar secular terms and, for resonant orbits, integrates the resonance
// equations (Euler-Maclaurin steps of 720 min from epoch) to t minutes since epoch.
// m holds on entry the secular gravity/drag-updated elements with em = ecco, inclm = inclo,
// nm = no; on return the deep-space-updated ones. Stateless: without `from` every call
// integrates from epoch, so a DeepSpace can be shared across threads. `from`, when given,
// is a node the integration to t passes through (node k, k <= resonance_steps_to(t), in
// t's direction, as resonance_step produces it): the integration resumes there and gives
// the same result bit for bit.
void deep_space_secular(const DeepSpace& ds, double t, DeepSpaceMean* m,
                        const ResonanceNode* from = nullptr);

// Lunar-solar long-period periodics at t minutes since epoch applied to (ep, inclp, nodep,
// argpp, mp) in place; below 0.2 rad inclination the Lyddane form is used, in AFSPC mode
// with the node kept in [0, 2 pi) as the AFSPC code does.
void deep_space_periodics(const DeepSpace& ds, double t, double* ep, double* inclp,
                          double* nodep, double* argpp, double* mp);

}  // namespace saalengine::sgp4
