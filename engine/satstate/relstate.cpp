// SatStateEphCom_OS: relative state of a secondary with respect to a primary.
//
// Inputs: primary and secondary TEME states (position km, velocity km/s) at one epoch;
// ds50UTC and flag do not change the result (both states are taken at that epoch).
// Output (100 doubles, zeroed first; unused positions stay 0):
//   0 range |r2 - r1| (km), 1 time difference (s, 0),
//   2..4 (r2 - r1) projected on the primary's radial, in-track, cross-track axes (km),
//   5 |v2 - v1| (km/s), 6..8 (v2 - v1) on the same axes (km/s),
//   9 beta, the angle between the orbit normals r x v of the two states (deg, 0..180),
//   10 height difference |r2| - |r1| (km),
//   11 angle between the angular momentum vectors (deg, 0..180; the same direction as the
//      orbit normal, so it equals position 9).
// The RIC (radial, in-track, cross-track) frame of the primary (Vallado, "Fundamentals of
// Astrodynamics and Applications", 4th ed., sect. 3.3): R = r/|r|, C = (r x v)/|r x v|,
// I = C x R. Velocities are differenced inertially (no frame-rotation term).
// Angles use atan2(|a x b|, a . b), accurate near 0 and 180 deg. A secondary with no
// angular momentum (|r2 x v2| <= 1e-12 |r2| |v2|: position and velocity parallel to within
// rounding, or either zero) has no orbit plane and gives angles 0.
// Fails (status 1, last error set, array zero) for a NULL argument, a non-finite input or
// a degenerate primary (zero position or velocity, or position parallel to velocity).
#include <cmath>
#include <cstring>

#include "saalengine/dllmain.h"
#include "saalengine/satstate.h"

namespace {

constexpr int kOutSize = 100;
constexpr double kRadToDeg = 57.29577951308232087680;

struct Vec {
  double x, y, z;
};
Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec scale(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Angle between two vectors in degrees; 0 when either is zero.
double angle_deg(const Vec& a, const Vec& b) {
  return std::atan2(norm(cross(a, b)), dot(a, b)) * kRadToDeg;
}

int fail(double* out, const char* msg) {
  if (out) std::memset(out, 0, kOutSize * sizeof(double));
  DllSetLastErrMsg(msg);
  return 1;
}

}  // namespace

extern "C" int SatStateEphCom_OS(const double priPosVel[6], const double secPosVel[6],
                                 double ds50UTC, int flag, double xaDelta[100]) {
  if (xaDelta == nullptr) return fail(nullptr, "SatStateEphCom_OS: NULL output array");
  std::memset(xaDelta, 0, kOutSize * sizeof(double));
  if (priPosVel == nullptr || secPosVel == nullptr) {
    return fail(xaDelta, "SatStateEphCom_OS: NULL primary or secondary state");
  }
  for (int i = 0; i < 6; ++i) {
    if (!std::isfinite(priPosVel[i]) || !std::isfinite(secPosVel[i])) {
      return fail(xaDelta, "SatStateEphCom_OS: the primary or secondary state is not finite");
    }
  }
  const Vec r1{priPosVel[0], priPosVel[1], priPosVel[2]};
  const Vec v1{priPosVel[3], priPosVel[4], priPosVel[5]};
  const Vec r2{secPosVel[0], secPosVel[1], secPosVel[2]};
  const Vec v2{secPosVel[3], secPosVel[4], secPosVel[5]};

  const double r1n = norm(r1);
  const Vec h1 = cross(r1, v1);
  const double h1n = norm(h1);
  if (r1n == 0.0) {
    return fail(xaDelta, "SatStateEphCom_OS: primary position is the zero vector; no RIC frame");
  }
  // Parallel to within rounding: |r x v| is then at the level of |r||v| times the unit
  // roundoff.
  if (!(h1n > 1.0e-12 * r1n * norm(v1))) {
    return fail(xaDelta,
                "SatStateEphCom_OS: primary position and velocity are parallel (or the velocity "
                "is zero); no RIC frame");
  }
  const Vec R = scale(r1, 1.0 / r1n);
  const Vec C = scale(h1, 1.0 / h1n);
  const Vec I = cross(C, R);

  const Vec dr = sub(r2, r1);
  const Vec dv = sub(v2, v1);
  const Vec h2 = cross(r2, v2);

  xaDelta[0] = norm(dr);
  xaDelta[1] = 0.0;
  xaDelta[2] = dot(dr, R);
  xaDelta[3] = dot(dr, I);
  xaDelta[4] = dot(dr, C);
  xaDelta[5] = norm(dv);
  xaDelta[6] = dot(dv, R);
  xaDelta[7] = dot(dv, I);
  xaDelta[8] = dot(dv, C);
  const bool h2_defined = norm(h2) > 1.0e-12 * norm(r2) * norm(v2);
  xaDelta[9] = h2_defined ? angle_deg(h1, h2) : 0.0;
  xaDelta[10] = norm(r2) - r1n;
  xaDelta[11] = xaDelta[9];
  return 0;
}
