// Ephemeris: a shared handle to one satellite's (or ground sensor's) trajectory, held as
// TEME CartesianStates in strictly increasing epoch order (no two within 1e-10 day), with a
// state lookup at any epoch: the stored state on a requested epoch, cubic Hermite
// interpolation between neighbours, the first or last state outside the covered span.
//
// Copies of an Ephemeris share one body. The body guards its states and its grid
// bookkeeping with two reader-writer locks, always taken states first, grid second; an
// operation on two ephemerides takes both states locks before either grid lock
// (EphemerisPairReader below). Lookups, counts, cover tests and searches take only shared
// locks and may run on many threads at once; add_state excludes them on the same body.
// Nothing fails while a lock is held for writing: a state that cannot be stored is
// refused, with an error text, before the store changes.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/interpolation.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

// NORAD number of an ephemeris created without one.
inline constexpr int kNoNoradId = 99999;

// The shared body. Fields are read through Ephemeris and EphemerisPairReader only.
class EphemerisHandle {
 public:
  EphemerisHandle(std::string satellite_id, int norad_id, const CartesianState& first_state);

 private:
  friend class Ephemeris;
  friend class EphemerisPairReader;

  const std::string satellite_id_;
  mutable std::shared_mutex states_lock_;
  std::vector<CartesianState> states_;
  mutable std::shared_mutex grid_lock_;
  UniformGrid grid_;
  const int norad_id_;
  // Data its users derive from the states once (Ephemeris::derived), under its own lock.
  mutable std::mutex derived_lock_;
  std::shared_ptr<const void> derived_;
};

class Ephemeris {
 public:
  // A new ephemeris holding `state` converted to TEME; norad_id defaults to 99999.
  // Refuses a state whose day count is not finite (it could not be ordered).
  static Result<Ephemeris> create(std::string satellite_id, std::optional<int> norad_id,
                                  const CartesianState& state);

  // Stores `state` (converted to TEME) in epoch order; a stored state within 1e-10 day of
  // it is replaced (the count does not change). The first two stored states fix the grid
  // step; every later insertion is checked against it (within 8.64e-6 s on both sides) and
  // a failed check makes the grid non-uniform for good. The last spacing alone may be
  // shorter than the step (a short tail); a state appended after a short tail ends the
  // uniform grid.
  // Refused, the store unchanged: a day count that is not finite; a state whose spacing to
  // a neighbour cannot be computed because their time systems do not convert (the epoch
  // difference's error text).
  Status add_state(const CartesianState& state);
  // add_state of each state in turn under one taking of the locks (a build); the first
  // refusal ends it, the states before it stored. Refused at once, nothing stored: a day
  // count that is not finite.
  Status add_states(std::span<const CartesianState> states);

  std::size_t get_number_of_states() const;
  // True when the day count lies within [first, last] stored epoch (1e-10 day tolerance
  // at both ends); the time system is not consulted. False when empty.
  bool covers_epoch(const Epoch& epoch) const;
  // (first stored epoch, last stored epoch), or none when empty.
  std::optional<std::pair<Epoch, Epoch>> get_epoch_range() const;
  // The state at the epoch (see interpolate_state_with_grid), in the epoch's time system
  // where interpolated; none when empty.
  std::optional<CartesianState> get_state_at_epoch(const Epoch& epoch) const;

  // A copy of the grid bookkeeping (for diagnostics and tests).
  UniformGrid get_grid() const;

  const std::string& satellite_id() const { return body_->satellite_id_; }
  int norad_id() const { return body_->norad_id_; }

  // True when both handles share one body.
  bool same_body(const Ephemeris& other) const { return body_ == other.body_; }

  // Data derived from the stored states, made once per body and shared by every holder:
  // the value kept with the body when valid(kept) holds, else make(), which is then kept in
  // its place. Holders of one body must derive one type T. make() runs under the body's
  // derived-data lock (not its states or grid locks, which it may take to read the states;
  // add_state never takes the derived-data lock, so the two cannot wait on each other).
  template <class T, class Valid, class Make>
  std::shared_ptr<const T> derived(Valid&& valid, Make&& make) const {
    std::lock_guard<std::mutex> guard(body_->derived_lock_);
    if (body_->derived_) {
      auto kept = std::static_pointer_cast<const T>(body_->derived_);
      if (valid(*kept)) return kept;
    }
    std::shared_ptr<const T> made = std::make_shared<const T>(make());
    body_->derived_ = made;
    return made;
  }

 private:
  friend class EphemerisPairReader;
  explicit Ephemeris(std::shared_ptr<EphemerisHandle> body) : body_(std::move(body)) {}
  std::shared_ptr<EphemerisHandle> body_;
};

// Read access to one ephemeris's states and grid while they are locked for reading.
struct EphemerisView {
  const std::string& satellite_id;
  std::span<const CartesianState> states;
  const UniformGrid& grid;

  // interpolate_state_with_grid on the locked data.
  std::optional<CartesianState> state_at(double days, TimeSystem system) const {
    return interpolate_state_with_grid(states, system, grid, days);
  }
};

// Shared locks on two ephemerides for the length of a search, taken in the order
// first.states, second.states, first.grid, second.grid and released in reverse. Both
// handles may share one body: its locks are then taken once (a shared lock is never taken
// twice by one thread, so a waiting writer cannot block the search against itself).
class EphemerisPairReader {
 public:
  EphemerisPairReader(const Ephemeris& first, const Ephemeris& second);
  EphemerisPairReader(const EphemerisPairReader&) = delete;
  EphemerisPairReader& operator=(const EphemerisPairReader&) = delete;

  const EphemerisView& first() const { return first_view_; }
  const EphemerisView& second() const { return second_view_; }

 private:
  // Members are destroyed in reverse order: second grid, first grid, second states,
  // first states.
  std::shared_lock<std::shared_mutex> first_states_;
  std::shared_lock<std::shared_mutex> second_states_;
  std::shared_lock<std::shared_mutex> first_grid_;
  std::shared_lock<std::shared_mutex> second_grid_;
  EphemerisView first_view_;
  EphemerisView second_view_;
};

}  // namespace orv
