// Bezier curves in three dimensions, for the bounds that conjunction screening puts on
// interpolated trajectories and on their errors.
//
// A curve of degree N is given by its control points P0 .. PN:
//   B(s) = sum_i C(N, i) s^i (1 - s)^(N - i) P_i,   s in [0, 1].
// It passes through P0 and PN, lies in the convex hull of its control points, and each
// half of it is a Bezier curve of the same degree whose control points come from de
// Casteljau's construction. A curve of lower degree is one of higher degree with the
// control points given by degree elevation.
// Reference: G. Farin, "Curves and Surfaces for CAGD", 5th ed., ch. 4 (de Casteljau,
// convex hull property, subdivision) and ch. 5 (degree elevation).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "src/elements/cartesian_vector.h"

namespace orv {

struct Point3 {
  double x = 0.0, y = 0.0, z = 0.0;

  Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Point3 operator*(double k) const { return {x * k, y * k, z * k}; }
  double dot(const Point3& o) const { return x * o.x + y * o.y + z * o.z; }
  double norm2() const { return dot(*this); }
  double norm() const { return std::sqrt(norm2()); }
  double operator[](std::size_t i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

// The components of a vector (km or km/s) as a point.
inline Point3 to_point(const CartesianVector& v) { return {v.x, v.y, v.z}; }

template <std::size_t N>
using Bezier = std::array<Point3, N + 1>;

// The control points of the two pieces [0, s] and [s, 1] of q (M = N + 1 points).
template <std::size_t M>
void split_bezier(const std::array<Point3, M>& q, double s, std::array<Point3, M>& left,
                  std::array<Point3, M>& right) {
  constexpr std::size_t N = M - 1;
  std::array<Point3, M> w = q;
  left[0] = w[0];
  right[N] = w[N];
  for (std::size_t level = 1; level <= N; ++level) {
    for (std::size_t i = 0; i + level <= N; ++i) w[i] = w[i] + (w[i + 1] - w[i]) * s;
    left[level] = w[0];
    right[N - level] = w[N - level];
  }
}

// The control points of the piece [s0, s1] (0 <= s0 < s1 <= 1) of q, as a curve in its own
// parameter over that piece.
template <std::size_t M>
std::array<Point3, M> restrict_bezier(const std::array<Point3, M>& q, double s0, double s1) {
  if (s0 == 0.0 && s1 == 1.0) return q;
  std::array<Point3, M> left, right, piece = q;
  if (s1 < 1.0) {
    split_bezier(q, s1, left, right);
    piece = left;
  }
  if (s0 > 0.0) {
    split_bezier(piece, s0 / s1, left, right);
    piece = right;
  }
  return piece;
}

// The cubic q as a curve of degree 7:
//   Q_i = sum_j C(3, j) C(4, i - j) / C(7, i) q_j.
inline Bezier<7> elevate_cubic(const Bezier<3>& q) {
  // Weights C(3, j) C(4, i - j) / C(7, i), rows i = 0 .. 7, columns j = 0 .. 3.
  static constexpr double kW[8][4] = {
      {1.0, 0.0, 0.0, 0.0},
      {4.0 / 7.0, 3.0 / 7.0, 0.0, 0.0},
      {6.0 / 21.0, 12.0 / 21.0, 3.0 / 21.0, 0.0},
      {4.0 / 35.0, 18.0 / 35.0, 12.0 / 35.0, 1.0 / 35.0},
      {1.0 / 35.0, 12.0 / 35.0, 18.0 / 35.0, 4.0 / 35.0},
      {0.0, 3.0 / 21.0, 12.0 / 21.0, 6.0 / 21.0},
      {0.0, 0.0, 3.0 / 7.0, 4.0 / 7.0},
      {0.0, 0.0, 0.0, 1.0},
  };
  Bezier<7> out;
  for (std::size_t i = 0; i < 8; ++i)
    out[i] = q[0] * kW[i][0] + q[1] * kW[i][1] + q[2] * kW[i][2] + q[3] * kW[i][3];
  return out;
}

}  // namespace orv
