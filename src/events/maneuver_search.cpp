/*
 * Finds a close approach of two satellites and turns the relative velocity at its epoch into a
 * ManeuverEvent. get_maneuver_event runs the ephemeris close-approach search.
 * get_propagated_maneuver_event uses the propagated search and the propagators' states when both
 * tracks have a propagator, and otherwise falls back to the ephemeris path inside self's window.
 * Both paths fetch other's state before self's and hand the pair to event_at, which applies the
 * velocity threshold. A missing approach or a missing state gives no event rather than an error.
 */
#include "src/events/maneuver_search.h"

#include "saal/src/satellite.h"
#include "src/events/close_approach_search.h"
#include "src/events/propagated_approach.h"

namespace orv {

namespace {

// The event of a close approach from the two states at its epoch (primary, secondary).
std::optional<ManeuverEvent> event_at(const std::string& satellite_id, const Epoch& epoch,
                                      const CartesianState& primary, const CartesianState& secondary,
                                      double velocity_threshold) {
  const auto rel =
      saal::satellite::get_relative_array(primary.to_array(), secondary.to_array(), 1, epoch.days_since_1950);
  // The test is threshold > speed, so equality keeps the event: a threshold of 5 m/s and rel[5] =
  // 0.005 gives 5.0, not greater, so an event is returned.
  if (velocity_threshold > rel[5] * 1000.0) return std::nullopt;
  // Components 6..8 are scaled by 1000, as position 5 is for the threshold test.
  return ManeuverEvent{satellite_id, epoch, CartesianVector(rel[6] * 1000.0, rel[7] * 1000.0, rel[8] * 1000.0)};
}

Result<std::optional<ManeuverEvent>> event_on_ephemerides(const Ephemeris& self, const Ephemeris& other,
                                                          double distance_threshold, double velocity_threshold,
                                                          const SearchWindow& window) {
  using Out = std::optional<ManeuverEvent>;
  auto ca = get_close_approach(self, other, distance_threshold, window);
  // Search errors pass through unchanged; no approach (next line) is an empty result, not an
  // error.
  if (!ca) return std::move(ca).take_error();
  if (!*ca) return Out();
  const Epoch epoch = (*ca)->epoch;
  // Other's state is read before self's; either lookup failing gives no event.
  const auto secondary = other.get_state_at_epoch(epoch);
  if (!secondary) return Out();
  const auto primary = self.get_state_at_epoch(epoch);
  if (!primary) return Out();
  return event_at(self.satellite_id(), epoch, *primary, *secondary, velocity_threshold);
}

}  // namespace

Result<std::optional<ManeuverEvent>> get_maneuver_event(const Ephemeris& self, const Ephemeris& other,
                                                        double distance_threshold, double velocity_threshold) {
  // A default-constructed SearchWindow is used here, whereas the propagated fallback passes self's
  // window.
  return event_on_ephemerides(self, other, distance_threshold, velocity_threshold, SearchWindow{});
}

Result<std::optional<ManeuverEvent>> get_propagated_maneuver_event(const PropagatedTrack& self,
                                                                   const PropagatedTrack& other,
                                                                   double distance_threshold,
                                                                   double velocity_threshold) {
  using Out = std::optional<ManeuverEvent>;
  // Either track lacking a propagator sends both through the ephemeris path.
  if (!self.propagate || !other.propagate)
    return event_on_ephemerides(self.ephemeris, other.ephemeris, distance_threshold, velocity_threshold,
                                self.window);
  auto ca = get_propagated_close_approach(self, other, distance_threshold);
  if (!ca) return std::move(ca).take_error();
  if (!*ca) return Out();
  const Epoch epoch = (*ca)->epoch;
  // States here come from the propagators at the approach epoch, not from the ephemerides.
  const auto secondary = other.propagate(epoch);
  if (!secondary) return Out();
  const auto primary = self.propagate(epoch);
  if (!primary) return Out();
  return event_at(self.ephemeris.satellite_id(), epoch, *primary, *secondary, velocity_threshold);
}

}  // namespace orv
