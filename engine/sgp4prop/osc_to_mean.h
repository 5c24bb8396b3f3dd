// Osculating Keplerian elements -> SGP4 (Brouwer) mean elements at an epoch
// (engine-internal, header-only: used by libsgp4prop for element sets of type 6 and by
// libastrofunc's KepOscToMean).
//
// Input: osculating elements (library order a km, e, i, M, node, argp; deg) of the TEME
// state at the epoch, and the epoch (ds50 UTC; it matters only for deep-space orbits, whose
// lunar-solar periodics depend on the date).
// Output: mean elements m such that the SGP4 state at 0 minutes of the element set
// (epoch, Brouwer mean motion AToN(m.a), m.e, m.i, m.M, m.node, m.argp, B* 0) is the
// osculating state. B* does not enter the state at the epoch.
//
// Method. The unknowns are the mean elements in non-singular equinoctial coordinates
// z = (a / a_osc, h, k, p, q, L) (osc_mean_search.h), the retrograde factor chosen from the
// osculating inclination, so that e = 0 and i = 0 (or 180 deg) are regular:
//   1. Fixed-point iteration z <- z + (z(osc) - z(osc(m))), where osc(m) are the osculating
//      elements (PosVelToKep) of the SGP4 state of m, started from m = osc. The map
//      m -> osc(m) differs from the identity by the SGP4 periodic terms (of order J2), so
//      each step gains about three digits; this settles nearly every element set.
//   2. Where it stalls, Newton on the state residual F(z) = ((r(z) - r) / |r|,
//      (v(z) - v) / |v|) with a central-difference Jacobian, each step lowering |F|.
//   3. Deep-space orbits whose mean inclination or eccentricity is smaller than the
//      lunar-solar periodic in it (a few hundredths of a degree, a few 1e-4): the periodic
//      moves the osculating pole (eccentricity vector) by a shift that turns with the
//      direction of the mean one, so the map is far from the identity near zero and the
//      steps above circle. A ring search about zero finds the direction (osc_mean_search.h)
//      and Newton in polar unknowns finishes.
// The best estimate seen is returned. The result counts as converged when position and
// velocity match to kConvergedRelative (below a millimetre at geostationary distance).
// Near i = 180 deg SGP4's own periodics are singular (the node term is divided by sin i
// outside the small-inclination form), and retrograde equatorial sets may not converge.
#pragma once

#include <cmath>
#include <initializer_list>

#include "core/sgp4_model.h"
#include "saalengine/astrofunc.h"
#include "sgp4prop/osc_mean_search.h"

namespace saalengine::sgp4prop {

struct OscToMeanResult {
  enum Status { kConverged = 0, kInvalidInput = 1, kRefused = 2, kNotConverged = 3 };
  int status = kInvalidInput;
  int sgp4_error = 0;      // the core's error code when status is kRefused
  double residual = 0.0;   // max(|dr| / |r|, |dv| / |v|) of the returned elements
  int iterations = 0;      // SGP4 evaluations used
};

inline constexpr double kConvergedRelative = 1.0e-11;


inline OscToMeanResult osc_to_mean(const double osc[6], double epoch_ds50, double mean[6]) {
  using namespace osc_detail;
  constexpr int kFixedPointIterations = 40;
  constexpr int kNewtonIterations = 25;
  constexpr double kStopRelative = 1.0e-14;
  // The fixed-point iteration hands over to the Newton solve above this mismatch.
  constexpr double kNewtonFrom = 1.0e-13;
  // Pole (tan(i/2)) and eccentricity below which the ring searches may run.
  constexpr double kSmall = 0.01;
  OscToMeanResult res;
  for (int k = 0; k < 6; ++k) mean[k] = osc[k];
  for (int k = 0; k < 6; ++k) {
    if (!std::isfinite(osc[k])) return res;
  }
  if (!(osc[0] > 0.0) || !(osc[1] >= 0.0 && osc[1] < 1.0) || !std::isfinite(epoch_ds50)) {
    return res;
  }
  Problem pb{epoch_ds50, osc[2] > 90.0, osc[0], {}, {}, 0.0, 0.0};
  KepToPosVel(osc, pb.rt, pb.vt);
  pb.rn = std::sqrt(pb.rt[0] * pb.rt[0] + pb.rt[1] * pb.rt[1] + pb.rt[2] * pb.rt[2]);
  pb.vn = std::sqrt(pb.vt[0] * pb.vt[0] + pb.vt[1] * pb.vt[1] + pb.vt[2] * pb.vt[2]);
  double z_target[6], z[6], z_best[6];
  kep_to_z(osc, pb.retro, pb.a0, z_target);
  for (int k = 0; k < 6; ++k) z[k] = z_best[k] = z_target[k];

  // 1. Fixed-point iteration.
  double best = HUGE_VAL;
  int since_best = 0;
  for (int it = 1; it <= kFixedPointIterations; ++it) {
    double r[3], v[3];
    const int rc = pb.state(z, r, v);
    if (rc != sgp4::kOk) {
      if (it == 1) {
        res.status = OscToMeanResult::kRefused;
        res.sgp4_error = rc;
        res.iterations = pb.evaluations;
        return res;
      }
      break;
    }
    double err = 0.0;
    for (int k = 0; k < 3; ++k) {
      err = std::fmax(err, std::fabs(r[k] - pb.rt[k]) / pb.rn);
      err = std::fmax(err, std::fabs(v[k] - pb.vt[k]) / pb.vn);
    }
    if (!std::isfinite(err)) break;
    if (err < best) {
      best = err;
      since_best = 0;
      for (int k = 0; k < 6; ++k) z_best[k] = z[k];
    } else if (++since_best >= 3) {
      break;
    }
    if (err <= kStopRelative) break;
    // Step by the difference of the osculating elements of the trial state from the target.
    double kep_now[6], z_now[6];
    PosVelToKep(r, v, kep_now);
    kep_to_z(kep_now, pb.retro, pb.a0, z_now);
    for (int k = 0; k < 5; ++k) z[k] += z_target[k] - z_now[k];
    z[5] += std::remainder(z_target[5] - z_now[5], 2.0 * kPi);
  }

  // 2. Newton solve where the fixed point stalled.
  if (best > kNewtonFrom) newton(pb, z_best, &best, kStopRelative, kNewtonIterations, kCartesian);

  // 3. Where the mean pole or eccentricity vector is small, ring searches about zero.
  const double pole = std::hypot(z_target[3], z_target[4]);
  const double ecc = std::hypot(z_target[1], z_target[2]);
  const int form = (pole < kSmall ? kPolarPole : 0) | (ecc < kSmall ? kPolarEcc : 0);
  for (const int index : {3, 1}) {
    if (best <= kNewtonFrom || !(form & (index == 3 ? kPolarPole : kPolarEcc))) continue;
    ring_search(pb, z_target, index, form, z_best, &best, kNewtonFrom, kStopRelative,
                kNewtonIterations);
  }

  z_to_kep(z_best, pb.retro, pb.a0, mean);
  res.iterations = pb.evaluations;
  res.residual = best;
  res.status = best <= kConvergedRelative ? OscToMeanResult::kConverged
                                          : OscToMeanResult::kNotConverged;
  return res;
}

}  // namespace saalengine::sgp4prop
