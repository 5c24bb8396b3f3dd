#include "src/propagation/inertial_propagator.h"

#include "saal/src/sgp4.h"
#include "src/lib/panic.h"

namespace orv {

const TLE& InertialPropagator::require_tle() const {
  if (!tle_) throw Panic(kOsculatingNotImplemented);
  return *tle_;
}

std::optional<CartesianState> InertialPropagator::get_cartesian_state_at_epoch(const Epoch& epoch) const {
  auto s = require_tle().get_cartesian_state_at_epoch(epoch);
  if (!s) return std::nullopt;
  return *s;
}

std::optional<KeplerianState> InertialPropagator::get_keplerian_state_at_epoch(const Epoch& epoch) const {
  auto s = require_tle().get_mean_state_at_epoch(epoch);
  if (!s) return std::nullopt;
  return *s;
}

Status InertialPropagator::step_to_epoch(const Epoch& epoch) {
  if (!tle_) return err(kOsculatingNotImplemented);
  auto lines = saal::sgp4::reepoch_tle(tle_->key(), epoch.days_since_1950);
  if (!lines) return std::move(lines).take_error();
  auto moved = TLE::from_two_lines(lines->first, lines->second);
  if (!moved) return std::move(moved).take_error();
  tle_ = std::move(*moved);
  return {};
}

Result<InertialPropagator> InertialPropagator::clone_at_epoch(const Epoch& epoch) const {
  if (!tle_) return err(kOsculatingNotImplemented);
  auto state = tle_->get_mean_state_at_epoch(epoch);
  if (!state) return std::move(state).take_error();
  auto tle = TLE::create(tle_->id, tle_->norad_id, tle_->name, tle_->classification, tle_->designator, *state,
                         tle_->force_properties);
  if (!tle) return std::move(tle).take_error();
  return InertialPropagator(std::move(*tle));
}

// Initialising a key that SGP4 already holds replaces its state in one atomic step, so the
// key is never without a state: every clone of the TLE shares it, and a propagation on
// another thread must find either the old state or the new one. A failed initialisation
// leaves the old state in place.
Status InertialPropagator::reload() const {
  if (!tle_) return err("No TLE data to reload");
  return saal::sgp4::load(tle_->key());
}

Result<KeplerianState> InertialPropagator::keplerian_state() const {
  if (!tle_) return err(kOsculatingNotImplemented);
  return tle_->keplerian_state;
}

Result<ForceProperties> InertialPropagator::force_properties() const {
  if (!tle_) return err(kOsculatingNotImplemented);
  return tle_->force_properties;
}

}  // namespace orv
