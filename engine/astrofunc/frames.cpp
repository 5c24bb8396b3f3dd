// Earth-fixed frames: TEME <-> EFG <-> ECR.
//
//   EFG = Rz(theta) * TEME, theta = IAU 1982 GMST (eraGmst82) of the UT1 count
//     (Vallado, Crawford, Hujsak & Kelso, "Revisiting Spacetrack Report #3", AIAA 2006-6753,
//     eq. C-2: TEME -> PEF by GMST alone);
//   v_EFG = Rz(theta) * v_TEME - omega x r_EFG, omega = 7.292115146706979e-5 rad/s about z
//     (the rate of the reference above; the length-of-day excess is ignored, < 1e-8 km/s);
//   ECR = W * EFG, W = eraPom00(xp, yp, s' = 0), polar motion xp, yp from the loaded time
//     constants (arcsec; W is the identity where none are loaded). The same W rotates
//     velocities (the pole moves by milliarcseconds per day).
#include <erfa.h>

#include <cmath>

#include "astrofunc/constants.h"
#include "astrofunc/frames.h"
#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"

namespace saalengine::astro {

double gmst_of_utc(double ds50_utc) { return ThetaGrnwchFK5(UTCToUT1(ds50_utc)); }

void teme_to_efg(double theta, const double r[3], const double v[3], double r_out[3],
                 double v_out[3]) {
  const double c = std::cos(theta), s = std::sin(theta);
  const double x = c * r[0] + s * r[1], y = -s * r[0] + c * r[1], z = r[2];
  const double vx = c * v[0] + s * v[1] + kEarthRotRadPerSec * y;
  const double vy = -s * v[0] + c * v[1] - kEarthRotRadPerSec * x;
  const double vz = v[2];
  r_out[0] = x, r_out[1] = y, r_out[2] = z;
  v_out[0] = vx, v_out[1] = vy, v_out[2] = vz;
}

void efg_to_teme(double theta, const double r[3], const double v[3], double r_out[3],
                 double v_out[3]) {
  const double c = std::cos(theta), s = std::sin(theta);
  // Inertial velocity in EFG axes: v + omega x r.
  const double wx = v[0] - kEarthRotRadPerSec * r[1];
  const double wy = v[1] + kEarthRotRadPerSec * r[0];
  const double x = c * r[0] - s * r[1], y = s * r[0] + c * r[1], z = r[2];
  const double vx = c * wx - s * wy, vy = s * wx + c * wy, vz = v[2];
  r_out[0] = x, r_out[1] = y, r_out[2] = z;
  v_out[0] = vx, v_out[1] = vy, v_out[2] = vz;
}

namespace {

// Polar-motion matrix at a UTC count: v(ECR) = w * v(EFG).
void polar_motion_matrix(double ds50_utc, double w[3][3]) {
  double xp = 0.0, yp = 0.0;
  TConGetPolarMotion(ds50_utc, &xp, &yp);
  eraPom00(xp * kArcsecToRad, yp * kArcsecToRad, 0.0, w);
}

void apply(double m[3][3], bool transpose, const double r[3], const double v[3],
           double r_out[3], double v_out[3]) {
  double ri[3] = {r[0], r[1], r[2]}, vi[3] = {v[0], v[1], v[2]};
  if (transpose) {
    eraTrxp(m, ri, r_out);
    eraTrxp(m, vi, v_out);
  } else {
    eraRxp(m, ri, r_out);
    eraRxp(m, vi, v_out);
  }
}

}  // namespace
}  // namespace saalengine::astro

using namespace saalengine::astro;

extern "C" {

void ECIToEFGTime(double ds50UTC, const double posECI[3], const double velECI[3],
                  double posEFG[3], double velEFG[3]) {
  teme_to_efg(gmst_of_utc(ds50UTC), posECI, velECI, posEFG, velEFG);
}

void EFGToECITime(double ds50UTC, const double posEFG[3], const double velEFG[3],
                  double posECI[3], double velECI[3]) {
  efg_to_teme(gmst_of_utc(ds50UTC), posEFG, velEFG, posECI, velECI);
}

void EFGToECRTime(double ds50UTC, const double posEFG[3], const double velEFG[3],
                  double posECR[3], double velECR[3]) {
  double w[3][3];
  polar_motion_matrix(ds50UTC, w);
  apply(w, false, posEFG, velEFG, posECR, velECR);
}

void ECRToEFGTime(double ds50UTC, const double posECR[3], const double velECR[3],
                  double posEFG[3], double velEFG[3]) {
  double w[3][3];
  polar_motion_matrix(ds50UTC, w);
  apply(w, true, posECR, velECR, posEFG, velEFG);
}

}  // extern "C"
