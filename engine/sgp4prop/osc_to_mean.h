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
// Method: fixed-point iteration y <- y + (y(osc) - y(osc(m))), where osc(m) are the
// osculating elements (PosVelToKep) of the SGP4 state of m and y the non-singular
// coordinates of eqnx_vars.h, started from m = osc. The map m -> osc(m) differs from the
// identity by the SGP4 periodic terms (of order J2 ~ 1e-3), so each step gains about three
// digits. The iteration stops when the state matches to 1e-14 relative, when it stops
// improving, or after kMaxIterations; the best estimate seen is returned. The result counts
// as converged when position and velocity match to kConvergedRelative.
#pragma once

#include <cmath>

#include "core/sgp4_model.h"
#include "saalengine/astrofunc.h"
#include "sgp4prop/eqnx_vars.h"

namespace saalengine::sgp4prop {

struct OscToMeanResult {
  enum Status { kConverged = 0, kInvalidInput = 1, kRefused = 2, kNotConverged = 3 };
  int status = kInvalidInput;
  int sgp4_error = 0;      // the core's error code when status is kRefused
  double residual = 0.0;   // max(|dr| / |r|, |dv| / |v|) of the returned elements
  int iterations = 0;
};

inline constexpr double kConvergedRelative = 1.0e-9;

inline OscToMeanResult osc_to_mean(const double osc[6], double epoch_ds50, double mean[6]) {
  constexpr int kMaxIterations = 40;
  constexpr double kStopRelative = 1.0e-14;
  OscToMeanResult res;
  for (int k = 0; k < 6; ++k) mean[k] = osc[k];
  for (int k = 0; k < 6; ++k) {
    if (!std::isfinite(osc[k])) return res;
  }
  if (!(osc[0] > 0.0) || !(osc[1] >= 0.0 && osc[1] < 1.0) || !std::isfinite(epoch_ds50)) {
    return res;
  }
  double rt[3], vt[3];
  KepToPosVel(osc, rt, vt);
  const double rn = std::sqrt(rt[0] * rt[0] + rt[1] * rt[1] + rt[2] * rt[2]);
  const double vn = std::sqrt(vt[0] * vt[0] + vt[1] * vt[1] + vt[2] * vt[2]);
  double y_target[6], y[6];
  kep_to_y(osc, y_target);
  kep_to_y(osc, y);

  double best = HUGE_VAL;
  int since_best = 0;
  double m[6];
  for (int it = 1; it <= kMaxIterations; ++it) {
    y_to_kep(y, m);
    if (!(m[0] > 0.0) || !(m[1] < 1.0)) break;
    const sgp4::Elements el{epoch_ds50, AToN(m[0]), true, m[1], m[2], m[4], m[5], m[3], 0.0};
    sgp4::Propagator p;
    int rc = sgp4::Propagator::init(el, &p);
    double r[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    if (rc == sgp4::kOk) rc = p.propagate(0.0, r, v, nullptr);
    if (rc != sgp4::kOk && rc != sgp4::kDecayed) {
      if (it == 1) {
        res.status = OscToMeanResult::kRefused;
        res.sgp4_error = rc;
        return res;
      }
      break;
    }
    double err = 0.0;
    for (int k = 0; k < 3; ++k) {
      err = std::fmax(err, std::fabs(r[k] - rt[k]) / rn);
      err = std::fmax(err, std::fabs(v[k] - vt[k]) / vn);
    }
    res.iterations = it;
    if (err < best) {
      best = err;
      since_best = 0;
      for (int k = 0; k < 6; ++k) mean[k] = m[k];
    } else if (++since_best >= 3) {
      break;
    }
    if (err <= kStopRelative) break;
    double kep_now[6], y_now[6];
    PosVelToKep(r, v, kep_now);
    kep_to_y(kep_now, y_now);
    y_step(y, y_target, y_now);
  }
  res.residual = best;
  res.status = best <= kConvergedRelative ? OscToMeanResult::kConverged
                                          : OscToMeanResult::kNotConverged;
  return res;
}

}  // namespace saalengine::sgp4prop
