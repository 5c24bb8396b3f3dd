// Geodetic coordinates on the WGS-72 ellipsoid (a = 6378.135 km, f = 1/298.26).
//
//   EFGPosToLLH   EFG position (km) -> latitude, longitude (deg, (-180, 180]), height (km);
//                 Fukushima's method as in eraGc2gde (Fukushima, J. Geodesy 80, 2006), then,
//                 for points more than half an Earth radius from the centre, two steps of
//                 Bowring's latitude iteration (Bowring, Survey Review 23, 1976), which take
//                 the round trip through LLHToEFGPos from ~1 mm (eraGc2gde at geostationary
//                 height or deep inside the Earth) to ~1e-11 km.
//                 The zero vector has no geodetic position: zeros and the last error.
//   LLHToEFGPos   the reverse, eraGd2gce.
//   LLHToXYZTime  geodetic -> EFG -> TEME position at a UTC count (GMST of its UT1).
//   XYZToLLH      TEME position rotated by the Greenwich angle thetaG (rad) into EFG, then
//                 geodetic; XYZToLLHTime takes the angle from the count.
// The Earth-fixed frame is the pole of date (EFG); polar motion is not applied.
#include <erfa.h>

#include <cmath>
#include <cstdio>

#include "astrofunc/constants.h"
#include "astrofunc/frames.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"

namespace {
using namespace saalengine::astro;

void efg_to_llh(const char* caller, const double efg[3], double llh[3]) {
  double xyz[3] = {efg[0], efg[1], efg[2]};
  if (xyz[0] == 0.0 && xyz[1] == 0.0 && xyz[2] == 0.0) {
    llh[0] = llh[1] = llh[2] = 0.0;
    char msg[160];
    std::snprintf(msg, sizeof msg,
                  "%s: the position is the Earth's centre (zero vector); it has no geodetic "
                  "latitude, longitude or height",
                  caller);
    DllSetLastErrMsg(msg);
    return;
  }
  double elong = 0.0, phi = 0.0, height = 0.0;
  eraGc2gde(kEarthRadiusKm, kFlattening, xyz, &elong, &phi, &height);
  const double p = std::hypot(xyz[0], xyz[1]), z = xyz[2];
  if (std::hypot(p, z) > 0.5 * kEarthRadiusKm) {
    // phi <- atan2(z + e^2 N sin(phi), p); contracts by e^2 N / (N + h) < 0.014 per step.
    const double e2 = kFlattening * (2.0 - kFlattening);
    for (int k = 0; k < 2; ++k) {
      const double s = std::sin(phi);
      const double n = kEarthRadiusKm / std::sqrt(1.0 - e2 * s * s);
      phi = std::atan2(z + e2 * n * s, p);
    }
    const double s = std::sin(phi);
    height = p * std::cos(phi) + z * s - kEarthRadiusKm * std::sqrt(1.0 - e2 * s * s);
  }
  double lon = elong * kRadToDeg;
  if (lon <= -180.0) lon += 360.0;
  llh[0] = phi * kRadToDeg;
  llh[1] = lon;
  llh[2] = height;
}

void llh_to_efg(const double llh[3], double efg[3]) {
  double xyz[3];
  eraGd2gce(kEarthRadiusKm, kFlattening, llh[1] * kDegToRad, llh[0] * kDegToRad, llh[2], xyz);
  efg[0] = xyz[0], efg[1] = xyz[1], efg[2] = xyz[2];
}

void teme_to_llh(const char* caller, double theta, const double xyz[3], double llh[3]) {
  const double zero[3] = {0.0, 0.0, 0.0};
  double efg[3], vel[3];
  teme_to_efg(theta, xyz, zero, efg, vel);
  efg_to_llh(caller, efg, llh);
}

}  // namespace

extern "C" {

void EFGPosToLLH(const double posEFG[3], double llh[3]) {
  efg_to_llh("EFGPosToLLH", posEFG, llh);
}

void LLHToEFGPos(const double llh[3], double posEFG[3]) { llh_to_efg(llh, posEFG); }

void LLHToXYZTime(double ds50UTC, const double llh[3], double xyz[3]) {
  const double zero[3] = {0.0, 0.0, 0.0};
  double efg[3], pos[3], vel[3];
  llh_to_efg(llh, efg);
  efg_to_teme(gmst_of_utc(ds50UTC), efg, zero, pos, vel);
  xyz[0] = pos[0], xyz[1] = pos[1], xyz[2] = pos[2];
}

void XYZToLLH(double thetaG, const double xyz[3], double llh[3]) {
  teme_to_llh("XYZToLLH", thetaG, xyz, llh);
}

void XYZToLLHTime(double ds50UTC, const double xyz[3], double llh[3]) {
  teme_to_llh("XYZToLLHTime", gmst_of_utc(ds50UTC), xyz, llh);
}

}  // extern "C"
