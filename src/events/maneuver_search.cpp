#include "src/events/maneuver_search.h"

#include "saal/src/satellite.h"
#include "src/events/close_approach_search.h"

namespace orv {

Result<std::optional<ManeuverEvent>> get_maneuver_event(const Ephemeris& self, const Ephemeris& other,
                                                        double distance_threshold, double velocity_threshold) {
  using Out = std::optional<ManeuverEvent>;
  auto ca = get_close_approach(self, other, distance_threshold);
  if (!ca) return std::move(ca).take_error();
  if (!*ca) return Out();
  const Epoch epoch = (*ca)->epoch;
  const auto secondary = other.get_state_at_epoch(epoch);
  if (!secondary) return Out();
  const auto primary = self.get_state_at_epoch(epoch);
  if (!primary) return Out();

  const auto rel =
      saal::satellite::get_relative_array(primary->to_array(), secondary->to_array(), 1, epoch.days_since_1950);
  if (velocity_threshold > rel[5] * 1000.0) return Out();
  return Out(ManeuverEvent{self.satellite_id(), epoch,
                           CartesianVector(rel[6] * 1000.0, rel[7] * 1000.0, rel[8] * 1000.0)});
}

}  // namespace orv
