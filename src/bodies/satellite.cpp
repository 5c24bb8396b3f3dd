#include "src/bodies/satellite.h"

#include "saal/src/satellite.h"
#include "src/bodies/ephemeris_grid.h"
#include "src/elements/ephemeris/epoch_order.h"
#include "src/lib/panic.h"
#include "src/lib/uuid.h"

namespace orv {

Satellite::Satellite() : id(new_uuid_v4()) {}

Satellite::Satellite(TLE tle)
    : id(tle.id),
      name(tle.name),
      norad_id(tle.norad_id),
      keplerian_state_(tle.keplerian_state),
      force_properties_(tle.force_properties),
      propagator_(InertialPropagator(std::move(tle))) {}

Result<TLE> Satellite::new_tle(const KeplerianState& state) const {
  return TLE::create(id, norad_id, name, Classification::Unclassified, "", state, force_properties_);
}

std::optional<TLE> Satellite::to_tle() const {
  if (!keplerian_state_) return std::nullopt;
  auto tle = new_tle(*keplerian_state_);
  if (!tle) throw unwrap_failed("\"" + tle.error() + "\"");
  return std::move(*tle);
}

Status Satellite::set_keplerian_state(const KeplerianState& state) {
  keplerian_state_ = state;
  if (state.keplerian_type == KeplerianType::Osculating) return err(kOsculatingRefused);
  auto tle = new_tle(state);
  if (!tle) return std::move(tle).take_error();
  propagator_ = InertialPropagator(std::move(*tle));
  return {};
}

void Satellite::set_force_properties(const ForceProperties& properties) {
  force_properties_ = properties;
  if (!keplerian_state_ || keplerian_state_->keplerian_type == KeplerianType::Osculating) return;
  auto tle = new_tle(*keplerian_state_);
  if (!tle) throw unwrap_failed("\"" + tle.error() + "\"");
  propagator_ = InertialPropagator(std::move(*tle));
}

Status Satellite::step_to_epoch(const Epoch& epoch) {
  if (!propagator_) return err(kPropagatorNotSet);
  auto stepped = propagator_->step_to_epoch(epoch);
  if (!stepped) return stepped;
  keplerian_state_ = propagator_->tle()->keplerian_state;
  return {};
}

Result<Satellite> Satellite::clone_at_epoch(const Epoch& epoch) const {
  if (!propagator_) return err(kPropagatorNotSet);
  auto moved = propagator_->clone_at_epoch(epoch);
  if (!moved) return std::move(moved).take_error();
  auto mean = propagator_->get_keplerian_state_at_epoch(epoch);
  if (!mean) throw Panic("called `Option::unwrap()` on a `None` value");
  Satellite copy = *this;
  copy.propagator_ = std::move(*moved);
  copy.keplerian_state_ = *mean;
  return copy;
}

Satellite Satellite::with_tle(TLE tle) const {
  Satellite copy = *this;
  copy.keplerian_state_ = tle.keplerian_state;
  copy.force_properties_ = tle.force_properties;
  copy.propagator_ = InertialPropagator(std::move(tle));
  return copy;
}

std::optional<CartesianState> Satellite::get_state_at_epoch(const Epoch& epoch) const {
  if (!propagator_) return std::nullopt;
  return propagator_->get_cartesian_state_at_epoch(epoch);
}

std::optional<Ephemeris> Satellite::cache_covering(double first, double last) const {
  if (!ephemeris_cache_) return std::nullopt;
  const auto range = ephemeris_cache_->get_epoch_range();
  if (!range) return std::nullopt;
  if (!epoch_order::at_or_before(range->first.days_since_1950, first)) return std::nullopt;
  if (!epoch_order::at_or_before(last, range->second.days_since_1950)) return std::nullopt;
  return ephemeris_cache_;
}

std::optional<CartesianState> Satellite::interpolate_state_at_epoch(const Epoch& epoch) const {
  if (auto cache = cache_covering(epoch.days_since_1950, epoch.days_since_1950))
    return cache->get_state_at_epoch(epoch);
  return get_state_at_epoch(epoch);
}

Result<std::optional<Ephemeris>> Satellite::get_ephemeris(const Epoch& start, const Epoch& end,
                                                          const TimeSpan& step) {
  using Out = std::optional<Ephemeris>;
  if (auto checked = check_grid_request(start, end, step, "Ephemeris"); !checked)
    return std::move(checked).take_error();
  if (auto cache = cache_covering(start.days_since_1950, end.days_since_1950)) return Out(std::move(*cache));
  if (!propagator_) return Out();

  const auto first = get_state_at_epoch(start);
  if (!first) return Out();
  auto grid_step = ephemeris_grid_step(start, end, step, "Ephemeris");
  if (!grid_step) return std::move(grid_step).take_error();
  auto created = Ephemeris::create(id, norad_id, *first);
  if (!created) throw unwrap_failed("\"" + created.error() + "\"");
  Ephemeris ephemeris = std::move(*created);

  bool complete = true;
  if (*grid_step)
    for_each_grid_epoch_after_start(start, end, **grid_step, [&](const Epoch& t) {
      const auto state = get_state_at_epoch(t);
      if (!state) {
        complete = false;
        return false;
      }
      if (auto added = ephemeris.add_state(*state); !added) throw unwrap_failed("\"" + added.error() + "\"");
      return true;
    });
  if (!complete) return Out();

  ephemeris_cache_ = ephemeris;
  if (!propagator_->reload()) return Out();
  return Out(std::move(ephemeris));
}

std::optional<RelativeState> Satellite::get_relative_state_at_epoch(const Satellite& origin,
                                                                    const Epoch& epoch) const {
  const auto self_state = get_state_at_epoch(epoch);
  if (!self_state) return std::nullopt;
  const auto origin_state = origin.get_state_at_epoch(epoch);
  if (!origin_state) return std::nullopt;
  const auto rel = saal::satellite::get_relative_array(origin_state->to_array(), self_state->to_array(), 1,
                                                       epoch.days_since_1950);
  return RelativeState{epoch, CartesianVector(rel[2], rel[3], rel[4]), CartesianVector(rel[6], rel[7], rel[8]),
                       origin.id, id};
}

std::optional<double> Satellite::apoapsis() const {
  if (!keplerian_state_) return std::nullopt;
  const auto& k = keplerian_state_->elements;
  return k.semi_major_axis * (k.eccentricity + 1.0);
}

std::optional<double> Satellite::periapsis() const {
  if (!keplerian_state_) return std::nullopt;
  const auto& k = keplerian_state_->elements;
  return (1.0 - k.eccentricity) * k.semi_major_axis;
}

}  // namespace orv
