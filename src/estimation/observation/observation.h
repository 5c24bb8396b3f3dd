// Observation: one measurement of a satellite's direction (with optional range, range rate
// and angle rates) by one sensor at one instant, with where the sensor stood. A plain value:
// copies are deep and it refers to nothing else.
//
// The measured values are right ascension and declination in the TEME frame of the epoch
// (deg), range (km), range rate (km/s) and the two angle rates (deg/s). The observer's
// geodetic position and local sidereal angle are derived once, at construction, from its
// TEME position; replacing a measured value later does not touch them.
//
// Every value an observation holds is finite: its epoch's day count, the observer's position
// and each measured value present. Construction and the setters refuse anything else by the
// field's name, so a frame never meets a direction or a place that equals nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/bodies/sensor.h"
#include "src/elements/cartesian_state.h"
#include "src/elements/cartesian_vector.h"
#include "src/elements/topocentric_elements.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

// A measurement list and its weights (1 / sigma^2), entry for entry.
struct MeasurementsAndWeights {
  std::vector<double> measurements;
  std::vector<double> weights;
};

class Observation {
 public:
  // Derives the observer's latitude (deg), longitude (deg) and altitude (km) from its TEME
  // position with the FK5 Greenwich angle g of the epoch, and the local sidereal angle
  // g + longitude (rad); a new random id, no observed satellite id. Fails with the
  // Greenwich angle's error text for epochs in UT1 or TT, and first with the text of
  // check_finite when a value is not finite.
  static Result<Observation> create(Sensor sensor, const Epoch& epoch,
                                    TopocentricElements observed_teme_topocentric,
                                    const CartesianVector& observer_teme_position);

  // Observations of a sensor file and a B3 file, one per usable card, in card order; see
  // saal_file_intake.cpp. The libraries' sensor and observation stores are empty again
  // when it returns, whatever the outcome.
  static Result<std::vector<Observation>> from_saal_files(const std::string& sensor_file,
                                                          const std::string& observation_file);

  // The first value that is not finite, in the order epoch, observer_teme_position (x, y,
  // z), right_ascension, declination, range, range_rate, right_ascension_rate,
  // declination_rate, refused by name: "declination must be a finite number, got nan",
  // "epoch must be a finite epoch, got inf days since 1950".
  static Status check_finite(const Epoch& epoch, const TopocentricElements& observed_teme_topocentric,
                             const CartesianVector& observer_teme_position);

  const Sensor& sensor() const { return sensor_; }
  const TopocentricElements& observed_teme_topocentric() const { return observed_; }
  // The measured values may be replaced (the direction follows the two angles); a value that
  // is not finite is refused as by check_finite and the observation is left as it was.
  // Absent removes a range or range rate.
  Status set_right_ascension(double degrees);
  Status set_declination(double degrees);
  Status set_range(std::optional<double> km);
  Status set_range_rate(std::optional<double> km_per_s);
  const std::string& id() const { return id_; }
  void set_id(std::string id) { id_ = std::move(id); }
  const std::optional<std::string>& observed_satellite_id() const { return observed_satellite_id_; }
  void set_observed_satellite_id(std::optional<std::string> id) { observed_satellite_id_ = std::move(id); }
  const Epoch& epoch() const { return epoch_; }
  const CartesianVector& observer_teme_position() const { return observer_teme_position_; }
  double observer_latitude() const { return observer_latitude_; }
  double observer_longitude() const { return observer_longitude_; }
  double observer_altitude() const { return observer_altitude_; }
  double local_sidereal_angle() const { return local_sidereal_angle_; }

  // Measurements and weights 1/sigma^2 from the sensor's noise figures, in this order:
  // right ascension and declination (angular noise, always); range (range noise); range
  // rate (range-rate noise); right-ascension rate and declination rate (angular-rate noise).
  // A measurement enters only when both it and its noise figure are present. A zero
  // figure gives an infinite weight, an infinite one a weight of 0.
  MeasurementsAndWeights get_measurement_and_weight_vector() const;

  // Sensor::check_weight of every noise figure that weighs a measurement this observation
  // carries (those get_measurement_and_weight_vector takes), in the order angular_noise,
  // range_noise, range_rate_noise, angular_rate_noise: the first refusal. A figure without
  // a measurement of its kind weighs nothing and is not looked at.
  Status check_weights() const;

  // The values a satellite at the TEME state `teme_state` (at this epoch) predicts for
  // this observation, entry for entry as get_measurement_and_weight_vector: the
  // topocentric right ascension, declination, range, range rate and angle rates seen from
  // the observer. `out` is replaced on success and untouched on failure (the library's
  // message of the topocentric conversion).
  Status fill_predicted_vector_from_state(const CartesianState& teme_state,
                                          std::vector<double>& out) const;

 private:
  // Which of the optional entries (range, range rate, the two angle rates) take part.
  struct Entries {
    bool range, range_rate, right_ascension_rate, declination_rate;
  };
  Entries entries() const;

  Observation(Sensor sensor, TopocentricElements observed, const Epoch& epoch,
              const CartesianVector& observer_teme_position)
      : sensor_(std::move(sensor)),
        observed_(std::move(observed)),
        epoch_(epoch),
        observer_teme_position_(observer_teme_position) {}

  Sensor sensor_;
  TopocentricElements observed_;
  std::string id_;
  std::optional<std::string> observed_satellite_id_;
  Epoch epoch_;
  CartesianVector observer_teme_position_;
  double observer_latitude_ = 0.0;
  double observer_longitude_ = 0.0;
  double observer_altitude_ = 0.0;
  double local_sidereal_angle_ = 0.0;
};

}  // namespace orv
