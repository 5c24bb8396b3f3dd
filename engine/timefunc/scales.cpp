// Time scales and Greenwich angles.
//
//   TAI = UTC + (TAI-UTC)      leap seconds from the loaded time constants, else ERFA's table
//   TT  = TAI + 32.184 s       (the libraries call TT "ET")
//   UT1 = UTC + (UT1-UTC)      from the loaded time constants, 0 where none cover the date
//
// ThetaGrnwchFK5: IAU 1982 Greenwich mean sidereal time (eraGmst82) of a UT1 count.
// ThetaGrnwchFK4: the older FK4-era linear formula of Spacetrack Report #3,
//   theta = 1.72944494 + 6.3003880987 * ds50   (radians, ds50 on UT1),
// reduced to [0, 2 pi).
#include <erfa.h>

#include <cmath>

#include "saalengine/timefunc.h"
#include "timefunc/tcon.h"

namespace {
constexpr double kDs50Jd = 2433281.5;  // JD of ds50 = 0
constexpr double kSecPerDay = 86400.0;
constexpr double kTwoPi = 6.283185307179586476925287;

double norm_2pi(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  if (r >= kTwoPi) r -= kTwoPi;
  return r;
}
}  // namespace

extern "C" {

double UTCToTAI(double ds50UTC) {
  return ds50UTC + saalengine::tcon::tai_minus_utc(ds50UTC) / kSecPerDay;
}

double TAIToUTC(double ds50TAI) {
  // TAI-UTC is a step function of UTC: two fixed-point steps settle it (away from the
  // leap second itself, where UTC is not defined by a single count).
  double utc = ds50TAI - saalengine::tcon::tai_minus_utc(ds50TAI) / kSecPerDay;
  utc = ds50TAI - saalengine::tcon::tai_minus_utc(utc) / kSecPerDay;
  return utc;
}

double UTCToUT1(double ds50UTC) {
  saalengine::tcon::Sample s;
  if (saalengine::tcon::lookup(ds50UTC, &s)) return ds50UTC + s.ut1_utc / kSecPerDay;
  return ds50UTC;
}

double TAIToUT1(double ds50TAI) { return UTCToUT1(TAIToUTC(ds50TAI)); }

double UTCToET(double ds50UTC) { return UTCToTAI(ds50UTC) + 32.184 / kSecPerDay; }

double ThetaGrnwchFK5(double ds50UT1) {
  // eraGmst82 takes UT1 as a two-part Julian date; the TT argument is not used by it.
  return norm_2pi(eraGmst82(kDs50Jd, ds50UT1));
}

double ThetaGrnwchFK4(double ds50UT1) { return norm_2pi(1.72944494 + 6.3003880987 * ds50UT1); }

}  // extern "C"
