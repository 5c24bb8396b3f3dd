/*
 * Propagates every member at one epoch and keeps those whose direction from the site lies within
 * the threshold cone around the pointing direction, together with their topocentric elements. The
 * site position, Greenwich angle and pointing vector are computed once and only read by the
 * workers. Each worker fills its own slot of found, which is then compacted in member order.
 */
#include "src/bodies/field_of_view.h"

#include <cmath>
#include <optional>
#include <vector>

#include "src/elements/angles.h"
#include "src/lib/panic.h"
#include "src/lib/thread_pool.h"

namespace orv {

FieldOfViewReport get_field_of_view_report(const Observatory& observatory, const Epoch& epoch,
                                           const TopocentricElements& sensor_direction, double angular_threshold,
                                           std::span<const SatelliteMember> members, ReferenceFrame frame) {
  const CartesianVector site = observatory.get_state_at_epoch(epoch).position;
  FieldOfViewReport report(epoch, site, sensor_direction, angular_threshold, frame);
  auto g = epoch.to_fk5_greenwich_angle();
  // A failing Greenwich angle panics before any member is propagated.
  if (!g) throw unwrap_failed("\"" + g.error() + "\"");
  const double theta = observatory.longitude * kDegToRad + *g;
  const CartesianVector u = sensor_direction.observed_direction();

  std::vector<std::optional<FieldOfViewCandidate>> found(members.size());
  pool::parallel_for(members.size(), [&](std::size_t i) {
    const auto state = members[i].satellite->get_state_at_epoch(epoch);
    if (!state) return;
    const CartesianVector d = state->position - site;
    // The angle's cosine is clamped (CartesianVector::angle): a satellite on the pointing
    // direction, whose cosine can round just past 1, is at angle 0.
    const double angle = d.angle(u) * kRadToDeg;
    // An angle equal to the threshold counts; a NaN threshold excludes every member.
    if (!(angular_threshold >= angle)) return;
    found[i] = FieldOfViewCandidate{*members[i].key, observatory.topocentric_from_state(*state, site, theta, frame)};
  });
  for (auto& candidate : found)
    if (candidate) report.candidates.push_back(std::move(*candidate));
  return report;
}

}  // namespace orv
