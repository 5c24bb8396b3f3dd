#include "src/elements/ephemeris/ephemeris.h"

#include <fmt/format.h>

#include <cmath>

#include "src/elements/ephemeris/epoch_order.h"

namespace orv {

namespace {

Error non_finite_epoch(const std::string& satellite_id, const Epoch& epoch) {
  return err(fmt::format("Ephemeris {}: cannot store a state whose epoch ({} days since 1950) is not finite",
                         satellite_id, epoch.days_since_1950));
}

// later - earlier in seconds (earlier converted into later's time system), or the text of
// the failed conversion.
Result<double> spacing_seconds(const CartesianState& earlier, const CartesianState& later) {
  auto span = later.epoch.minus(earlier.epoch);
  if (!span) return std::move(span).take_error();
  return span->in_seconds();
}

// The grid after the state at index i of `states` was written (`appended`: inserted after
// every other state), or the text of a spacing that could not be computed.
Result<UniformGrid> updated_grid(UniformGrid grid, const std::vector<CartesianState>& states, std::size_t i,
                                 bool appended) {
  if (!grid.is_uniform) return grid;
  grid.start = states.front().epoch;
  const std::size_t n = states.size();
  if (n == 1) {
    grid.step.reset();
    grid.short_tail = false;
    return grid;
  }
  if (!grid.step) {
    auto d = spacing_seconds(states[0], states[1]);
    if (!d) return std::move(d).take_error();
    if (*d <= 0.0) {
      grid.is_uniform = false;
      return grid;
    }
    grid.step = *d;
  }
  const double step = *grid.step;
  if (!(step > 0.0)) {
    grid.is_uniform = false;
    return grid;
  }
  // A short last spacing that a state appended after it turns into an inner one.
  if (appended && grid.short_tail) grid.is_uniform = false;
  // The spacing from state j to state j + 1 must be the step; the last one (j + 2 = n) may
  // be shorter.
  auto check = [&](std::size_t j, double spacing) {
    const bool last = j + 2 == n;
    if (std::fabs(spacing - step) <= kGridToleranceSeconds) {
      if (last) grid.short_tail = false;
    } else if (last && spacing > 0.0 && spacing < step) {
      grid.short_tail = true;
    } else {
      grid.is_uniform = false;
    }
  };
  // Both neighbouring spacings are computed (a failed left check does not skip the right
  // one), so a spacing that cannot be had refuses the state whatever the other shows.
  if (i > 0) {
    auto left = spacing_seconds(states[i - 1], states[i]);
    if (!left) return std::move(left).take_error();
    check(i - 1, *left);
  }
  if (i + 1 < n) {
    auto right = spacing_seconds(states[i], states[i + 1]);
    if (!right) return std::move(right).take_error();
    check(i, *right);
  }
  return grid;
}

}  // namespace

EphemerisHandle::EphemerisHandle(std::string satellite_id, int norad_id, const CartesianState& first_state)
    : satellite_id_(std::move(satellite_id)), states_{first_state}, norad_id_(norad_id) {
  grid_.start = first_state.epoch;
}

Result<Ephemeris> Ephemeris::create(std::string satellite_id, std::optional<int> norad_id,
                                    const CartesianState& state) {
  if (!std::isfinite(state.epoch.days_since_1950)) return non_finite_epoch(satellite_id, state.epoch);
  CartesianState teme = state.to_frame(ReferenceFrame::TEME);
  return Ephemeris(
      std::make_shared<EphemerisHandle>(std::move(satellite_id), norad_id.value_or(kNoNoradId), teme));
}

namespace {

// Stores `teme` (a TEME state whose day count is finite) in epoch order while both locks
// of the body are held for writing, as add_state describes; the store is unchanged when
// it is refused.
Status insert_locked(std::vector<CartesianState>& states, UniformGrid& grid_of, const std::string& satellite_id,
                     const CartesianState& teme) {
  const double t = teme.epoch.days_since_1950;
  std::size_t i = 0;
  std::optional<CartesianState> replaced;
  if (!states.empty() && epoch_order::strictly_after(t, states.back().epoch.days_since_1950)) {
    i = states.size();  // the usual build: appended after the last state
  } else if (!states.empty()) {
    const std::size_t base = locate_epoch(states, t);
    const double at = states[base].epoch.days_since_1950;
    if (epoch_order::equals(at, t)) {
      i = base;
      replaced = states[i];
      states[i] = teme;
    } else {
      i = t > at ? base + 1 : base;
    }
  }
  if (!replaced) states.insert(states.begin() + static_cast<std::ptrdiff_t>(i), teme);

  auto grid = updated_grid(grid_of, states, i, !replaced && i + 1 == states.size());
  if (!grid) {
    // Refused: put the list back as it was; readers never saw the change.
    if (replaced)
      states[i] = *replaced;
    else
      states.erase(states.begin() + static_cast<std::ptrdiff_t>(i));
    return err(fmt::format("Ephemeris {}: cannot store the state at {} days since 1950: {}", satellite_id, t,
                           grid.error()));
  }
  grid_of = *grid;
  return {};
}

}  // namespace

Status Ephemeris::add_state(const CartesianState& state) {
  EphemerisHandle& b = *body_;
  if (!std::isfinite(state.epoch.days_since_1950)) return non_finite_epoch(b.satellite_id_, state.epoch);
  // The rotation reads nothing of the store, so it runs before the locks are taken.
  const CartesianState teme = state.to_frame(ReferenceFrame::TEME);
  std::unique_lock states_guard(b.states_lock_);
  std::unique_lock grid_guard(b.grid_lock_);
  return insert_locked(b.states_, b.grid_, b.satellite_id_, teme);
}

Status Ephemeris::add_states(std::span<const CartesianState> states) {
  EphemerisHandle& b = *body_;
  for (const CartesianState& s : states)
    if (!std::isfinite(s.epoch.days_since_1950)) return non_finite_epoch(b.satellite_id_, s.epoch);
  std::unique_lock states_guard(b.states_lock_);
  std::unique_lock grid_guard(b.grid_lock_);
  b.states_.reserve(b.states_.size() + states.size());
  for (const CartesianState& s : states) {
    auto added = insert_locked(b.states_, b.grid_, b.satellite_id_, s.to_frame(ReferenceFrame::TEME));
    if (!added) return added;
  }
  return {};
}

std::size_t Ephemeris::get_number_of_states() const {
  std::shared_lock guard(body_->states_lock_);
  return body_->states_.size();
}

bool Ephemeris::covers_epoch(const Epoch& epoch) const {
  std::shared_lock guard(body_->states_lock_);
  const auto& states = body_->states_;
  if (states.empty()) return false;
  const double x = epoch.days_since_1950;
  return epoch_order::at_or_before(states.front().epoch.days_since_1950, x) &&
         epoch_order::at_or_before(x, states.back().epoch.days_since_1950);
}

std::optional<std::pair<Epoch, Epoch>> Ephemeris::get_epoch_range() const {
  std::shared_lock guard(body_->states_lock_);
  const auto& states = body_->states_;
  if (states.empty()) return std::nullopt;
  return std::make_pair(states.front().epoch, states.back().epoch);
}

std::optional<CartesianState> Ephemeris::get_state_at_epoch(const Epoch& epoch) const {
  std::shared_lock states_guard(body_->states_lock_);
  std::shared_lock grid_guard(body_->grid_lock_);
  return interpolate_state_with_grid(body_->states_, epoch.time_system, body_->grid_, epoch.days_since_1950);
}

UniformGrid Ephemeris::get_grid() const {
  std::shared_lock grid_guard(body_->grid_lock_);
  return body_->grid_;
}

namespace {

std::shared_lock<std::shared_mutex> lock_shared_unless(std::shared_mutex& m, bool skip) {
  if (skip) return std::shared_lock<std::shared_mutex>();
  return std::shared_lock<std::shared_mutex>(m);
}

}  // namespace

EphemerisPairReader::EphemerisPairReader(const Ephemeris& first, const Ephemeris& second)
    : first_states_(first.body_->states_lock_),
      second_states_(lock_shared_unless(second.body_->states_lock_, first.same_body(second))),
      first_grid_(first.body_->grid_lock_),
      second_grid_(lock_shared_unless(second.body_->grid_lock_, first.same_body(second))),
      first_view_{first.body_->satellite_id_, first.body_->states_, first.body_->grid_},
      second_view_{second.body_->satellite_id_, second.body_->states_, second.body_->grid_} {}

}  // namespace orv
