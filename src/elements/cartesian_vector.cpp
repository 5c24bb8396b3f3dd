#include "src/elements/cartesian_vector.h"

#include <algorithm>
#include <cmath>

#include "src/elements/angles.h"
#include "src/elements/spherical_vector.h"

namespace orv {

double CartesianVector::dot(const CartesianVector& o) const { return (x * o.x + y * o.y) + z * o.z; }

double CartesianVector::magnitude() const { return std::sqrt((x * x + y * y) + z * z); }

double CartesianVector::distance(const CartesianVector& o) const { return (*this - o).magnitude(); }

// Angle from the cosine rule cos(theta) = a.b / (|a| |b|). The quotient is clamped into
// [-1, 1] so that parallel and opposite vectors, whose quotient rounding can push just past
// +-1, give 0 and pi; NaN passes through the clamp unchanged.
double CartesianVector::angle(const CartesianVector& o) const {
  double p = magnitude() * o.magnitude();
  if (p == 0.0) return 0.0;
  double c = dot(o) / p;
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  return std::acos(c);
}

SphericalVector CartesianVector::to_spherical() const {
  double range = magnitude();
  double ra = std::atan2(y, x) * kRadToDeg;
  double dec = std::atan2(z, std::sqrt(x * x + y * y)) * kRadToDeg;
  return SphericalVector{range, ra, dec};
}

}  // namespace orv
