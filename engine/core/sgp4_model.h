// SGP4/SDP4 propagator (engine-internal).
//
// Reference: Hoots & Roehrich, "Models for Propagation of NORAD Element Sets", Spacetrack
// Report No. 3 (1980); Vallado, Crawford, Hujsak & Kelso, "Revisiting Spacetrack Report #3",
// AIAA 2006-6753. Default is its AFSPC-compatible mode (opsmode 'a': the AFSPC Greenwich
// angle at epoch, the node kept in [0, 2 pi) in the Lyddane branch); the "improved" mode
// (opsmode 'i': IAU-82 Greenwich angle, no node folding), in which the published
// verification output was produced, is available too. WGS-72 constants.
//
// Output frame: TEME of date. Initialisation precomputes every coefficient; propagate() is
// const, allocation-free and stateless (the resonance integrator restarts from epoch on each
// call unless the caller hands it a node to resume from), so one Propagator may be used by
// any number of threads at once.
#pragma once

#include "core/sgp4_deep_space.h"

namespace saalengine::sgp4 {

// Error codes. 1..6 are those of the published algorithm.
enum Error : int {
  kOk = 0,
  kMeanEccentricity = 1,       // mean eccentricity outside [-0.001, 1) (or input e outside [0, 1))
  kMeanMotion = 2,             // mean motion not positive
  kPerturbedEccentricity = 3,  // eccentricity after lunar-solar periodics outside [0, 1]
  kSemiLatusRectum = 4,        // semi-latus rectum below zero
  kSubOrbitalEpoch = 5,        // epoch perigee below the surface (not raised, see init)
  kDecayed = 6,                // radius below one Earth radius
  kNonFinite = 7,              // an input element or the time is NaN or infinite
  kNumericalBreakdown = 8,     // the state came out non-finite (far past decay)
};

// Clear text of an error code ("unknown SGP4 error code" for others). Static storage.
const char* error_text(int code);

// Operation mode of the published algorithm.
enum class Mode { kAfspc, kImproved };

// An element set as a two-line element set carries it.
struct Elements {
  double epoch_ds50;     // epoch, days since 1950 Jan 0.0 UTC (1950-01-01 00:00 = 1.0)
  double n_rev_day;      // mean motion, rev/day
  bool n_is_brouwer;     // false: Kozai mean motion (element set type 0): the Brouwer mean
                         // motion is recovered at init; true: already Brouwer (types 2/4)
  double ecc;            // eccentricity, [0, 1)
  double incl_deg;       // inclination, deg
  double node_deg;       // right ascension of the ascending node, deg
  double argp_deg;       // argument of perigee, deg
  double mean_anom_deg;  // mean anomaly, deg
  double bstar;          // drag term B*, 1/ER
};

// Mean Keplerian elements at the requested time: the secular (gravity, drag, lunar-solar
// secular, resonance) updated elements, before any periodic terms (neither the deep-space
// lunar-solar periodics nor the J3 long-period and short-period terms). At the epoch they
// are the element set itself.
struct MeanElements {
  double a_km;           // semi-major axis, km
  double ecc;            // eccentricity
  double incl_deg;       // inclination, deg [0, 180]
  double mean_anom_deg;  // mean anomaly, deg [0, 360)
  double node_deg;       // right ascension of the ascending node, deg [0, 360)
  double argp_deg;       // argument of perigee, deg [0, 360)
  double n_rad_min;      // Brouwer mean motion, rad/min
};

// The same secular-updated elements in the propagator's own angle unit, before their
// conversion to degrees: what a caller that takes sines and cosines of them needs.
struct MeanOrbit {
  double a_km;       // semi-major axis, km
  double ecc;        // eccentricity
  double incl;       // inclination, rad
  double node;       // right ascension of the ascending node, rad
  double argp;       // argument of perigee, rad
  double mean_anom;  // mean anomaly, rad
  double n_rad_min;  // Brouwer mean motion, rad/min
};

// Angles the state computation takes sines and cosines of, for a caller that needs those
// of nearby angles (each angle with its sine and cosine; rad): the node with its
// short-period correction, the argument of perigee and the inclination after the
// lunar-solar periodics (near the Earth: the mean ones), and the eccentric longitude
// counted from the node that solves Kepler's equation of the state.
struct StateAngles {
  double node, sin_node, cos_node;
  double argp, sin_argp, cos_argp;
  double incl, sin_incl, cos_incl;
  double ecc_lon, sin_ecc_lon, cos_ecc_lon;
};

class Propagator {
 public:
  // Initialises *out from an element set. Returns 0, or an Error code (out is then not
  // usable): kNonFinite for a NaN/infinite field, kMeanEccentricity for e outside [0, 1),
  // kMeanMotion for n <= 0, or the code of the propagation to epoch (1..4; a satellite whose
  // epoch radius is below the surface is accepted and reported as kDecayed by propagate, so
  // kSubOrbitalEpoch is never returned).
  static int init(const Elements& el, Propagator* out, Mode mode = Mode::kAfspc);

  // TEME position (km) and velocity (km/s) at tsince_min minutes from epoch; mean may be
  // null. Returns 0 or an Error code. On kDecayed the (sub-surface) state and mean elements
  // are still written; on any other error r, v and mean are zeroed. For a resonant orbit
  // `resonance`, when given, is a node of the resonance integration toward tsince_min
  // (deep_space_secular): the integration resumes there, with the same result.
  int propagate(double tsince_min, double r_km[3], double v_kms[3], MeanElements* mean,
                const ResonanceNode* resonance = nullptr) const;

  // The mean elements of propagate(tsince_min, ..., resonance) and its status, except that
  // a decayed state counts as kOk (its mean elements are written too); mean is zeroed on
  // an error. Skips the periodic terms and the state wherever bounds on them show that
  // they cannot fail.
  int mean_elements(double tsince_min, MeanElements* mean,
                    const ResonanceNode* resonance = nullptr) const;

  // propagate() with the mean elements as a MeanOrbit (not null): the angles node, argp
  // and M as the propagation reduces them, each in (-2 pi, 2 pi); their conversion gives
  // propagate()'s MeanElements.
  // angles, when given, receives the angles of the state (on kOk and kDecayed).
  int propagate_orbit(double tsince_min, double r_km[3], double v_kms[3], MeanOrbit* orbit,
                      StateAngles* angles = nullptr,
                      const ResonanceNode* resonance = nullptr) const;
  // mean_elements() as a MeanOrbit (not null), the angles not reduced: they equal those of
  // propagate_orbit modulo 2 pi up to the rounding of the reduction.
  int mean_orbit(double tsince_min, MeanOrbit* orbit,
                 const ResonanceNode* resonance = nullptr) const;

  // Resonance of a deep-space orbit: 0 none, 1 one-day, 2 half-day.
  int resonance() const { return deep_ ? ds_.irez : 0; }
  // The resonance integration's node at epoch and one step of it (resonance() != 0).
  ResonanceNode resonance_epoch_node() const { return sgp4::resonance_epoch_node(ds_); }
  void resonance_step(double delt_min, ResonanceNode* n) const {
    sgp4::resonance_step(ds_, delt_min, n);
  }

  bool deep_space() const { return deep_; }
  double epoch_ds50() const { return epoch_ds50_; }
  // Brouwer mean motion at epoch, rad/min, and the epoch semi-major axis, km.
  double brouwer_n_rad_min() const { return no_; }
  double semi_major_axis_km() const;

 private:
  // The secular-updated elements at a time (Earth radii, rad, rad/min).
  struct Secular {
    double am, nm, em, inclm, nodem, argpm, mm;
  };
  // With reduce false the angles are left as the secular terms give them, unreduced.
  int secular(double tsince_min, const ResonanceNode* resonance, Secular* out,
              bool reduce = true) const;
  // The state from the secular elements at tsince_min: 0, kDecayed or an error (r, v not
  // zeroed then); angles (may be null) as propagate_orbit.
  int state(double tsince_min, const Secular& sec, double r[3], double v[3],
            StateAngles* angles = nullptr) const;
  // True when bounds on the periodic terms show that the state from sec cannot fail
  // (mean_elements).
  bool periodics_safe(const Secular& sec) const;
  static void write_mean(const Secular& s, MeanElements* mean);
  static void write_orbit(const Secular& s, MeanOrbit* orbit);

  double epoch_ds50_;
  // Epoch mean elements (rad), Brouwer mean motion (rad/min), B* (1/ER).
  double ecco_, inclo_, nodeo_, argpo_, mo_, no_, bstar_;
  double ao_;  // (xke / no)^(2/3), ER
  // Secular rates (rad/min) and the drag node coefficient.
  double mdot_, argpdot_, nodedot_, nodecf_;
  // Drag coefficients.
  double cc1_, cc4_, cc5_, t2cof_, t3cof_, t4cof_, t5cof_, d2_, d3_, d4_;
  double omgcof_, xmcof_, eta_, delmo_, sinmao_;
  // Long-period (J3) and short-period coefficients at epoch inclination.
  double aycof_, xlcof_, con41_, x1mth2_, x7thm1_;
  double sinio_, cosio_;
  double gsto_;
  bool simple_;  // perigee below 220 km or deep space: truncated drag terms
  bool deep_;
  DeepSpace ds_;
};

}  // namespace saalengine::sgp4
