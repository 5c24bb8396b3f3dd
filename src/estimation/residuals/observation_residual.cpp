/*
 * Builds the residual of an angles-only observation against a satellite state.
 * pseudo_observed_state puts a point on the line of sight at the satellite's own range from the
 * observer. get_residual_from_state passes both states as six-element arrays to the libraries'
 * relative-state call. get_residual first propagates the satellite to the observation epoch.
 */
#include "src/estimation/residuals/observation_residual.h"

#include <cmath>
#include <limits>

#include "saal/src/satellite.h"

namespace orv {

namespace {

constexpr int kRelativeStateFlag = 1;

bool finite(const std::array<double, 6>& s) {
  for (double x : s)
    if (!std::isfinite(x)) return false;
  return true;
}

// Every field is NaN, so a failed comparison can never look like a zero residual.
ObservationResidual all_nan() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return ObservationResidual{nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
}

}  // namespace

CartesianState pseudo_observed_state(const Observation& observation, const CartesianState& teme_state) {
  const CartesianVector& o = observation.observer_teme_position();
  const CartesianVector& u = observation.observed_teme_topocentric().observed_direction();
  // The range comes from the satellite itself. With the observer at the origin, the satellite at
  // (7000,0,0) and u=(0,1,0), the point is (0,7000,0), so only the direction error remains.
  const double rho = teme_state.position.distance(o);
  const CartesianVector position(o.x + rho * u.x, o.y + rho * u.y, o.z + rho * u.z);
  return CartesianState(teme_state.epoch, position, teme_state.velocity, ReferenceFrame::TEME);
}

ObservationResidual get_residual_from_state(const Observation& observation, const CartesianState& teme_state) {
  const std::array<double, 6> primary = teme_state.to_array();
  const std::array<double, 6> secondary = pseudo_observed_state(observation, teme_state).to_array();
  // The libraries answer a non-finite input with an all-zero array, which would read as a
  // perfect match.
  if (!finite(primary) || !finite(secondary)) return all_nan();
  const auto a = saal::satellite::get_relative_array(primary, secondary, kRelativeStateFlag,
                                                     observation.epoch().days_since_1950);
  return ObservationResidual{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]};
}

std::optional<ObservationResidual> get_residual(const Observation& observation, const Satellite& satellite) {
  const auto state = satellite.get_state_at_epoch(observation.epoch());
  if (!state) return std::nullopt;
  return get_residual_from_state(observation, *state);
}

}  // namespace orv
