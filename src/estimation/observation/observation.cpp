/*
 * Builds and queries single sensor observations. create checks every value for finiteness, then
 * fixes the observer's geodetic position and local sidereal angle from the FK5 Greenwich angle;
 * later setters validate before writing and never touch that geometry. entries() decides which
 * optional measurements take part. The measurement-and-weight vector, the weight check and the
 * predicted vector all consult it, so the three line up index for index for use by a least-squares
 * fit.
 */
#include "src/estimation/observation/observation.h"

#include <fmt/format.h>

#include <cmath>

#include "saal/src/astro.h"
#include "src/lib/uuid.h"

namespace orv {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Positions in the topocentric array of saal::astro::teme_to_topo.
constexpr std::size_t kTopoRa = 0, kTopoDec = 1, kTopoRange = 4, kTopoRaRate = 5,
                      kTopoDecRate = 6, kTopoRangeRate = 9;

// Inverse variance: a sigma of 0.002 deg gives 1 / 4e-6 = 250000, and a sigma of 0 divides to
// infinity instead of failing.
double weight(double sigma) { return 1.0 / (sigma * sigma); }

Status finite_number(const char* name, double value) {
  if (std::isfinite(value)) return {};
  return err(fmt::format("{} must be a finite number, got {}", name, value));
}

// An absent optional passes unchecked; only a present value must be finite.
Status finite_number(const char* name, const std::optional<double>& value) {
  return value ? finite_number(name, *value) : Status{};
}

}  // namespace

Status Observation::check_finite(const Epoch& epoch, const TopocentricElements& m, const CartesianVector& p) {
  if (!std::isfinite(epoch.days_since_1950))
    return err(fmt::format("epoch must be a finite epoch, got {} days since 1950", epoch.days_since_1950));
  // The statuses are listed in the documented order, so the loop returns the failure for the
  // earliest field that is not finite even though every entry is built before the loop runs.
  for (const Status& s : {finite_number("observer_teme_position.x", p.x), finite_number("observer_teme_position.y", p.y),
                          finite_number("observer_teme_position.z", p.z),
                          finite_number("right_ascension", m.right_ascension()),
                          finite_number("declination", m.declination()), finite_number("range", m.range),
                          finite_number("range_rate", m.range_rate),
                          finite_number("right_ascension_rate", m.right_ascension_rate),
                          finite_number("declination_rate", m.declination_rate)}) {
    if (!s) return s;
  }
  return {};
}

Status Observation::set_right_ascension(double degrees) {
  Status s = finite_number("right_ascension", degrees);
  // The value is written only after the check passes, so a refused value leaves the observation as
  // it was.
  if (s) observed_.set_right_ascension(degrees);
  return s;
}

Status Observation::set_declination(double degrees) {
  Status s = finite_number("declination", degrees);
  if (s) observed_.set_declination(degrees);
  return s;
}

Status Observation::set_range(std::optional<double> km) {
  Status s = finite_number("range", km);
  if (s) observed_.range = km;
  return s;
}

Status Observation::set_range_rate(std::optional<double> km_per_s) {
  Status s = finite_number("range_rate", km_per_s);
  if (s) observed_.range_rate = km_per_s;
  return s;
}

Result<Observation> Observation::create(Sensor sensor, const Epoch& epoch,
                                        TopocentricElements observed_teme_topocentric,
                                        const CartesianVector& observer_teme_position) {
  // Finiteness is checked before the Greenwich angle is requested, so a non-finite field reports
  // its own name rather than a time-system error.
  if (Status s = check_finite(epoch, observed_teme_topocentric, observer_teme_position); !s) return std::move(s).take_error();
  auto g = epoch.to_fk5_greenwich_angle();
  if (!g) return std::move(g).take_error();
  const auto lla = saal::astro::gst_teme_to_lla(*g, observer_teme_position.to_array());

  Observation o(std::move(sensor), std::move(observed_teme_topocentric), epoch, observer_teme_position);
  o.observer_latitude_ = lla[0];
  o.observer_longitude_ = lla[1];
  o.observer_altitude_ = lla[2];
  // Longitude is in degrees and g is in radians, so the longitude is converted first: g = 1.0 rad
  // with longitude 90 deg gives about 2.5708 rad. The sum is not wrapped into any range.
  o.local_sidereal_angle_ = *g + lla[1] * kDegToRad;
  o.id_ = new_uuid_v4();
  return o;
}

Observation::Entries Observation::entries() const {
  const Sensor& s = sensor_;
  const TopocentricElements& m = observed_;
  // A measurement counts only when its value and its noise figure are both present; a range
  // without a range noise is silently left out of every vector.
  return Entries{
      m.range.has_value() && s.range_noise.has_value(),
      m.range_rate.has_value() && s.range_rate_noise.has_value(),
      m.right_ascension_rate.has_value() && s.angular_rate_noise.has_value(),
      m.declination_rate.has_value() && s.angular_rate_noise.has_value(),
  };
}

MeasurementsAndWeights Observation::get_measurement_and_weight_vector() const {
  const Entries e = entries();
  MeasurementsAndWeights out;
  auto add = [&out](double value, double sigma) {
    out.measurements.push_back(value);
    out.weights.push_back(weight(sigma));
  };
  add(observed_.right_ascension(), sensor_.angular_noise);
  add(observed_.declination(), sensor_.angular_noise);
  // entries() has already confirmed that both optionals are present before each of these
  // dereferences.
  if (e.range) add(*observed_.range, *sensor_.range_noise);
  if (e.range_rate) add(*observed_.range_rate, *sensor_.range_rate_noise);
  if (e.right_ascension_rate) add(*observed_.right_ascension_rate, *sensor_.angular_rate_noise);
  if (e.declination_rate) add(*observed_.declination_rate, *sensor_.angular_rate_noise);
  return out;
}

Status Observation::check_weights() const {
  const Entries e = entries();
  if (auto st = sensor_.check_weight("angular_noise", sensor_.angular_noise); !st) return st;
  if (e.range)
    if (auto st = sensor_.check_weight("range_noise", *sensor_.range_noise); !st) return st;
  if (e.range_rate)
    if (auto st = sensor_.check_weight("range_rate_noise", *sensor_.range_rate_noise); !st) return st;
  // One angular-rate figure weighs both angle rates, so it is checked once if either rate takes
  // part.
  if (e.right_ascension_rate || e.declination_rate)
    if (auto st = sensor_.check_weight("angular_rate_noise", *sensor_.angular_rate_noise); !st) return st;
  return {};
}

Status Observation::fill_predicted_vector_from_state(const CartesianState& teme_state,
                                                     std::vector<double>& out) const {
  const saal::astro::State state{teme_state.position.x, teme_state.position.y,
                                 teme_state.position.z, teme_state.velocity.x,
                                 teme_state.velocity.y, teme_state.velocity.z};
  // Reuses the sidereal angle and latitude fixed at construction; nothing here recomputes them
  // from the epoch.
  auto topo = saal::astro::teme_to_topo(local_sidereal_angle_, observer_latitude_,
                                        observer_teme_position_.to_array(), state);
  if (!topo) return std::move(topo).take_error();
  const Entries e = entries();
  // Cleared only after the conversion has succeeded, so a failure leaves out untouched; the push
  // order below matches get_measurement_and_weight_vector exactly.
  out.clear();
  out.push_back((*topo)[kTopoRa]);
  out.push_back((*topo)[kTopoDec]);
  if (e.range) out.push_back((*topo)[kTopoRange]);
  if (e.range_rate) out.push_back((*topo)[kTopoRangeRate]);
  if (e.right_ascension_rate) out.push_back((*topo)[kTopoRaRate]);
  if (e.declination_rate) out.push_back((*topo)[kTopoDecRate]);
  return {};
}

}  // namespace orv
