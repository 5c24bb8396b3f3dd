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

namespace {

// The J2 acceleration and jerk at one stored state.
struct Dynamics {
  Point3 acceleration;  // km/s^2
  Point3 jerk;          // km/s^3
};

Dynamics dynamics_of(const Point3& r, const Point3& v) { return {j2_acceleration(r), j2_jerk(r, v)}; }

// The estimate of the interval between (r0, v0) and (r1, v1), h seconds apart, given the
// dynamics at both ends.
IntervalError interval_of(const InterpolationError& e, const Point3& r0, const Point3& v0, const Dynamics& d0,
                          const Point3& r1, const Point3& v1, const Dynamics& d1, double h) {
  IntervalError out;
  // The cubic of the interpolation, raised to degree 7.
  const Bezier<7> cubic = elevate_cubic(Bezier<3>{r0, r0 + v0 * (h / 3.0), r1 - v1 * (h / 3.0), r1});
  // The septic: control points from the derivatives at the ends,
  //   B'(0) = 7 (P1 - P0), B''(0) = 42 (P2 - 2 P1 + P0), B'''(0) = 210 (P3 - 3 P2 + 3 P1 - P0)
  // with d/ds = h d/dt, and their mirror images at s = 1.
  Bezier<7> p;
  p[0] = r0;
  p[1] = r0 + v0 * (h / 7.0);
  p[2] = p[1] * 2.0 - p[0] + d0.acceleration * (h * h / 42.0);
  p[3] = (p[2] - p[1]) * 3.0 + p[0] + d0.jerk * (h * h * h / 210.0);
  p[7] = r1;
  p[6] = r1 - v1 * (h / 7.0);
  p[5] = p[6] * 2.0 - p[7] + d1.acceleration * (h * h / 42.0);
  p[4] = (p[5] - p[6]) * 3.0 + p[7] - d1.jerk * (h * h * h / 210.0);
  double w = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    out.interior[i] = p[i + 2] - cubic[i + 2];
    w = std::fmax(w, out.interior[i].norm());
  }
  out.estimate_bound = w;
  out.residual = e.rho * w + kVelocityBasis * h * e.velocity_mismatch + kAbsolute;
  if (!std::isfinite(out.residual) || !std::isfinite(w)) out.residual = std::numeric_limits<double>::infinity();
  return out;
}

// True when the interval between two states can be estimated: finite values, a positive
// length h (s), positions off the Earth's centre.
bool estimable(const Point3& r0, const Point3& v0, const Point3& r1, const Point3& v1, double h) {
  return finite(r0) && finite(v0) && finite(r1) && finite(v1) && std::isfinite(h) && h > 0.0 && r0.norm2() > 0.0 &&
         r1.norm2() > 0.0;
}

}  // namespace

IntervalError InterpolationError::interval(const CartesianState& a, const CartesianState& b) const {
  const Point3 r0 = to_point(a.position), v0 = to_point(a.velocity), r1 = to_point(b.position), v1 = to_point(b.velocity);
  const double h = (b.epoch.days_since_1950 - a.epoch.days_since_1950) * kSecondsPerDay;
  if (!estimable(r0, v0, r1, v1, h)) {
    IntervalError out;
    out.residual = std::numeric_limits<double>::infinity();
    return out;
  }
  return interval_of(*this, r0, v0, dynamics_of(r0, v0), r1, v1, dynamics_of(r1, v1), h);
}

InterpolationError estimate_interpolation_error(std::span<const CartesianState> states, double velocity_mismatch) {
  InterpolationError out;
  if (states.size() < 2) return out;
  double e_max = 0.0;
  for (const CartesianState& s : states) {
    const Point3 r = to_point(s.position), v = to_point(s.velocity);
    if (!finite(r) || !finite(v) || !(r.norm2() > 0.0)) continue;
    const double e = eccentricity(r, v);
    if (std::isfinite(e)) e_max = std::fmax(e_max, e);
  }
  out.rho = std::fmin(kRho0 + kRhoE * e_max, kRhoMax);
  out.velocity_mismatch = std::isfinite(velocity_mismatch) ? std::fabs(velocity_mismatch)
                                                           : std::numeric_limits<double>::infinity();
  // The dynamics of every state once (each serves the intervals on both sides).
  std::vector<Dynamics> dynamics(states.size());
  for (std::size_t k = 0; k < states.size(); ++k)
    dynamics[k] = dynamics_of(to_point(states[k].position), to_point(states[k].velocity));
  out.bounds.resize(states.size() - 1);
  for (std::size_t k = 0; k + 1 < states.size(); ++k) {
    const Point3 r0 = to_point(states[k].position), v0 = to_point(states[k].velocity);
    const Point3 r1 = to_point(states[k + 1].position), v1 = to_point(states[k + 1].velocity);
    const double h = (states[k + 1].epoch.days_since_1950 - states[k].epoch.days_since_1950) * kSecondsPerDay;
    const double w = estimable(r0, v0, r1, v1, h)
                         ? interval_of(out, r0, v0, dynamics[k], r1, v1, dynamics[k + 1], h).bound()
                         : std::numeric_limits<double>::infinity();
    out.bounds[k] = w < std::numeric_limits<double>::infinity()
                        ? std::nextafter(static_cast<float>(w), std::numeric_limits<float>::infinity())
                        : std::numeric_limits<float>::infinity();
  }
  return out;
}

}  // namespace orv
