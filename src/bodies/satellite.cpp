/*
 * Keeps a satellite's optional mean Keplerian state, its force properties, an optional propagator
 * loaded from a TLE built from them, and a cached ephemeris. Every method that replaces or steps
 * the propagator also resets the cache. State queries go straight to the propagator, or through
 * the cache when it covers the epoch. get_ephemeris reuses a cache that lies on the requested
 * grid; otherwise it builds one from the propagator and stores it.
 */
#include "src/bodies/satellite.h"

#include <algorithm>
#include <cmath>

#include "saal/src/satellite.h"
#include "src/elements/ephemeris/interpolation.h"
#include "src/elements/ephemeris/interpolation_error.h"
#include "src/elements/ephemeris/epoch_order.h"
#include "src/lib/panic.h"
#include "src/lib/uuid.h"

namespace orv {

Satellite::Satellite() : id(new_uuid_v4()) {}

// The members are read from tle before it is moved into the propagator, which holds only while
// propagator_ is declared after them.
Satellite::Satellite(TLE tle)
    : id(tle.id),
      name(tle.name),
      norad_id(tle.norad_id),
      keplerian_state_(tle.keplerian_state),
      force_properties_(tle.force_properties),
      propagator_(InertialPropagator(std::move(tle))) {}

Result<TLE> Satellite::new_tle(const KeplerianState& state, const ForceProperties& properties) const {
  return TLE::create(id, norad_id, name, Classification::Unclassified, "", state, properties);
}

Result<std::optional<TLE>> Satellite::to_tle() const {
  // No Keplerian state is a success with no TLE, not an error.
  if (!keplerian_state_) return std::optional<TLE>();
  auto tle = new_tle(*keplerian_state_, force_properties_);
  if (!tle) return std::move(tle).take_error();
  return std::optional<TLE>(std::move(*tle));
}

Status Satellite::set_keplerian_state(const KeplerianState& state) {
  // Stored before the checks, so an osculating state, or one the TLE refuses, is kept while the
  // error is returned; the propagator and cache stay as they were.
  keplerian_state_ = state;
  if (state.keplerian_type == KeplerianType::Osculating) return err(kOsculatingRefused);
  auto tle = new_tle(state, force_properties_);
  if (!tle) return std::move(tle).take_error();
  propagator_ = InertialPropagator(std::move(*tle));
  ephemeris_cache_.reset();
  return {};
}

Status Satellite::set_force_properties(const ForceProperties& properties) {
  // Without a mean state (none, or an osculating one) there is no TLE to rebuild: the properties
  // are only checked and stored, and the propagator and cache stay untouched.
  if (!keplerian_state_ || keplerian_state_->keplerian_type == KeplerianType::Osculating) {
    if (auto st = check_force_properties(properties); !st) return st;
    force_properties_ = properties;
    return {};
  }
  // The new element set (which checks the properties first) is loaded before anything is
  // stored.
  auto tle = new_tle(*keplerian_state_, properties);
  if (!tle) return std::move(tle).take_error();
  // Stored only after the TLE was built, so a refused set leaves the satellite unchanged.
  force_properties_ = properties;
  propagator_ = InertialPropagator(std::move(*tle));
  ephemeris_cache_.reset();
  return {};
}

Status Satellite::step_to_epoch(const Epoch& epoch) {
  if (!propagator_) return err(kPropagatorNotSet);
  auto stepped = propagator_->step_to_epoch(epoch);
  if (!stepped) return stepped;
  // The mean state follows the propagator's TLE after the step, and states cached for the old TLE
  // are dropped.
  keplerian_state_ = propagator_->tle()->keplerian_state;
  ephemeris_cache_.reset();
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
  copy.ephemeris_cache_.reset();
  return copy;
}

Satellite Satellite::with_tle(TLE tle) const {
  Satellite copy = *this;
  copy.keplerian_state_ = tle.keplerian_state;
  copy.force_properties_ = tle.force_properties;
  copy.propagator_ = InertialPropagator(std::move(tle));
  copy.ephemeris_cache_.reset();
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
  // Both ends of the requested range must lie within the cache's first and last epochs, compared
  // with epoch_order's test.
  if (!epoch_order::at_or_before(range->first.days_since_1950, first)) return std::nullopt;
  if (!epoch_order::at_or_before(last, range->second.days_since_1950)) return std::nullopt;
  return ephemeris_cache_;
}

std::optional<CartesianState> Satellite::interpolate_state_at_epoch(const Epoch& epoch) const {
  if (auto cache = cache_covering(epoch.days_since_1950, epoch.days_since_1950))
    return cache->get_state_at_epoch(epoch);
  return get_state_at_epoch(epoch);
}

std::optional<CartesianState> Satellite::exact_state_at_epoch(const Epoch& epoch) const {
  // A satellite that propagates is always asked directly; otherwise the cache is tried first.
  if (propagates()) return get_state_at_epoch(epoch);
  return interpolate_state_at_epoch(epoch);
}

std::optional<Satellite::BoundedState> Satellite::cached_state_with_bound(const Epoch& epoch) const {
  // Intervals longer than 15 minutes (about 0.0104 day) are refused rather than bounded.
  constexpr double kLongestInterval = 15.0 / 1440.0;  // days
  constexpr double kCautiousRho = 0.3;
  constexpr double kCautiousMismatch = 0.02;  // km/s
  constexpr double kEpochMargin = 1e-3;       // km: a request within 1e-10 day of a stored epoch
  if (!ephemeris_cache_) return std::nullopt;
  const double t = epoch.days_since_1950;
  EphemerisPairReader lock(*ephemeris_cache_, *ephemeris_cache_);
  const auto states = lock.first().states;
  // At least two states are needed to form an interval, and t must lie between the first and last
  // stored epochs.
  if (states.size() < 2 || !epoch_order::at_or_before(states.front().epoch.days_since_1950, t) ||
      !epoch_order::at_or_before(t, states.back().epoch.days_since_1950))
    return std::nullopt;
  const std::size_t k = interval_index(states, lock.first().grid, t);
  // Written as !(... <= ...) so that a NaN interval length is refused as well.
  if (!(states[k + 1].epoch.days_since_1950 - states[k].epoch.days_since_1950 <= kLongestInterval))
    return std::nullopt;
  const CartesianState state = hermite_interpolate(states[k], states[k + 1], epoch.time_system, t);
  InterpolationError cautious;
  cautious.rho = kCautiousRho;
  cautious.velocity_mismatch = kCautiousMismatch;
  // The bound comes from fixed cautious values of rho and velocity mismatch for this interval,
  // plus kEpochMargin.
  const double bound = cautious.interval(states[k], states[k + 1]).bound() + kEpochMargin;
  if (!std::isfinite(bound)) return std::nullopt;
  return BoundedState{state, bound};
}

std::optional<Ephemeris> Satellite::cache_on_grid(const GridEpochs& grid, bool exact) const {
  if (!ephemeris_cache_) return std::nullopt;
  std::size_t held = 0, on_grid = 0;
  {
    EphemerisPairReader lock(*ephemeris_cache_, *ephemeris_cache_);
    held = lock.first().states.size();
    on_grid = states_on_grid(lock.first().states, grid, exact);
  }
  // An empty cache, or one with any state off the grid, is not reused.
  if (held == 0 || on_grid != held) return std::nullopt;
  if (held == grid.days.size()) return ephemeris_cache_;
  // A build that stopped where the propagator gave no state.
  if (propagates() && !get_state_at_epoch(grid.at(held))) return ephemeris_cache_;
  return std::nullopt;
}

std::optional<Ephemeris> Satellite::ephemeris_on_grid(const GridEpochs& grid, const Ephemeris* source) const {
  std::optional<EphemerisPairReader> lock;
  std::span<const CartesianState> stored;
  if (source) {
    lock.emplace(*source, *source);
    stored = lock->first().states;
  }
  // The stored state on grid epoch t, or the propagator's. Only a state stored on t itself
  // serves: one a rounding away is the propagator's state at another instant.
  std::size_t from = 0;
  auto state_at = [&](double t) -> std::optional<CartesianState> {
    while (from < stored.size() && stored[from].epoch.days_since_1950 < t) ++from;
    if (from < stored.size() && stored[from].epoch.days_since_1950 == t && stored[from].epoch.time_system == grid.system)
      return stored[from];
    return get_state_at_epoch(Epoch(t, grid.system));
  };
  const auto first = state_at(grid.days.front());
  // No state at the first grid epoch means no ephemeris at all.
  if (!first) return std::nullopt;
  auto created = Ephemeris::create(id, norad_id, *first);
  if (!created) throw unwrap_failed("\"" + created.error() + "\"");
  Ephemeris ephemeris = std::move(*created);
  std::vector<CartesianState> rest;
  rest.reserve(grid.days.size() - 1);
  for (std::size_t k = 1; k < grid.days.size(); ++k) {
    auto state = state_at(grid.days[k]);
    // The ephemeris ends at the first grid epoch without a state, which is the shortened build
    // that cache_on_grid accepts.
    if (!state) break;
    rest.push_back(std::move(*state));
  }
  if (auto added = ephemeris.add_states(rest); !added) throw unwrap_failed("\"" + added.error() + "\"");
  return ephemeris;
}

std::optional<Ephemeris> Satellite::get_ephemeris(const GridEpochs& grid) {
  // The cache is matched within the epoch tolerance here.
  if (auto held = cache_on_grid(grid)) return held;
  if (!propagator_) return std::nullopt;
  auto built = ephemeris_on_grid(grid, nullptr);
  if (!built) return std::nullopt;
  // The cache is stored before reload, so a failing reload yields none while the cache keeps the
  // new ephemeris.
  ephemeris_cache_ = built;
  if (!propagator_->reload()) return std::nullopt;
  return built;
}

Result<std::optional<Ephemeris>> Satellite::get_ephemeris(const Epoch& start, const Epoch& end,
                                                          const TimeSpan& step) {
  auto grid = grid_epochs(start, end, step, "Ephemeris");
  if (!grid) return std::move(grid).take_error();
  return get_ephemeris(*grid);
}

std::optional<RelativeState> Satellite::get_relative_state_at_epoch(const Satellite& origin,
                                                                    const Epoch& epoch) const {
  const auto self_state = get_state_at_epoch(epoch);
  if (!self_state) return std::nullopt;
  const auto origin_state = origin.get_state_at_epoch(epoch);
  if (!origin_state) return std::nullopt;
  const auto rel = saal::satellite::get_relative_array(origin_state->to_array(), self_state->to_array(), 1,
                                                       epoch.days_since_1950);
  // Components 2 to 4 and 6 to 8 of the library's array become the relative position and velocity.
  return RelativeState{epoch, CartesianVector(rel[2], rel[3], rel[4]), CartesianVector(rel[6], rel[7], rel[8]),
                       origin.id, id};
}

std::optional<double> Satellite::apoapsis() const {
  if (!keplerian_state_) return std::nullopt;
  const auto& k = keplerian_state_->elements;
  // Example: a = 7000 and e = 0.01 give 7070, in the semi-major axis's units.
  return k.semi_major_axis * (k.eccentricity + 1.0);
}

std::optional<double> Satellite::periapsis() const {
  if (!keplerian_state_) return std::nullopt;
  const auto& k = keplerian_state_->elements;
  // The same elements give 6930.
  return (1.0 - k.eccentricity) * k.semi_major_axis;
}

}  // namespace orv
