// InertialPropagator: propagation of one TLE through SGP4. Without a TLE it stands for
// osculating elements, whose propagation is not implemented.
#pragma once

#include <optional>

#include "src/elements/tle.h"
#include "src/lib/result.h"

namespace orv {

inline constexpr const char* kOsculatingNotImplemented =
    "Propagation of osculating elements has not been implemented";

class InertialPropagator {
 public:
  InertialPropagator() = default;
  explicit InertialPropagator(TLE tle) : tle_(std::move(tle)) {}

  const std::optional<TLE>& tle() const { return tle_; }

  // No state when SGP4 fails. Without a TLE: a broken invariant (Panic).
  std::optional<CartesianState> get_cartesian_state_at_epoch(const Epoch& epoch) const;
  std::optional<KeplerianState> get_keplerian_state_at_epoch(const Epoch& epoch) const;

  // Moves the element set to the epoch's day count (read as UTC) through re-epoched lines;
  // the held TLE is replaced only on success.
  Status step_to_epoch(const Epoch& epoch);
  // A new propagator holding a new element set of the same identity at the epoch.
  Result<InertialPropagator> clone_at_epoch(const Epoch& epoch) const;
  // Renews the SGP4 state of the key from the element set still held by the store, in one
  // step (the key is never without a state; on failure the old state stays).
  Status reload() const;

  Result<KeplerianState> keplerian_state() const;
  Result<ForceProperties> force_properties() const;

 private:
  const TLE& require_tle() const;
  std::optional<TLE> tle_;
};

}  // namespace orv
