// KepOscToMean: osculating Keplerian elements -> SGP4 (Brouwer) mean elements.
//
// Input oscKep, output meanKep: library order a (km), e, i, M, node, argp (deg), TEME.
// The mean elements are those whose SGP4 state (WGS-72, AFSPC mode; Brouwer mean motion
// AToN(a), B* 0) at 0 minutes reproduces the osculating state; found by the search of
// sgp4prop/osc_to_mean.h (converged when position and velocity agree to 1e-11 relative; in
// practice to ~1e-14).
//
// The elements are taken as osculating at their own epoch, which this entry point does not
// receive. Near-Earth orbits (period below 225 min) do not depend on it. For deep-space
// orbits the lunar-solar periodics do: they are evaluated at 2000 January 1 12:00 UTC
// (ds50 18263.5). libsgp4prop converts element sets of type 6 at their true epoch.
//
// Failure (elements that are not finite, a <= 0, e outside [0, 1), elements SGP4 refuses,
// or no convergence): meanKep receives the best estimate found (the input itself when there
// is none) and the last error says why.
#include <cstdio>

#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "sgp4prop/osc_to_mean.h"

namespace {
constexpr double kReferenceEpochDs50 = 18263.5;
}

extern "C" void KepOscToMean(const double oscKep[6], double meanKep[6]) {
  using saalengine::sgp4prop::OscToMeanResult;
  double mean[6];
  const OscToMeanResult res =
      saalengine::sgp4prop::osc_to_mean(oscKep, kReferenceEpochDs50, mean);
  for (int k = 0; k < 6; ++k) meanKep[k] = mean[k];
  char msg[SAAL_TEXT_LEN + 1];
  switch (res.status) {
    case OscToMeanResult::kConverged:
      return;
    case OscToMeanResult::kInvalidInput:
      std::snprintf(msg, sizeof msg,
                    "KepOscToMean: invalid osculating elements a = %.9g km, e = %.9g, i = %.9g, "
                    "M = %.9g, node = %.9g, argp = %.9g (need finite values, a > 0, 0 <= e < 1)",
                    oscKep[0], oscKep[1], oscKep[2], oscKep[3], oscKep[4], oscKep[5]);
      break;
    case OscToMeanResult::kRefused:
      std::snprintf(msg, sizeof msg, "KepOscToMean: the elements cannot be propagated: %s",
                    saalengine::sgp4::error_text(res.sgp4_error));
      break;
    default:
      std::snprintf(msg, sizeof msg,
                    "KepOscToMean: the mean elements did not converge (state mismatch %.3g "
                    "relative after %d SGP4 evaluations); the best estimate is returned",
                    res.residual, res.iterations);
      break;
  }
  DllSetLastErrMsg(msg);
}
