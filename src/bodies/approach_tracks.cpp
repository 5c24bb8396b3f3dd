#include "src/bodies/approach_tracks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/events/close_approach_search.h"

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr std::size_t kProbes = 8;
constexpr double kPositionMatch = 1e-6;   // km
constexpr double kVelocityMatch = 1e-9;   // km/s
constexpr double kHalfDifference = 0.5;   // s
constexpr double kMismatchFactor = 2.0;
constexpr double kMismatchFloor = 2e-5;   // km/s

}  // namespace

ApproachTrack approach_track(const Satellite& satellite, const Ephemeris& ephemeris) {
  ApproachTrack out{PropagatedTrack{ephemeris, {}, {}}, RadiusBand{}};
  std::vector<CartesianState> states;
  {
    EphemerisPairReader lock(ephemeris, ephemeris);
    states.assign(lock.first().states.begin(), lock.first().states.end());
  }
  // Without a propagated track: the band of the interpolated states.
  auto as_is = [&]() {
    out.band = radius_band(states);
    return out;
  };
  const auto& propagator = satellite.propagator();
  if (!propagator || !propagator->tle() || states.size() < 2) return as_is();

  const InertialPropagator source = *propagator;
  auto propagate = [source](const Epoch& epoch) { return source.get_cartesian_state_at_epoch(epoch); };
  double mismatch = 0.0;
  const std::size_t n = states.size();
  const std::size_t probes = std::min(n, kProbes);
  for (std::size_t p = 0; p < probes; ++p) {
    const CartesianState& stored = states[p * (n - 1) / (probes - 1)];  // probes >= 2
    const auto now = propagate(stored.epoch);
    if (!now || !(now->position.distance(stored.position) <= kPositionMatch) ||
        !(now->velocity.distance(stored.velocity) <= kVelocityMatch))
      return as_is();
    const double t = stored.epoch.days_since_1950;
    const double half = kHalfDifference / kSecondsPerDay;
    const auto later = propagate(Epoch(t + half, stored.epoch.time_system));
    const auto earlier = propagate(Epoch(t - half, stored.epoch.time_system));
    if (!later || !earlier) return as_is();
    const double dt = 2.0 * kHalfDifference;
    const CartesianVector rate((later->position.x - earlier->position.x) / dt,
                               (later->position.y - earlier->position.y) / dt,
                               (later->position.z - earlier->position.z) / dt);
    mismatch = std::fmax(mismatch, stored.velocity.distance(rate));
  }
  out.track.error = estimate_interpolation_error(states, kMismatchFactor * mismatch + kMismatchFloor);
  out.track.propagate = propagate;
  out.band = radius_band(states, out.track.error);
  return out;
}

Result<std::optional<CloseApproach>> get_close_approach(const ApproachTrack& self, const ApproachTrack& other,
                                                        double distance_threshold) {
  if (self.propagated() && other.propagated())
    return get_propagated_close_approach(self.track, other.track, distance_threshold);
  return get_close_approach(self.track.ephemeris, other.track.ephemeris, distance_threshold);
}

}  // namespace orv
