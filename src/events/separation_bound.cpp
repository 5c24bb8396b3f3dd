#include "src/events/separation_bound.h"

#include <cmath>

namespace orv {

namespace {

// The distance from the origin to the interval [lo, hi] (0 inside it).
inline double gap(double lo, double hi) { return lo > 0.0 ? lo : (hi < 0.0 ? -hi : 0.0); }

// The distance from p to the segment [a, a + e], ee = |e|^2.
double to_segment(const Point3& p, const Point3& a, const Point3& e, double ee) {
  const Point3 d = p - a;
  double s = ee > 0.0 ? d.dot(e) / ee : 0.0;
  s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
  return (d - e * s).norm();
}

}  // namespace

bool separation_may_reach(const Bezier<7>& q, double reach, int depth) {
  if (depth == 0) {
    for (const Point3& p : q)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return true;
  }
  const double reach2 = reach * reach;
  // Axis-aligned box of the control points.
  double box2 = 0.0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    double lo = q[0][axis], hi = q[0][axis];
    for (std::size_t i = 1; i < q.size(); ++i) {
      lo = std::fmin(lo, q[i][axis]);
      hi = std::fmax(hi, q[i][axis]);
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
  for (std::size_t i = 1; i + 1 < q.size(); ++i) bulge = std::fmax(bulge, to_segment(q[i], q.front(), e, ee));
  if (to_segment(Point3{}, q.front(), e, ee) - bulge > reach) return false;
  if (depth >= kSeparationDepth) return true;
  Bezier<7> left, right;
  split_bezier(q, 0.5, left, right);
  return separation_may_reach(left, reach, depth + 1) || separation_may_reach(right, reach, depth + 1);
}

}  // namespace orv
