// The separation bound against closed forms: a straight relative path passes the origin at
// a known least distance, a circle of known radius stays at that distance; the bound must
// never rule out a curve that comes within the reach, and must rule one out as soon as the
// reach lies a little below its least distance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/elements/ephemeris/bezier.h"
#include "src/events/separation_bound.h"

namespace {

using orv::Bezier;
using orv::Point3;

// The straight path p(s) = (d, -L + 2 L s, 0) as a cubic: least distance d at s = 1/2.
Bezier<3> line(double d, double half_length) {
  const Point3 a{d, -half_length, 0.0}, b{d, half_length, 0.0};
  return {a, a + (b - a) * (1.0 / 3.0), a + (b - a) * (2.0 / 3.0), b};
}

// A quarter circle of radius r about the origin (the standard cubic approximation, whose
// radius stays within 2.7e-4 r of r).
Bezier<3> quarter_circle(double r) {
  const double k = 0.5522847498 * r;
  return {Point3{r, 0, 0}, Point3{r, k, 0}, Point3{k, r, 0}, Point3{0, r, 0}};
}

TEST(SeparationBound, DecidesStraightAndCurvedPathsToTheirClosedFormDistance) {
  struct Case {
    const char* name;
    Bezier<3> q;
    double least;  // km, closed form
    double tolerance;
  } cases[] = {
      {"line 10 km off, 4000 km long", line(10.0, 2000.0), 10.0, 1e-9},
      {"line 0.1 km off, 9000 km long", line(0.1, 4500.0), 0.1, 1e-9},
      {"circle 7000 km", quarter_circle(7000.0), 7000.0, 2.7e-4 * 7000.0},
  };
  for (const auto& c : cases) {
    const double above = c.least * (1.0 + 1e-3) + c.tolerance, below = c.least * (1.0 - 1e-3) - c.tolerance;
    EXPECT_TRUE(orv::separation_may_reach(c.q, above)) << c.name;
    EXPECT_FALSE(orv::separation_may_reach(c.q, below)) << c.name;
    // The same curves raised to degree 7 are the same curves.
    EXPECT_TRUE(orv::separation_may_reach(orv::elevate_cubic(c.q), above)) << c.name;
    EXPECT_FALSE(orv::separation_may_reach(orv::elevate_cubic(c.q), below)) << c.name;
  }
}

TEST(SeparationBound, AValueThatIsNotANumberReaches) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  Bezier<3> q = line(1000.0, 10.0);
  EXPECT_FALSE(orv::separation_may_reach(q, 10.0));
  q[1].y = kNan;
  EXPECT_TRUE(orv::separation_may_reach(q, 10.0));
  EXPECT_TRUE(orv::separation_may_reach(line(1000.0, 10.0), kNan));
}

TEST(BezierPieces, RestrictedPieceIsTheSameCurve) {
  // A degree-7 curve with distinct control points: a piece [s0, s1] evaluated at u is the
  // whole curve at s0 + u (s1 - s0).
  Bezier<7> q;
  for (std::size_t i = 0; i < q.size(); ++i) q[i] = Point3{std::sin(1.0 + i), std::cos(2.0 * i), 0.1 * i * i};
  auto at = [](const Bezier<7>& c, double s) {
    Bezier<7> left, right;
    orv::split_bezier(c, s, left, right);
    return left.back();
  };
  const Bezier<7> piece = orv::restrict_bezier(q, 0.2, 0.7);
  for (double u : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    const Point3 a = at(piece, u), b = at(q, 0.2 + u * 0.5);
    EXPECT_NEAR((a - b).norm(), 0.0, 1e-12) << u;
  }
}

}  // namespace
