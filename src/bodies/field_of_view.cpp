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
  if (!g) throw unwrap_failed("\"" + g.error() + "\"");
  const double theta = observatory.longitude * kDegToRad + *g;
  const CartesianVector u = sensor_direction.observed_direction();
  const double u_norm = u.magnitude();

  std::vector<std::optional<FieldOfViewCandidate>> found(members.size());
  pool::parallel_for(members.size(), [&](std::size_t i) {
    const auto state = members[i].satellite->get_state_at_epoch(epoch);
    if (!state) return;
    const CartesianVector d = state->position - site;
    const double norms = d.magnitude() * u_norm;
    const double angle = norms == 0.0 ? 0.0 : std::acos(d.dot(u) / norms) * kRadToDeg;
    if (!(angular_threshold >= angle)) return;
    found[i] = FieldOfViewCandidate{*members[i].key, observatory.topocentric_from_state(*state, site, theta, frame)};
  });
  for (auto& candidate : found)
    if (candidate) report.candidates.push_back(std::move(*candidate));
  return report;
}

}  // namespace orv
