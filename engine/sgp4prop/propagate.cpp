// Sgp4PropDs50UtcPosVel, Sgp4PropAll: state and mean elements of an initialised satellite.
//
// Time: tsince = (ds50UTC - epoch) * 1440 minutes. Output frame TEME of date, km and km/s.
// Full output (64 doubles, zero where not listed): 0 minutes since epoch, 1 ds50 UTC,
// 2..4 position, 5..7 velocity, 8..10 geodetic latitude, longitude (deg) and height (km)
// of the position (XYZToLLHTime, WGS-72), 15..20 mean Keplerian elements at that time
// (a km, e, i, M, node, argp; deg): the core's MeanElements plus, for AGOM != 0, the
// radiation-pressure change.
// Any failure (unknown key, decay, SGP4 error condition, unknown time type) returns
// non-zero, zeroes the outputs and sets the last error naming the key, the satellite and
// the condition.
#include <cstdio>

#include "common/guard.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/sgp4prop.h"
#include "sgp4prop/satellite.h"

namespace {
using namespace saalengine::sgp4prop;

int report(const char* fn, const Satellite& s, int rc, double t_min) {
  char text[SAAL_TEXT_LEN + 1];
  std::snprintf(text, sizeof text, "at %.6f min from epoch (ds50 %.8f UTC): %s", t_min,
                s.epoch_ds50 + t_min / 1440.0, status_text(rc));
  set_sat_error(fn, s, text);
  return rc;
}

}  // namespace

extern "C" {

int Sgp4PropDs50UtcPosVel(int64_t satKey, double ds50UTC, double pos[3], double vel[3]) {
  const char* fn = "Sgp4PropDs50UtcPosVel";
  if (pos == nullptr || vel == nullptr) {
    DllSetLastErrMsg("Sgp4PropDs50UtcPosVel: NULL output array");
    return kInvalidArgument;
  }
  const auto at = [&](const Satellite& s) {
    const double t = (ds50UTC - s.epoch_ds50) * 1440.0;
    const int code = evaluate(s, t, pos, vel, nullptr);
    return code == 0 ? 0 : report(fn, s, code, t);
  };
  const int rc = saalengine::guarded(fn, kInternalError,
                                     [&] { return with_satellite(fn, satKey, at); });
  if (rc == kUnknownKey || rc == kInternalError) {
    for (int k = 0; k < 3; ++k) pos[k] = vel[k] = 0.0;
  }
  return rc;
}

int Sgp4PropAll(int64_t satKey, int timeType, double timeIn, double xaSgp4Out[64]) {
  const char* fn = "Sgp4PropAll";
  if (xaSgp4Out == nullptr) {
    DllSetLastErrMsg("Sgp4PropAll: NULL output array");
    return kInvalidArgument;
  }
  for (int k = 0; k < 64; ++k) xaSgp4Out[k] = 0.0;
  if (timeType != 0 && timeType != 1) {
    char msg[SAAL_TEXT_LEN + 1];
    std::snprintf(msg, sizeof msg,
                  "Sgp4PropAll: time type %d is neither 0 (minutes since epoch) nor 1 (days "
                  "since 1950 UTC)",
                  timeType);
    DllSetLastErrMsg(msg);
    return kInvalidArgument;
  }
  const auto at = [&](const Satellite& s) {
    const double t = timeType == 0 ? timeIn : (timeIn - s.epoch_ds50) * 1440.0;
    const double ds50 = timeType == 0 ? s.epoch_ds50 + timeIn / 1440.0 : timeIn;
    double r[3], v[3], kep[6];
    const int code = evaluate(s, t, r, v, kep);
    if (code != 0) return report(fn, s, code, t);
    double* out = xaSgp4Out;
    out[0] = t;
    out[1] = ds50;
    for (int k = 0; k < 3; ++k) {
      out[2 + k] = r[k];
      out[5 + k] = v[k];
    }
    XYZToLLHTime(ds50, r, out + 8);
    for (int k = 0; k < 6; ++k) out[15 + k] = kep[k];
    return 0;
  };
  return saalengine::guarded(fn, kInternalError, [&] { return with_satellite(fn, satKey, at); });
}

}  // extern "C"
