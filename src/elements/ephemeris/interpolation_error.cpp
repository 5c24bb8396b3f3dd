#include "src/elements/ephemeris/interpolation_error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kMu = 398600.8;           // km^3/s^2 (WGS-72)
constexpr double kEarthRadius = 6378.135;  // km (WGS-72)
constexpr double kJ2 = 0.001082616;
// Residual: rho = min(kRho0 + kRhoE e, kRhoMax); c; the absolute term (km).
constexpr double kRho0 = 0.02;
constexpr double kRhoE = 2.5;
constexpr double kRhoMax = 0.3;
constexpr double kVelocityBasis = 11.0 / 32.0;
constexpr double kAbsolute = 1e-3;

Point3 point(const CartesianVector& v) { return {v.x, v.y, v.z}; }

bool finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Osculating two-body eccentricity of a state: |((v^2 - mu/r) r - (r.v) v)| / mu.
double eccentricity(const Point3& r, const Point3& v) {
  const double rn = r.norm();
  return ((r * (v.norm2() - kMu / rn)) - v * r.dot(v)).norm() / kMu;
}

}  // namespace

Point3 j2_acceleration(const Point3& r) {
  const double r2 = r.norm2();
  const double rn = std::sqrt(r2);
  const double r3 = r2 * rn;
  const double k = 1.5 * kJ2 * kMu * kEarthRadius * kEarthRadius / (r3 * r2);
  const double zz = 5.0 * r.z * r.z / r2;
  return Point3{r.x * (k * (zz - 1.0) - kMu / r3), r.y * (k * (zz - 1.0) - kMu / r3),
                r.z * (k * (zz - 3.0) - kMu / r3)};
}

Point3 j2_jerk(const Point3& r, const Point3& v) {
  return (j2_acceleration(r + v) - j2_acceleration(r - v)) * 0.5;
}

std::vector<IntervalError> estimate_interpolation_error(std::span<const CartesianState> states,
                                                        double velocity_mismatch) {
  std::vector<IntervalError> out;
  if (states.size() < 2) return out;
  out.resize(states.size() - 1);

  // Per state: position, velocity, acceleration, jerk.
  struct Node {
    Point3 r, v, a, j;
    bool ok;
  };
  std::vector<Node> nodes(states.size());
  double e_max = 0.0;
  for (std::size_t k = 0; k < states.size(); ++k) {
    Node& n = nodes[k];
    n.r = point(states[k].position);
    n.v = point(states[k].velocity);
    n.ok = finite(n.r) && finite(n.v) && n.r.norm2() > 0.0;
    if (!n.ok) continue;
    n.a = j2_acceleration(n.r);
    n.j = j2_jerk(n.r, n.v);
    const double e = eccentricity(n.r, n.v);
    if (std::isfinite(e)) e_max = std::fmax(e_max, e);
  }
  const double rho = std::fmin(kRho0 + kRhoE * e_max, kRhoMax);
  const double dv = std::isfinite(velocity_mismatch) ? std::fabs(velocity_mismatch) : velocity_mismatch;

  for (std::size_t k = 0; k + 1 < states.size(); ++k) {
    const Node& n0 = nodes[k];
    const Node& n1 = nodes[k + 1];
    const double h = (states[k + 1].epoch.days_since_1950 - states[k].epoch.days_since_1950) * kSecondsPerDay;
    IntervalError& ie = out[k];
    if (!n0.ok || !n1.ok || !std::isfinite(h) || !(h > 0.0)) {
      ie.estimate_bound = 0.0;
      ie.residual = std::numeric_limits<double>::infinity();
      continue;
    }
    // The cubic of the interpolation, raised to degree 7.
    const Bezier<7> cubic = elevate_cubic(Bezier<3>{n0.r, n0.r + n0.v * (h / 3.0), n1.r - n1.v * (h / 3.0), n1.r});
    // The septic: control points from the derivatives at the ends,
    //   B'(0) = 7 (P1 - P0), B''(0) = 42 (P2 - 2 P1 + P0), B'''(0) = 210 (P3 - 3 P2 + 3 P1 - P0)
    // with d/ds = h d/dt, and their mirror images at s = 1.
    Bezier<7> p;
    p[0] = n0.r;
    p[1] = n0.r + n0.v * (h / 7.0);
    p[2] = p[1] * 2.0 - p[0] + n0.a * (h * h / 42.0);
    p[3] = (p[2] - p[1]) * 3.0 + p[0] + n0.j * (h * h * h / 210.0);
    p[7] = n1.r;
    p[6] = n1.r - n1.v * (h / 7.0);
    p[5] = p[6] * 2.0 - p[7] + n1.a * (h * h / 42.0);
    p[4] = (p[5] - p[6]) * 3.0 + p[7] - n1.j * (h * h * h / 210.0);
    double w = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
      ie.interior[i] = p[i + 2] - cubic[i + 2];
      w = std::fmax(w, ie.interior[i].norm());
    }
    ie.estimate_bound = w;
    ie.residual = rho * w + kVelocityBasis * h * dv + kAbsolute;
    if (!std::isfinite(ie.residual) || !std::isfinite(w)) ie.residual = std::numeric_limits<double>::infinity();
  }
  return out;
}

}  // namespace orv
