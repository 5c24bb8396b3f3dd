/*
 * Converts a range, right ascension and declination triple, with angles in degrees, to Cartesian
 * components.
 */
#include "src/elements/spherical_vector.h"

#include <cmath>

#include "src/elements/angles.h"
#include "src/elements/cartesian_vector.h"

namespace orv {

CartesianVector SphericalVector::to_cartesian() const {
  double a = right_ascension * kDegToRad;
  double d = declination * kDegToRad;
  // A negative range points the vector the other way; e.g. r 2, ra 90, dec 0 gives about (0, 2,
  // 0).
  return CartesianVector(range * std::cos(d) * std::cos(a), range * std::cos(d) * std::sin(a),
                         range * std::sin(d));
}

}  // namespace orv
