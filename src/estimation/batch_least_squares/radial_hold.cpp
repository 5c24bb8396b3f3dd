/*
 * Records at one epoch the a priori orbit's radial unit vector and velocity, then measures another
 * satellite's velocity change along that direction. The constructor is private, so at() must
 * succeed before change() can be used.
 */
#include "src/estimation/batch_least_squares/radial_hold.h"

#include <fmt/format.h>

#include <cmath>

#include "saal/src/lib.h"
#include "src/estimation/batch_least_squares/bls_lock.h"

namespace orv::bls {

Result<RadialHold> RadialHold::at(const Satellite& prior, const Epoch& t) {
  const auto state = prior.get_state_at_epoch(t);
  if (!state) return err("Failed to get a priori state at maneuver epoch");
  const CartesianVector& r = state->position;
  const double size = r.magnitude();
  // A zero or non-finite radius cannot be normalised, so it is refused with the same text as a
  // failed propagation.
  if (!(size > 0.0) || !std::isfinite(size)) return err("Failed to get a priori state at maneuver epoch");
  return RadialHold(t, CartesianVector(r.x / size, r.y / size, r.z / size), state->velocity);
}

Result<double> RadialHold::change(const Satellite& satellite) const {
  const auto state = satellite.get_state_at_epoch(epoch_);
  if (!state) {
    const std::string why = with_saal_bls_lock([] { return saal::get_last_error_message(); });
    return err(fmt::format("Error propagating satellite {} to the maneuver epoch: {}", satellite.id, why));
  }
  const CartesianVector& v = state->velocity;
  // This is the dot product of the velocity difference with the unit radius, in km/s. A change of
  // (1e-5, 0, 0) with radial (1, 0, 0) gives 1e-5.
  return (v.x - prior_velocity_.x) * radial_.x + (v.y - prior_velocity_.y) * radial_.y +
         (v.z - prior_velocity_.z) * radial_.z;
}

}  // namespace orv::bls
