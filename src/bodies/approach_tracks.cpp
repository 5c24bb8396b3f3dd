/*
 * Builds the ApproachTrack values that close-approach screening compares. Each pairs a stored
 * ephemeris with its radius band and first state. When the satellite's propagator reproduces the
 * stored states, the track also gets a propagate function and an interpolation error estimate.
 * estimate probes the stored states against the propagator, track_of caches that result on the
 * ephemeris, and screening_track chooses which ephemeris backs a grid. get_close_approach uses the
 * propagated search only when both tracks carry propagators.
 */
#include "src/bodies/approach_tracks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/bodies/satellite_reports.h"
#include "src/events/close_approach_search.h"

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// At most this many stored states are compared with the propagator.
constexpr std::size_t kProbes = 8;
// These are the position and velocity tolerances for a stored state to count as reproduced by the
// propagator.
constexpr double kPositionMatch = 1e-6;   // km
constexpr double kVelocityMatch = 1e-9;   // km/s
// This is half the step of the central difference, in seconds, so the full step is 1 s.
constexpr double kHalfDifference = 0.5;   // s
// The error estimate is given twice the largest velocity mismatch plus the floor below.
constexpr double kMismatchFactor = 2.0;
constexpr double kMismatchFloor = 2e-5;   // km/s

// What a track derives from its ephemeris: kept with the ephemeris, valid while the
// ephemeris holds as many states and the satellite propagates through the same key.
struct TrackEstimate {
  // states and key identify the ephemeris and propagator the estimate was made for, and track_of
  // reuses the estimate only while both still match.
  std::size_t states = 0;
  bool keyed = false;                      // derived with a propagator holding a TLE
  std::weak_ptr<const SAALKeyHandle> key;  // that TLE's library key
  bool propagated = false;
  InterpolationError error;
  RadiusBand band{};
  std::optional<CartesianState> first;
};

SharedKeyHandle key_of(const Satellite& satellite) {
  if (!satellite.propagates()) return nullptr;
  return satellite.propagator()->tle()->key_handle;
}

// With no key now, a kept estimate matches only if it had none either. Otherwise the kept key must
// still be alive and share ownership with the current one, which owner_before failing both ways
// shows.
bool same_key(const TrackEstimate& kept, const SharedKeyHandle& now) {
  if (!now) return !kept.keyed;
  return kept.keyed && !kept.key.expired() && !kept.key.owner_before(now) && !now.owner_before(kept.key);
}

// The estimate of a list of stored states for the satellite's propagator.
TrackEstimate estimate(const Satellite& satellite, std::span<const CartesianState> states) {
  TrackEstimate out;
  out.states = states.size();
  if (!states.empty()) out.first = states.front();
  const SharedKeyHandle key = key_of(satellite);
  out.key = key;
  out.keyed = key != nullptr;
  auto as_is = [&]() {
    out.band = radius_band(states);
    return out;
  };
  // A non-propagating satellite, or one with fewer than two states, keeps only the radius band,
  // with propagated false.
  if (!satellite.propagates() || states.size() < 2) return as_is();
  const InertialPropagator& source = *satellite.propagator();
  double mismatch = 0.0;
  const std::size_t n = states.size();
  const std::size_t probes = std::min(n, kProbes);
  for (std::size_t p = 0; p < probes; ++p) {
    // Probes spread evenly from first to last; for 100 states and 8 probes, the indices are 0, 14,
    // 28, 42, 56, 70, 84 and 99.
    const CartesianState& stored = states[p * (n - 1) / (probes - 1)];  // probes >= 2
    const auto now = source.get_cartesian_state_at_epoch(stored.epoch);
    // The comparisons are negated so a NaN distance also counts as a mismatch; any state the
    // propagator fails to reproduce leaves the estimate unpropagated.
    if (!now || !(now->position.distance(stored.position) <= kPositionMatch) ||
        !(now->velocity.distance(stored.velocity) <= kVelocityMatch))
      return as_is();
    const double t = stored.epoch.days_since_1950;
    const double half = kHalfDifference / kSecondsPerDay;
    // The propagator is sampled half a second either side of the stored epoch, in the same time
    // system.
    const auto later = source.get_cartesian_state_at_epoch(Epoch(t + half, stored.epoch.time_system));
    const auto earlier = source.get_cartesian_state_at_epoch(Epoch(t - half, stored.epoch.time_system));
    if (!later || !earlier) return as_is();
    const double dt = 2.0 * kHalfDifference;
    // The central difference over the 1 s step gives a velocity from positions, which is compared
    // with the stored velocity; the largest gap over all probes is kept.
    const CartesianVector rate((later->position.x - earlier->position.x) / dt,
                               (later->position.y - earlier->position.y) / dt,
                               (later->position.z - earlier->position.z) / dt);
    mismatch = std::fmax(mismatch, stored.velocity.distance(rate));
  }
  out.propagated = true;
  // Only when every probe matched does the track get an error estimate, and the radius band is
  // then computed with that error.
  out.error = estimate_interpolation_error(states, kMismatchFactor * mismatch + kMismatchFloor);
  out.band = radius_band(states, out.error);
  return out;
}

// The track of a satellite over an ephemeris, searched inside `window`.
ApproachTrack track_of(const Satellite& satellite, const Ephemeris& ephemeris, const SearchWindow& window) {
  const SharedKeyHandle key = key_of(satellite);
  const std::size_t count = ephemeris.get_number_of_states();
  // The estimate is cached on the ephemeris. The first lambda decides whether a kept estimate
  // still fits (same state count, same key), and the second builds a new one from the states read
  // while the reader is alive.
  const auto kept = ephemeris.derived<TrackEstimate>(
      [&](const TrackEstimate& e) { return e.states == count && same_key(e, key); },
      [&] {
        EphemerisPairReader lock(ephemeris, ephemeris);
        return estimate(satellite, lock.first().states);
      });
  ApproachTrack out{PropagatedTrack{ephemeris, {}, {}, window}, kept->band, kept->first};
  // Without a propagator match, the track has only the ephemeris and its window.
  if (!kept->propagated) return out;
  out.track.error = kept->error;
  // The propagator is copied into a local and captured by value, so the propagate function does
  // not depend on the satellite after return.
  const InertialPropagator source = *satellite.propagator();
  out.track.propagate = [source](const Epoch& epoch) { return source.get_cartesian_state_at_epoch(epoch); };
  return out;
}

}  // namespace

bool apart_at_first_state(const ApproachTrack& a, const ApproachTrack& b, double distance) {
  // Returns true only when both tracks have first states at the identical day count and time
  // system and those states are farther apart than distance; every other case returns false.
  if (!a.first || !b.first) return false;
  if (a.first->epoch.days_since_1950 != b.first->epoch.days_since_1950 ||
      a.first->epoch.time_system != b.first->epoch.time_system)
    return false;
  return a.first->position.distance(b.first->position) > distance;
}

ApproachTrack approach_track(const Satellite& satellite, const Ephemeris& ephemeris) {
  return track_of(satellite, ephemeris, SearchWindow{});
}

Result<GridEpochs> screening_grid(const Epoch& start, const Epoch& end) {
  return grid_epochs(start, end, TimeSpan::from_days(kScreeningStepDays), "Ephemeris");
}

std::optional<ApproachTrack> screening_track(Satellite& satellite, const GridEpochs& grid) {
  // The search window spans the grid's first and last day.
  const SearchWindow window{grid.days.front(), grid.days.back()};
  // A cached ephemeris already on this grid is used first.
  if (auto held = satellite.cache_on_grid(grid, true)) return track_of(satellite, *held, window);
  const auto cover = satellite.cache_covering(window.first, window.last);  // a grid's days ascend
  // A satellite without a propagator can use only a cached ephemeris covering the window; without
  // one there is no track.
  if (!satellite.propagates()) {
    if (!cover) return std::nullopt;
    return track_of(satellite, *cover, window);
  }
  if (cover) {
    // With a covering cache, ephemeris_on_grid receives it to build the grid ephemeris, and a
    // failure means no track.
    auto on_grid = satellite.ephemeris_on_grid(grid, &*cover);
    if (!on_grid) return std::nullopt;
    return track_of(satellite, *on_grid, window);
  }
  // Otherwise a new ephemeris is built on the grid.
  auto built = satellite.get_ephemeris(grid);
  if (!built) return std::nullopt;
  return track_of(satellite, *built, window);
}

Result<std::optional<CloseApproach>> get_close_approach(const ApproachTrack& self, const ApproachTrack& other,
                                                        double distance_threshold) {
  // The propagated search needs propagators on both tracks; otherwise the ephemeris search runs
  // within self's window.
  if (self.propagated() && other.propagated())
    return get_propagated_close_approach(self.track, other.track, distance_threshold);
  return get_close_approach(self.track.ephemeris, other.track.ephemeris, distance_threshold, self.track.window);
}

}  // namespace orv
