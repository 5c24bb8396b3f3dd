// CartesianVector: three components with no unit or frame of their own (km for positions,
// km/s for velocities, m/s for delta-v, dimensionless for directions; the frame is that of
// the record holding it).
#pragma once

#include <array>

namespace orv {

struct SphericalVector;

struct CartesianVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  CartesianVector() = default;
  CartesianVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  CartesianVector operator+(const CartesianVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  CartesianVector operator-(const CartesianVector& o) const { return {x - o.x, y - o.y, z - o.z}; }

  // (x*ox + y*oy) + z*oz
  double dot(const CartesianVector& o) const;
  // sqrt((x^2 + y^2) + z^2)
  double magnitude() const;
  // magnitude of this - other
  double distance(const CartesianVector& o) const;
  // Angle between the two vectors, radians in [0, pi]; 0 when either is the zero vector.
  double angle(const CartesianVector& o) const;
  // Range (same unit), right ascension in [-180, 180] and declination in [-90, 90] (deg).
  SphericalVector to_spherical() const;

  std::array<double, 3> to_array() const { return {x, y, z}; }
  static CartesianVector from_array(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }
};

}  // namespace orv
