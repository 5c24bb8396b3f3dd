// SphericalVector: range / right ascension / declination form of a CartesianVector. Values
// are held as given (no normalisation of the angles, any sign of range).
#pragma once

namespace orv {

struct CartesianVector;

struct SphericalVector {
  double range = 0.0;            // unit of the Cartesian vector it stands for
  double right_ascension = 0.0;  // deg, in the x-y plane from +x towards +y
  double declination = 0.0;      // deg, above the x-y plane towards +z

  // (r cos(dec) cos(ra), r cos(dec) sin(ra), r sin(dec)).
  CartesianVector to_cartesian() const;
};

}  // namespace orv
