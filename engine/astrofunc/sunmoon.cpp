// JplCompSunMoonPos: geocentric Sun and Moon (km) in TEME of date at a UTC count.
//
//   Sun   minus the heliocentric Earth position of eraEpv00 (Bretagnon & Francou VSOP87-based
//         series fitted to DE405; ERFA quotes 4.6 km maximum, 1.6 km rms error of the Earth's
//         heliocentric position over 1900-2100, i.e. ~0.01" in direction)
//   Moon  eraMoon98 (Meeus, Astronomical Algorithms 2nd ed., 1998, ch. 47, ELP-2000/82 terms;
//         ERFA quotes against ELP/MPP02 over 1950-2100: 2.9" rms / 18" worst in direction,
//         6 km rms / 32 km worst in position)
// Both are geometric (no light time or aberration), referred to the GCRS/J2000 axes, taken
// in km with au = 149597870.7 km, then rotated into TEME of date (j2000.cpp; the 23 mas
// frame bias between GCRS and J2000 is below the series' accuracy and ignored). The series
// are evaluated at TT (UTCToET), TDB taken equal to TT. Outside 1900-2100 the Sun series
// keeps running with a growing error.
#include <erfa.h>

#include "astrofunc/constants.h"
#include "astrofunc/frames.h"
#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"

using namespace saalengine::astro;

extern "C" void JplCompSunMoonPos(double ds50UTC, double sunPos[3], double moonPos[3]) {
  const double tt = UTCToET(ds50UTC);
  double pvh[2][3], pvb[2][3], pvm[2][3];
  eraEpv00(kDs50Jd, tt, pvh, pvb);
  eraMoon98(kDs50Jd, tt, pvm);
  double sun[3], moon[3];
  for (int k = 0; k < 3; ++k) {
    sun[k] = -pvh[0][k] * kAuKm;
    moon[k] = pvm[0][k] * kAuKm;
  }
  double m[3][3];
  j2000_to_teme_matrix(tt, m);
  eraRxp(m, sun, sunPos);
  eraRxp(m, moon, moonPos);
}
