// Mean motion relations.
//
// AToN / NToA: Kepler's third law with mu = 398600.8 km^3/s^2 (WGS-72):
//   n (rev/day) = 86400 / (2 pi) * sqrt(mu / a^3), a in km.
// A non-positive argument has no orbit: 0 is returned and the last error set.
//
// KozaiToBrouwer: the SGP4 recovery of the Brouwer ("un-Kozai'd") mean motion from the Kozai
// mean motion of an element set (Hoots & Roehrich, Spacetrack Report #3, 1980, SGP4 init;
// Vallado et al., AIAA 2006-6753), WGS-72 constants:
//   ke = 60 / sqrt(re^3 / mu) (earth radii^1.5 per minute), k2 = J2 / 2, re = 6378.135 km,
//   J2 = 0.001082616, beta = sqrt(1 - e^2), n in rad/min,
//   a1 = (ke / n)^(2/3),  d1 = 1.5 k2 (3 cos^2 i - 1) / (a1^2 beta^3),
//   a0 = a1 (1 - d1/3 - d1^2 - 134/81 d1^3),  d0 = 1.5 k2 (3 cos^2 i - 1) / (a0^2 beta^3),
//   n'' = n / (1 + d0).
// BrouwerToKozai inverts it by fixed-point iteration n_K <- n_B (1 + d0(n_K)), which contracts
// by a factor of order d0 (~1e-3) per step, to full double precision.
// Arguments: eccentricity (0 <= e < 1), inclination (deg), mean motion (rev/day > 0).
#include <cmath>
#include <cstdio>

#include "astrofunc/constants.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"

namespace {
using namespace saalengine::astro;

constexpr double kRevPerDayToRadPerSec = kTwoPi / kSecPerDay;

void refuse(const char* caller, const char* what, double value) {
  char msg[160];
  std::snprintf(msg, sizeof msg, "%s: %s %.9g must be positive", caller, what, value);
  DllSetLastErrMsg(msg);
}

// 1 + d0 for a Kozai mean motion n (rev/day).
double kozai_factor(double eccen, double incli_deg, double n_rev_day) {
  const double ke = 60.0 / std::sqrt(kEarthRadiusKm * kEarthRadiusKm * kEarthRadiusKm / kMuKm3s2);
  const double k2 = 0.5 * kJ2;
  const double n = n_rev_day * kTwoPi / 1440.0;  // rad/min
  const double c = std::cos(incli_deg * kDegToRad);
  const double beta2 = 1.0 - eccen * eccen;
  const double temp = 1.5 * k2 * (3.0 * c * c - 1.0) / (beta2 * std::sqrt(beta2));
  const double a1 = std::pow(ke / n, 2.0 / 3.0);
  const double d1 = temp / (a1 * a1);
  const double a0 = a1 * (1.0 - d1 / 3.0 - d1 * d1 - 134.0 / 81.0 * d1 * d1 * d1);
  const double d0 = temp / (a0 * a0);
  return 1.0 + d0;
}

}  // namespace

extern "C" {

double AToN(double a) {
  if (!(a > 0.0)) {
    refuse("AToN", "the semi-major axis (km)", a);
    return 0.0;
  }
  return std::sqrt(kMuKm3s2 / (a * a * a)) / kRevPerDayToRadPerSec;
}

double NToA(double n) {
  if (!(n > 0.0)) {
    refuse("NToA", "the mean motion (rev/day)", n);
    return 0.0;
  }
  const double w = n * kRevPerDayToRadPerSec;
  return std::cbrt(kMuKm3s2 / (w * w));
}

double KozaiToBrouwer(double eccen, double incli, double nKozai) {
  return nKozai / kozai_factor(eccen, incli, nKozai);
}

double BrouwerToKozai(double eccen, double incli, double nBrouwer) {
  double nk = nBrouwer;
  for (int k = 0; k < 50; ++k) {
    const double next = nBrouwer * kozai_factor(eccen, incli, nk);
    const bool done = std::fabs(next - nk) <= 1.0e-15 * std::fabs(next);
    nk = next;
    if (done) break;
  }
  return nk;
}

}  // extern "C"
