// Satellite: the system's orbiting object. An identity, optional Keplerian elements, force
// properties, an optional propagator that turns epochs into TEME states, and a cached
// ephemeris that the reports reuse.
//
// A value type: a copy copies the identity, the elements and the force properties, clones
// the propagator's TLE (sharing its library key, loading nothing) and takes one more share
// of the same cached ephemeris (the states are not copied).
//
// The propagator has three states: absent (no orbit source: no state), present without a
// TLE (osculating elements, not propagatable: a broken invariant wherever a state is
// needed) and present with a TLE (SGP4 through the TLE's key, states stamped with the
// requested epoch).
//
// The cache saves work and never changes an answer: it holds states of the current
// propagator only. Every operation that replaces the propagator (set_keplerian_state,
// set_force_properties, step_to_epoch, and the copies clone_at_epoch and with_tle) releases
// that satellite's share of the cache; clones sharing it keep theirs. Changing the id, the
// name or the NORAD number leaves it as it is.
#pragma once

#include <optional>
#include <string>

#include "src/bodies/grid_epochs.h"
#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/keplerian_state.h"
#include "src/elements/relative_state.h"
#include "src/elements/tle.h"
#include "src/lib/result.h"
#include "src/propagation/force_properties.h"
#include "src/propagation/inertial_propagator.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

inline constexpr const char* kPropagatorNotSet = "Inertial propagator is not set";
inline constexpr const char* kOsculatingRefused = "Cannot set osculating elements directly; use TLE instead";

class Satellite {
 public:
  // A fresh version-4 UUID, no name, NORAD number 99999, no elements, default force
  // properties, no propagator and no cached ephemeris.
  Satellite();
  // Identity, force properties and elements of the TLE, with the TLE as propagator.
  explicit Satellite(TLE tle);

  std::string id;
  std::optional<std::string> name;
  int norad_id = 99999;

  const std::optional<KeplerianState>& keplerian_state() const { return keplerian_state_; }
  const ForceProperties& force_properties() const { return force_properties_; }
  const std::optional<InertialPropagator>& propagator() const { return propagator_; }
  const std::optional<Ephemeris>& ephemeris_cache() const { return ephemeris_cache_; }

  // A new TLE loaded from the satellite's identity (classification Unclassified, empty
  // designator), elements and force properties, independent of the own propagator. None
  // without elements; the error text of TLE::create when the element set is refused (the
  // elements stored by a refused set_keplerian_state, or force properties that those
  // elements cannot load).
  Result<std::optional<TLE>> to_tle() const;

  // Stores the state first, whatever follows. Osculating elements are refused
  // (kOsculatingRefused) with the propagator unchanged; otherwise the propagator is
  // replaced by a newly loaded TLE (and the cache released), or stays as it was when the
  // libraries refuse it (their error text).
  Status set_keplerian_state(const KeplerianState& state);
  // Checks the properties before anything is stored (check_force_properties); with
  // non-osculating elements present, also loads the element set of the elements and the
  // new properties (TLE::create). On a refusal its text is returned and the satellite keeps
  // its properties, propagator and cache. Otherwise the properties are stored and, with
  // such elements, the propagator is replaced by the new element set and the cache
  // released.
  Status set_force_properties(const ForceProperties& properties);
  // Re-epochs the propagator's TLE, takes its elements and releases the cache; the identity
  // and the force properties are not touched. On failure nothing changes.
  Status step_to_epoch(const Epoch& epoch);
  // A copy (no cache) with a propagator re-epoched at `epoch` and the source's mean
  // elements there.
  Result<Satellite> clone_at_epoch(const Epoch& epoch) const;
  // A copy (identity kept, no cache) whose propagator holds `tle` and whose elements and
  // force properties are the TLE's: the satellite of a changed element set.
  Satellite with_tle(TLE tle) const;

  // The propagator state (TEME) at the epoch as given: none without a propagator or when
  // SGP4 fails; Panic for a propagator without a TLE.
  std::optional<CartesianState> get_state_at_epoch(const Epoch& epoch) const;
  // The cached ephemeris's state when the cache covers the epoch's day count (1e-10 day at
  // both ends, time systems not consulted), else the propagator state.
  std::optional<CartesianState> interpolate_state_at_epoch(const Epoch& epoch) const;
  // The state that residuals and associations take: the propagator state when the
  // satellite propagates through a TLE, else interpolate_state_at_epoch.
  std::optional<CartesianState> exact_state_at_epoch(const Epoch& epoch) const;
  // True when the propagator holds a TLE.
  bool propagates() const { return propagator_ && propagator_->tle(); }

  // The cached ephemeris's state at the epoch with a bound (km) of its distance from the
  // propagated position: for choosing where the propagator is worth asking, never as an
  // answer. The bound is the interval's interpolation error estimate
  // (interpolation_error.h) with its most cautious residual (rho 0.3, a velocity mismatch
  // of 20 m/s). None without a cache covering the epoch, or where the cache's interval is
  // longer than 15 minutes (the estimate has not been checked beyond).
  struct BoundedState {
    CartesianState state;
    double bound;  // km
  };
  std::optional<BoundedState> cached_state_with_bound(const Epoch& epoch) const;

  // The ephemeris of the grid of ephemeris_grid.h over [start, end] with `step` (an end
  // before start gives the single state at start): the cached one when it holds exactly
  // the states of that grid, else a new one, which then replaces the cache. After a build
  // the propagator's SGP4 state is reloaded. Where SGP4 stops giving states part of the
  // way (a decay), the ephemeris ends at the last grid epoch before the first that fails.
  //   none:  no propagator, or no state at start (the cache unchanged), or a reload failure
  //          (the new ephemeris is cached all the same);
  //   error: a grid that cannot be built (an epoch that is not finite, a step that is not
  //          positive, an empty span, too many epochs; see ephemeris_grid.h).
  // Panic: a propagator without a TLE; start and end whose difference cannot be formed.
  Result<std::optional<Ephemeris>> get_ephemeris(const Epoch& start, const Epoch& end, const TimeSpan& step);
  // The same for a grid already laid out (grid_epochs.h).
  std::optional<Ephemeris> get_ephemeris(const GridEpochs& grid);

  // The cached ephemeris when it holds exactly the states of `grid` (its epochs within the
  // epoch tolerance of the grid's, or equal to them when `exact`), or those of its first
  // epochs up to the first at which the propagator gives no state (a decay); else none.
  std::optional<Ephemeris> cache_on_grid(const GridEpochs& grid, bool exact = false) const;
  // The cached ephemeris when it covers [first, last] (raw day counts, 1e-10 day tolerance).
  std::optional<Ephemeris> cache_covering(double first, double last) const;
  // A new ephemeris on `grid` (nothing cached, no reload): the states of `source` where it
  // stores one on a grid epoch (the same day count, exactly, and time system), the
  // propagator's elsewhere, up to the first grid epoch without a state; none without a state
  // at the first. Panic: a propagator without a TLE.
  std::optional<Ephemeris> ephemeris_on_grid(const GridEpochs& grid, const Ephemeris* source) const;

  // This satellite's state relative to `origin` (radial, in-track, cross-track position,
  // km, and their rates, km/s) at the epoch; none when either has no state.
  std::optional<RelativeState> get_relative_state_at_epoch(const Satellite& origin, const Epoch& epoch) const;

  // (e + 1) a and (1 - e) a of the elements (km from the Earth's centre); none without.
  std::optional<double> apoapsis() const;
  std::optional<double> periapsis() const;

 private:
  Result<TLE> new_tle(const KeplerianState& state, const ForceProperties& properties) const;

  std::optional<KeplerianState> keplerian_state_;
  ForceProperties force_properties_;
  std::optional<InertialPropagator> propagator_;
  std::optional<Ephemeris> ephemeris_cache_;
};

}  // namespace orv
