#include "src/events/separation_bound.h"

#include <cmath>

namespace orv {

namespace {

// Plain minimum and maximum (the library's fmin and fmax are calls; no NaN reaches here).
inline double lesser(double a, double b) { return b < a ? b : a; }
inline double greater(double a, double b) { return a < b ? b : a; }

// The distance from the origin to the interval [lo, hi] (0 inside it).
inline double gap(double lo, double hi) { return lo > 0.0 ? lo : (hi < 0.0 ? -hi : 0.0); }

// The distance from p to the segment [a, a + e], ee = |e|^2.
inline double to_segment(const Point3& p, const Point3& a, const Point3& e, double ee) {
  const Point3 d = p - a;
  double s = ee > 0.0 ? d.dot(e) / ee : 0.0;
  s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
  return (d - e * s).norm();
}

template <std::size_t M>
bool may_reach(const std::array<Point3, M>& q, double reach, double reach2, int depth) {
  // Axis-aligned box of the control points.
  double box2 = 0.0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    double lo = q[0][axis], hi = q[0][axis];
    for (std::size_t i = 1; i < M; ++i) {
      lo = lesser(lo, q[i][axis]);
      hi = greater(hi, q[i][axis]);
    }
    const double g = gap(lo, hi);
    box2 += g * g;
  }
  if (box2 > reach2) return false;
  // The curve passes through its end points.
  if (!(q.front().norm2() > reach2) || !(q.back().norm2() > reach2)) return true;
  // Capsule: the distance from the origin to the chord less the largest distance of a
  // control point from it (distance to a convex set is convex along the hull).
  const Point3 e = q.back() - q.front();
  const double ee = e.norm2();
  double bulge = 0.0;
  for (std::size_t i = 1; i + 1 < M; ++i) bulge = greater(bulge, to_segment(q[i], q.front(), e, ee));
  if (to_segment(Point3{}, q.front(), e, ee) - bulge > reach) return false;
  if (depth >= kSeparationDepth) return true;
  std::array<Point3, M> left, right;
  split_bezier(q, 0.5, left, right);
  return may_reach(left, reach, reach2, depth + 1) || may_reach(right, reach, reach2, depth + 1);
}

}  // namespace

template <std::size_t M>
bool separation_may_reach(const std::array<Point3, M>& q, double reach, int depth) {
  for (const Point3& p : q)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return true;
  if (std::isnan(reach)) return true;
  return may_reach(q, reach, reach * reach, depth);
}

bool estimated_separation_may_reach(const Bezier<3>& q, const Bezier<7>& ca, const Bezier<7>& cb, double residual,
                                    double reach) {
  double apart = 0.0;
  for (std::size_t i = 0; i < ca.size(); ++i) apart = greater(apart, (ca[i] - cb[i]).norm2());
  if (!separation_may_reach(q, reach + std::sqrt(apart) + residual)) return false;
  Bezier<7> estimate = elevate_cubic(q);
  for (std::size_t i = 0; i < estimate.size(); ++i) estimate[i] = estimate[i] + (ca[i] - cb[i]);
  return separation_may_reach(estimate, reach + residual);
}

template bool separation_may_reach<4>(const std::array<Point3, 4>&, double, int);
template bool separation_may_reach<8>(const std::array<Point3, 8>&, double, int);

}  // namespace orv
