// Non-singular coordinates of Keplerian elements used by the fixed-point iterations of
// libsgp4prop and KepOscToMean (engine-internal, header-only).
//
// y = (a, a_f, a_g, chi, psi, L): semi-major axis (km), the equinoctial eccentricity
// components a_f = e cos(argp + node), a_g = e sin(argp + node), the inclination components
// chi = tan(i/2) sin(node), psi = tan(i/2) cos(node) and the mean longitude
// L = node + argp + M (deg). This is the direct equinoctial set of Broucke & Cefola
// (Celestial Mechanics 5, 1972) with a in place of the mean motion; it is regular at e = 0
// and i = 0 and singular only at i = 180 deg.
// Keplerian arrays are in the library order (a km, e, i, M, node, argp; deg).
#pragma once

#include <cmath>

namespace saalengine::sgp4prop {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = kPi / 180.0;

// Angle (deg) reduced to [0, 360).
inline double wrap360(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0.0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

// Angle difference (deg) reduced to (-180, 180].
inline double wrap180(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r > 180.0) r -= 360.0;
  if (r <= -180.0) r += 360.0;
  return r;
}

inline void kep_to_y(const double kep[6], double y[6]) {
  const double lperi = (kep[4] + kep[5]) * kDeg;
  const double t = std::tan(0.5 * kep[2] * kDeg);
  y[0] = kep[0];
  y[1] = kep[1] * std::cos(lperi);
  y[2] = kep[1] * std::sin(lperi);
  y[3] = t * std::sin(kep[4] * kDeg);
  y[4] = t * std::cos(kep[4] * kDeg);
  y[5] = wrap360(kep[4] + kep[5] + kep[3]);
}

// Inverse of kep_to_y; node = 0 when i = 0 and argp = 0 when e = 0.
inline void y_to_kep(const double y[6], double kep[6]) {
  const double e = std::hypot(y[1], y[2]);
  const double t = std::hypot(y[3], y[4]);
  const double node = t > 0.0 ? std::atan2(y[3], y[4]) / kDeg : 0.0;
  const double lperi = e > 0.0 ? std::atan2(y[2], y[1]) / kDeg : node;
  kep[0] = y[0];
  kep[1] = e;
  kep[2] = 2.0 * std::atan(t) / kDeg;
  kep[3] = wrap360(y[5] - lperi);
  kep[4] = wrap360(node);
  kep[5] = wrap360(lperi - node);
}

// y += (target - current), the mean-longitude difference taken in (-180, 180].
inline void y_step(double y[6], const double target[6], const double current[6]) {
  for (int k = 0; k < 5; ++k) y[k] += target[k] - current[k];
  y[5] = wrap360(y[5] + wrap180(target[5] - current[5]));
}

// Largest difference of two y sets in comparable units: a relative, the others as they are
// (dimensionless), L in radians.
inline double y_distance(const double a[6], const double b[6]) {
  double d = std::fabs(a[0] - b[0]) / std::fabs(b[0]);
  for (int k = 1; k < 5; ++k) d = std::fmax(d, std::fabs(a[k] - b[k]));
  return std::fmax(d, std::fabs(wrap180(a[5] - b[5])) * kDeg);
}

}  // namespace saalengine::sgp4prop
