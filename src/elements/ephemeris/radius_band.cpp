/*
 * Bounds the radius of every interpolated position by walking the intervals between neighbouring
 * states in order. For each interval it forms the same cubic Bezier control points the
 * interpolation uses and splits them twice by de Casteljau. It then folds the smallest and largest
 * Bernstein coefficients of the squared radius into running bounds. When the error estimate fits
 * the list, each interval is widened by its stored bound. Any non-finite input yields a NaN band.
 */
#include "src/elements/ephemeris/radius_band.h"

#include <cmath>
#include <limits>

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Halvings of each interval before the coefficients are taken (2^kSplits pieces).
constexpr int kSplits = 2;
constexpr double kRelativeWidening = 1e-12;
constexpr double kAbsoluteWidening = 1e-6;  // km

struct Point {
  double x, y, z;
};
inline Point mid(const Point& a, const Point& b) { return {0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z)}; }
inline double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Smallest and largest Bernstein coefficient of |p(s)|^2 for the cubic Bezier curve with
// control points q, after `splits` halvings; folded into lo and hi.
void squared_radius_bounds(const Point (&q)[4], int splits, double& lo, double& hi) {
  // Each level splits the curve at s = 1/2, and lo and hi are shared across every piece. With
  // kSplits = 2 there are four quarter-arcs, giving 28 coefficients per interval.
  if (splits > 0) {
    const Point p01 = mid(q[0], q[1]), p12 = mid(q[1], q[2]), p23 = mid(q[2], q[3]);
    const Point p012 = mid(p01, p12), p123 = mid(p12, p23);
    const Point m = mid(p012, p123);
    const Point left[4] = {q[0], p01, p012, m};
    const Point right[4] = {m, p123, p23, q[3]};
    squared_radius_bounds(left, splits - 1, lo, hi);
    squared_radius_bounds(right, splits - 1, lo, hi);
    return;
  }
  // c_m = sum_{i+j=m} C(3,i) C(3,j) / C(6,m) (qi . qj).
  const double d00 = dot(q[0], q[0]), d01 = dot(q[0], q[1]), d02 = dot(q[0], q[2]), d03 = dot(q[0], q[3]);
  const double d11 = dot(q[1], q[1]), d12 = dot(q[1], q[2]), d13 = dot(q[1], q[3]);
  const double d22 = dot(q[2], q[2]), d23 = dot(q[2], q[3]), d33 = dot(q[3], q[3]);
  // Worked case: c_2 = (C(3,0)C(3,2)·2 d02 + C(3,1)² d11)/C(6,2) = (6 d02 + 9 d11)/15. Cross terms
  // can be negative dot products, so a coefficient may be below zero.
  const double c[7] = {d00,
                       d01,
                       (2.0 * d02 + 3.0 * d11) / 5.0,
                       (d03 + 9.0 * d12) / 10.0,
                       (2.0 * d13 + 3.0 * d22) / 5.0,
                       d23,
                       d33};
  // Plain comparisons (the states are finite here): the library's fmin and fmax are calls.
  for (double v : c) {
    // lo starts at infinity and hi at 0, so the first coefficient replaces both.
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
}

// The epoch is checked as well as position and velocity, because the epoch difference scales the
// inner control points.
bool finite(const CartesianState& s) {
  return std::isfinite(s.epoch.days_since_1950) && std::isfinite(s.position.x) && std::isfinite(s.position.y) &&
         std::isfinite(s.position.z) && std::isfinite(s.velocity.x) && std::isfinite(s.velocity.y) &&
         std::isfinite(s.velocity.z);
}

}  // namespace

RadiusBand radius_band(std::span<const CartesianState> states, const InterpolationError& error) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  if (states.empty()) return {kNan, kNan};
  for (const auto& s : states)
    if (!finite(s)) return {kNan, kNan};
  // A default InterpolationError has no bounds and never fits, so the list's own interpolated band
  // is used unwidened.
  const bool widen = error.fits(states.size());
  double lower = std::numeric_limits<double>::infinity();
  double upper = 0.0;
  {
    // Seeding with the first stored radius gives the band of a single-state list, for which the
    // loop does not run.
    const auto& r = states.front().position;
    lower = upper = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  }
  for (std::size_t k = 0; k + 1 < states.size(); ++k) {
    const CartesianState& a = states[k];
    const CartesianState& b = states[k + 1];
    // The interval exactly as the interpolation forms it.
    const double third = (b.epoch.days_since_1950 - a.epoch.days_since_1950) * kSecondsPerDay / 3.0;
    const Point q[4] = {
        {a.position.x, a.position.y, a.position.z},
        {a.position.x + third * a.velocity.x, a.position.y + third * a.velocity.y,
         a.position.z + third * a.velocity.z},
        {b.position.x - third * b.velocity.x, b.position.y - third * b.velocity.y,
         b.position.z - third * b.velocity.z},
        {b.position.x, b.position.y, b.position.z},
    };
    double lo = std::numeric_limits<double>::infinity();
    double hi = 0.0;
    squared_radius_bounds(q, kSplits, lo, hi);
    // The float bound was rounded upward when stored, so widening by it does not undercut the
    // estimate.
    const double w = widen ? static_cast<double>(error.bounds[k]) : 0.0;
    // The test is written as !(w < inf) so that it also catches NaN as well as an infinite bound.
    if (!(w < std::numeric_limits<double>::infinity())) return {kNan, kNan};
    // A negative lo, which cross terms can produce, is clamped to 0 before the square root.
    lower = std::fmin(lower, std::sqrt(std::fmax(lo, 0.0)) - w);
    upper = std::fmax(upper, std::sqrt(hi) + w);
  }
  // Clamping to 0 comes before widening, so the lowest possible lower bound is -1e-6 km.
  return {std::fmax(lower, 0.0) * (1.0 - kRelativeWidening) - kAbsoluteWidening,
          upper * (1.0 + kRelativeWidening) + kAbsoluteWidening};
}

RadiusBand radius_band(std::span<const CartesianState> states) { return radius_band(states, InterpolationError{}); }

RadiusBand radius_band(const Ephemeris& ephemeris) {
  // The same ephemeris is given for both sides, and its states are read from first() while the
  // reader lives.
  EphemerisPairReader lock(ephemeris, ephemeris);
  return radius_band(lock.first().states);
}

}  // namespace orv
