/*
 * Builds observation-satellite associations: a residual against a TEME state, graded by its range,
 * is kept only when it grades. The single-satellite form propagates the satellite first; the
 * constellation form propagates all members serially, then grades them on the thread pool and
 * keeps member order.
 */
#include "src/estimation/association/observation_association.h"

#include "src/lib/thread_pool.h"

namespace orv {

std::optional<ObservationAssociation> get_association_from_state(const Observation& observation,
                                                                 const std::string& satellite_id,
                                                                 const CartesianState& teme_state,
                                                                 const ConfidenceThresholds& thresholds) {
  ObservationResidual residual = get_residual_from_state(observation, teme_state);
  const auto confidence = grade_confidence(residual.range, thresholds);
  if (!confidence) return std::nullopt;
  return ObservationAssociation{observation.id(), satellite_id, residual, *confidence};
}

std::optional<ObservationAssociation> get_association(const Observation& observation, const Satellite& satellite) {
  // No state (no propagator or a failed propagation) ends here without computing a residual.
  const auto state = satellite.get_state_at_epoch(observation.epoch());
  if (!state) return std::nullopt;
  return get_association_from_state(observation, satellite.id, *state);
}

std::vector<ObservationAssociation> get_associations(const Observation& observation,
                                                     std::span<const SatelliteMember> members) {
  struct Target {
    const std::string* key;
    CartesianState state;
  };
  std::vector<Target> targets;
  targets.reserve(members.size());
  for (const SatelliteMember& m : members) {
    if (auto state = m.satellite->get_state_at_epoch(observation.epoch())) targets.push_back({m.key, *state});
  }

  // One pre-sized slot per target lets each parallel task write only its own index, so no lock is
  // needed and results stay in member order.
  std::vector<std::optional<ObservationAssociation>> found(targets.size());
  pool::parallel_for(targets.size(), [&](std::size_t i) {
    found[i] = get_association_from_state(observation, *targets[i].key, targets[i].state, kConstellationThresholds);
  });

  std::vector<ObservationAssociation> out;
  // Ungraded slots are dropped, so out may be shorter than members.
  for (auto& a : found)
    if (a) out.push_back(std::move(*a));
  return out;
}

}  // namespace orv
