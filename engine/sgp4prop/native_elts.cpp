// XpGetNativeElts: mean equinoctial elements of an initialised satellite and their rates.
//
// Elements: KepToEqnx of the mean Keplerian elements of Sgp4PropAll (positions 15..20) at
// ds50UTC: a_f, a_g, chi, psi, mean longitude (deg), mean motion (rev/day, of the mean a).
// Rates: per day, by the central difference of the same elements at ds50UTC -/+ 1 minute
// (the mean longitude difference taken in (-180, 180]); the truncation error, h^2/6 times the
// third derivative, is far below the rounding of the elements for the secular motion of
// the mean elements (and the slow radiation-pressure change).
#include <cstdio>

#include "common/guard.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/sgp4prop.h"
#include "sgp4prop/eqnx_vars.h"
#include "sgp4prop/satellite.h"

namespace {
using namespace saalengine::sgp4prop;
constexpr double kStepMin = 1.0;
}  // namespace

extern "C" int XpGetNativeElts(int64_t satKey, double ds50UTC, double xaEqnx[6],
                               double xaEqnxDot[6]) {
  const char* fn = "XpGetNativeElts";
  if (xaEqnx == nullptr || xaEqnxDot == nullptr) {
    DllSetLastErrMsg("XpGetNativeElts: NULL output array");
    return kInvalidArgument;
  }
  for (int k = 0; k < 6; ++k) xaEqnx[k] = xaEqnxDot[k] = 0.0;
  const auto at = [&](const Satellite& s) {
    const double t = (ds50UTC - s.epoch_ds50) * 1440.0;
    double eq[3][6];
    const double times[3] = {t, t - kStepMin, t + kStepMin};
    for (int j = 0; j < 3; ++j) {
      double r[3], v[3], kep[6];
      const int code = evaluate(s, times[j], r, v, kep);
      if (code != 0) {
        char text[SAAL_TEXT_LEN + 1];
        std::snprintf(text, sizeof text, "at %.6f min from epoch (ds50 %.8f UTC): %s",
                      times[j], s.epoch_ds50 + times[j] / 1440.0, status_text(code));
        set_sat_error(fn, s, text);
        for (int k = 0; k < 6; ++k) xaEqnx[k] = xaEqnxDot[k] = 0.0;
        return code;
      }
      KepToEqnx(kep, eq[j]);
    }
    const double span_days = 2.0 * kStepMin / 1440.0;
    for (int k = 0; k < 6; ++k) {
      xaEqnx[k] = eq[0][k];
      const double diff = k == 4 ? wrap180(eq[2][k] - eq[1][k]) : eq[2][k] - eq[1][k];
      xaEqnxDot[k] = diff / span_days;
    }
    return 0;
  };
  return saalengine::guarded(fn, kInternalError, [&] { return with_satellite(fn, satKey, at); });
}
