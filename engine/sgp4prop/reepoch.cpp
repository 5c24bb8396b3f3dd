// Sgp4ReepochTLE: the element set of an initialised satellite moved to a new epoch.
//
// Types 0, 2, 4: the new set holds the mean elements at the new epoch t1, i.e. those of
// Sgp4PropAll (the core's MeanElements plus the radiation-pressure change). Precisely, its
// elements x solve
//     mean elements of x at its own epoch = mean elements of the old set at t1
// by the fixed-point iteration x <- x + (target - mean(x)) in the non-singular coordinates
// of eqnx_vars.h. The core's mean elements exclude every periodic term, so at an epoch
// they are the set's own and the first step already satisfies the relation; the iteration
// keeps it exact should the mean elements ever carry terms at the epoch. Type 0 receives the
// Kozai mean motion (BrouwerToKozai), the others the Brouwer one (AToN of the mean a).
// Type 6: the osculating elements (PosVelToKep) of the state at t1, mean motion AToN(a).
// Kept: satellite number, type, classification and designator, element set number, the
// drag and radiation-pressure terms and the mean-motion derivative fields. The revolution
// number advances by the ascending-node passages of the mean orbit between the epochs
// (modulo 100000).
// Lines: TleGPArrayToLines, 68 columns each without check digits (the caller adds them).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/guard.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"
#include "sgp4prop/eqnx_vars.h"
#include "sgp4prop/satellite.h"

namespace {
using namespace saalengine;
using namespace saalengine::sgp4prop;

constexpr const char* kFn = "Sgp4ReepochTLE";
constexpr double kBstarScale = 12.741621;
constexpr int kMaxIterations = 30;

double bstar_of(const Satellite& s) {
  switch (s.type) {
    case 4:
      return s.xa[32] / kBstarScale;
    case 6:
      return s.xa[2] / kBstarScale;
    default:
      return s.xa[4];
  }
}

// Mean elements x (library order) of a set at epoch ds50 whose own mean elements at its
// epoch equal target. Returns 0, or the core's error code of a refused trial set.
int solve_new_elements(const Satellite& s, double ds50, const double target[6], double x[6]) {
  double y_target[6], y[6];
  kep_to_y(target, y_target);
  kep_to_y(target, y);
  double best = HUGE_VAL;
  for (int k = 0; k < 6; ++k) x[k] = target[k];
  for (int it = 0; it < kMaxIterations; ++it) {
    double m[6];
    y_to_kep(y, m);
    if (!(m[0] > 0.0) || !(m[1] < 1.0)) return sgp4::kMeanEccentricity;
    const sgp4::Elements el{ds50, AToN(m[0]), true, m[1], m[2], m[4], m[5], m[3], bstar_of(s)};
    sgp4::Propagator p;
    int rc = sgp4::Propagator::init(el, &p);
    double r[3], v[3];
    sgp4::MeanElements me{};
    if (rc == sgp4::kOk) rc = p.propagate(0.0, r, v, &me);
    if (rc != sgp4::kOk && rc != sgp4::kDecayed) return rc;
    const double now[6] = {me.a_km, me.ecc, me.incl_deg, me.mean_anom_deg, me.node_deg,
                           me.argp_deg};
    double y_now[6];
    kep_to_y(now, y_now);
    const double d = y_distance(y_now, y_target);
    if (d < best) {
      best = d;
      for (int k = 0; k < 6; ++k) x[k] = m[k];
    } else {
      break;
    }
    if (d < 1.0e-15) break;
    y_step(y, y_target, y_now);
  }
  return 0;
}

// Mean argument of latitude (deg) of the satellite at t and its rate (deg/min).
int latitude_argument(const Satellite& s, double t, double* u, double* rate) {
  double r[3], v[3], k0[6], k1[6];
  int rc = evaluate(s, t, r, v, k0);
  if (rc == 0) rc = evaluate(s, t + 1.0, r, v, k1);
  if (rc != 0) return rc;
  *u = wrap360(k0[3] + k0[5]);
  *rate = wrap180(k1[3] + k1[5] - k0[3] - k0[5]);
  return 0;
}

// Ascending-node passages of the mean orbit from the epoch to t (negative backwards).
int node_passages(const Satellite& s, double t, double* passages) {
  double u0, rate0, u1, rate1;
  int rc = latitude_argument(s, 0.0, &u0, &rate0);
  if (rc == 0) rc = latitude_argument(s, t, &u1, &rate1);
  if (rc != 0) return rc;
  const double estimate = 0.5 * (rate0 + rate1) * t;
  const double turns = std::round((estimate - (u1 - u0)) / 360.0);
  const double advance = u1 - u0 + 360.0 * turns;
  *passages = std::floor((u0 + advance) / 360.0);
  return 0;
}

int report(const Satellite& s, int rc, double t) {
  char text[SAAL_TEXT_LEN + 1];
  std::snprintf(text, sizeof text, "at %.6f min from epoch (ds50 %.8f UTC): %s", t,
                s.epoch_ds50 + t / 1440.0, status_text(rc));
  set_sat_error(kFn, s, text);
  return rc;
}

int reepoch(const Satellite& s, double ds50, char* line1, char* line2) {
  const double t = (ds50 - s.epoch_ds50) * 1440.0;
  double r[3], v[3], kep[6];
  int rc = evaluate(s, t, r, v, kep);
  if (rc != 0) return report(s, rc, t);

  double xa[64];
  std::memcpy(xa, s.xa, sizeof xa);
  xa[1] = ds50;
  double el[6];
  if (s.type == 6) {
    PosVelToKep(r, v, el);
  } else {
    rc = solve_new_elements(s, ds50, kep, el);
    if (rc != 0) return report(s, rc, t);
  }
  xa[20] = el[2];
  xa[21] = el[4];
  xa[22] = el[1];
  xa[23] = el[5];
  xa[24] = el[3];
  const double n = AToN(el[0]);
  xa[25] = s.type == 0 ? BrouwerToKozai(el[1], el[2], n) : n;

  double passages = 0.0;
  rc = node_passages(s, t, &passages);
  if (rc != 0) return report(s, rc, t);
  double revs = std::fmod(s.xa[26] + passages, 100000.0);
  if (revs < 0.0) revs += 100000.0;
  xa[26] = revs;

  DllSetLastErrMsg("");
  TleGPArrayToLines(xa, s.xs, line1, line2);
  if (std::strchr(line1, '*') != nullptr || std::strchr(line2, '*') != nullptr) {
    char why[SAAL_TEXT_LEN + 1], text[SAAL_TEXT_LEN + 1];
    GetLastErrMsg(why);
    std::snprintf(text, sizeof text, "the element set at ds50 %.8f cannot be written: %.400s", ds50,
                  why);
    set_sat_error(kFn, s, text);
    line1[0] = line2[0] = '\0';
    return kLineWriting;
  }
  return 0;
}

}  // namespace

extern "C" int Sgp4ReepochTLE(int64_t satKey, double reEpochDs50UTC, char* line1Out,
                              char* line2Out) {
  if (line1Out == nullptr || line2Out == nullptr) {
    DllSetLastErrMsg("Sgp4ReepochTLE: NULL line buffer");
    return kInvalidArgument;
  }
  line1Out[0] = line2Out[0] = '\0';
  const int rc = saalengine::guarded(kFn, kInternalError, [&] {
    return with_satellite(kFn, satKey, [&](const Satellite& s) {
      return reepoch(s, reEpochDs50UTC, line1Out, line2Out);
    });
  });
  if (rc == 0 && (line1Out[0] == '\0' || line2Out[0] == '\0')) {
    // The line writer failed (it leaves the lines empty and says why: out of memory).
    char why[SAAL_TEXT_LEN + 1], text[SAAL_TEXT_LEN + 1];
    GetLastErrMsg(why);
    std::snprintf(text, sizeof text, "%s: %.480s", kFn, why);
    DllSetLastErrMsg(text);
    return kInternalError;
  }
  if (rc != 0) line1Out[0] = line2Out[0] = '\0';
  return rc;
}
