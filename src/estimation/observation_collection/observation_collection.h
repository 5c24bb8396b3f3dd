// ObservationCollection: the observations one sensor took at one instant (same observer
// position, same epoch, one direction per object seen), with the mean pointing direction
// and the field of view they span, from which it decides cheaply which satellites could
// have been in view.
#pragma once

#include <string>
#include <vector>

#include "src/elements/cartesian_vector.h"
#include "src/estimation/observation/observation.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

inline constexpr const char* kCollectionLogTarget = "orvantis::estimation::observation_collection";

// Half field of view (deg) below which visibility is never narrowed.
inline constexpr double kMinimumHalfFieldOfView = 1.0;

// Least margin (deg) of the half field of view beyond the true angle of any observation
// of a collection of several: the reach of a one-observation frame, so that an element set
// within a degree of its observation is in view in a frame of any spread, as in a frame of
// one (element sets are routinely a kilometre or more off, tenths of a degree at short
// range).
inline constexpr double kFieldOfViewMargin = kMinimumHalfFieldOfView;

class ObservationCollection {
 public:
  // Checks, observation by observation, that the observer TEME position equals the first
  // one's exactly ("Observer positions do not match") and then that the epoch does
  // ("Observation epochs do not match", no tolerance); an empty list is "No observations
  // provided". The directions are recomputed from each observation's current right
  // ascension and declination; sensor_direction is their component-wise mean (not
  // renormalised). field_of_view is twice the largest, over the observations, of the angle
  // from the raw mean vector (acos(u . m), larger than the true angle within 90 deg of the
  // mean) and the true angle from the normalised mean plus kFieldOfViewMargin; 0 for a
  // single observation. Every observation thus lies inside the visibility cone with a
  // margin of at least kFieldOfViewMargin, however widely the frame spreads.
  static Result<ObservationCollection> create(std::vector<Observation> observations);

  // One collection per (epoch, sensor id, observer position), each in input order: a sensor
  // used at two sites at one instant gives a collection per site. A group that cannot form
  // a collection (an observer position or day count that is not a number) is left out.
  // Collections come in the order their first observation had. n log n in the number of
  // observations, whatever their keys.
  static std::vector<ObservationCollection> get_list(std::vector<Observation> observations);

  // Whether a satellite at this TEME position (at the collection epoch) lies within the
  // field of view: its angle from the mean direction, seen from the sensor, is at most
  // max(field_of_view / 2, 1 deg).
  bool is_position_visible(const CartesianVector& satellite_teme_position) const;

  const std::string& id() const { return id_; }
  const std::vector<Observation>& observations() const { return observations_; }
  const Epoch& epoch() const { return epoch_; }
  const CartesianVector& sensor_position() const { return sensor_position_; }
  const CartesianVector& sensor_direction() const { return sensor_direction_; }
  double field_of_view() const { return field_of_view_; }  // deg

 private:
  ObservationCollection() = default;

  std::string id_;
  std::vector<Observation> observations_;
  Epoch epoch_;
  CartesianVector sensor_position_;
  CartesianVector sensor_direction_;
  double field_of_view_ = 0.0;
};

// Angle (deg) between two directions, the arccosine of their normalised dot product
// clamped to [-1, 1]; 0 when either is the zero vector.
double angle_between_deg(const CartesianVector& a, const CartesianVector& b);

}  // namespace orv
