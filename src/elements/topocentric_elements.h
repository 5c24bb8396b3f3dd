// TopocentricElements: the direction from an observer to a target as right ascension and
// declination in the TEME frame of its epoch (deg), with optional range (km), range rate
// (km/s) and angle rates (deg/s), and the unit line-of-sight vector of the two angles.
#pragma once

#include <optional>

#include "src/elements/cartesian_vector.h"
#include "src/time/epoch.h"

namespace orv {

class TopocentricElements {
 public:
  // Right ascension and declination (deg); range and rates absent.
  TopocentricElements(double right_ascension, double declination);
  TopocentricElements() : TopocentricElements(0.0, 0.0) {}

  // A J2000 (FK5 mean equator and equinox) direction rotated into TEME of the epoch's day
  // count as stored (its time system is not consulted); range and rates absent.
  static TopocentricElements from_j2000(const Epoch& epoch, double right_ascension, double declination);
  // Angles (deg) held with a direction computed elsewhere: the mean-of-J2000 angles of a
  // line of sight whose direction stays the TEME unit vector. Setting an angle afterwards
  // recomputes the direction from both angles.
  static TopocentricElements with_direction(double right_ascension, double declination,
                                            const CartesianVector& direction);

  double right_ascension() const { return right_ascension_; }
  double declination() const { return declination_; }
  // Setting either angle recomputes the direction from both.
  void set_right_ascension(double degrees);
  void set_declination(double degrees);

  // (cos dec cos ra, cos dec sin ra, sin dec), never set directly.
  const CartesianVector& observed_direction() const { return observed_direction_; }

  std::optional<double> range;                 // km
  std::optional<double> range_rate;            // km/s
  std::optional<double> right_ascension_rate;  // deg/s
  std::optional<double> declination_rate;      // deg/s

 private:
  void update_direction();

  double right_ascension_;
  double declination_;
  CartesianVector observed_direction_;
};

// Unit vector (cos dec cos ra, cos dec sin ra, sin dec) of two angles in degrees.
CartesianVector unit_direction(double right_ascension, double declination);

}  // namespace orv
